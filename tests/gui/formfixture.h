#pragma once

#include "engine/planning/search.h"
#include "gui/mainwindow.h"
#include "gui/progresswindow.h"
#include "gui/errordisplay.h"
#include "gui/manualkeys.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formcontrols.h"
#include "tests/gui/meetingservices.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace tarvelon::testing {

// A main window on its own engine (fixed seed), with its message boxes
// recorded, its settings in a temporary folder and every dialog scripted:
// what most window tests start from. `adjust` fills in the services a test
// answers itself before the window is made.
class FormFixture {
public:
    explicit FormFixture(const std::function<void(MainWindowServices&)>& adjust = {})
        : useBoxes_(boxes)
    {
        engine.useFixedSeed(3);
        MainWindowServices services;
        services.openDialog = &open;
        services.messageBoxes = &boxes;
        services.durationQuestion = &duration;
        services.manual = &manual;
        meeting.fill(services);
        services.raceDay.openSettings = settingsIn(path("settings.ini"));
        if (adjust)
            adjust(services);
        form = std::make_unique<MainWindow>(engine, services);
        ui = Form1Controls(*form);
        progress = std::make_unique<ProgressWindow>(form.get());
        form->setProgressWindow(*progress);
        form->show();
    }

    ~FormFixture()
    {
        // The windows go before the engine they show.
        progress.reset();
        form.reset();
    }

    // A run of `peoples` and `cars` with the heats the window offers first; false when it did not end.
    [[nodiscard]] bool run(int peoples, int cars, const char* tries = "50")
    {
        ui.Peoples->setText(QString::number(peoples));
        ui.Cars->setText(QString::number(cars));
        ui.ComboBox2->setCurrentText(QString::fromUtf8(tries));
        QTest::mouseClick(ui.Button1, Qt::LeftButton);
        return waitUntilIdle(*form, ui);
    }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    GridEngine engine;
    RecordingMessageBoxes boxes;
    ScriptedOpenDialog open;
    ScriptedDuration duration;
    MeetingServices meeting;
    // F1 records the address it would open; no test starts a browser.
    RecordingLinkOpener links;
    ManualKeys manual{&links, path("manual.html")};
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<ProgressWindow> progress;
    Form1Controls ui;

private:
    ScopedMessageBoxes useBoxes_;
};

} // namespace tarvelon::testing
