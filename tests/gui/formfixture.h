#pragma once

#include "engine/planning/planner.h"
#include "gui/commandcontext.h"
#include "gui/mainwindow.h"
#include "gui/meetingdocument.h"
#include "gui/progresswindow.h"
#include "gui/errordisplay.h"
#include "gui/manualkeys.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formcontrols.h"
#include "tests/gui/meetingservices.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tarvelon::testing {

struct FormOptions {
    // The planner's fixed seed; none: a fresh one every run, as the program has.
    std::optional<std::uint64_t> seed = 3;
    // Shown as the program shows it: the first show chooses the heats and the focus.
    bool show = true;
    // Where the settings and the files of the test live; empty: a temporary folder of the fixture's own.
    QString folder;
};

// A main window made as app/main.cpp makes it (a planner, the meeting
// document, one command context) with its message boxes recorded, its
// settings in a temporary folder and every dialog scripted: what window tests
// start from. `adjust` fills in the services a test answers itself before
// the window is made.
class FormFixture {
public:
    explicit FormFixture(const std::function<void(CommandServices&)>& adjust = {}, FormOptions options = {})
        : folder(options.folder.isEmpty() ? dir.path() : options.folder),
          useBoxes_(boxes)
    {
        if (options.seed)
            planner.useFixedSeed(*options.seed);
        CommandServices services;
        services.openDialog = &open;
        services.messageBoxes = &boxes;
        services.durationQuestion = &duration;
        services.restChoiceQuestion = &restChoice;
        services.manual = &manual;
        meeting.fill(services);
        services.settings = settingsIn(path("settings.ini"));
        if (adjust)
            adjust(services);
        context = std::make_unique<CommandContext>(document, services);
        form = std::make_unique<MainWindow>(*context);
        ui = Form1Controls(*form);
        progress = std::make_unique<ProgressWindow>(form.get());
        form->setProgressWindow(*progress);
        if (options.show)
            form->show();
    }

    ~FormFixture()
    {
        // The windows go before the document they show.
        ui = Form1Controls();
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

    QString path(const char* name) const { return QDir(folder).filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    const QString folder;
    MeetingPlanner planner;
    MeetingDocument document{planner};
    RecordingMessageBoxes boxes;
    ScriptedOpenDialog open;
    ScriptedDuration duration;
    ScriptedRestChoice restChoice;
    MeetingServices meeting;
    // F1 records the address it would open; no test starts a browser.
    RecordingLinkOpener links;
    ManualKeys manual{&links, path("manual.html")};
    std::unique_ptr<CommandContext> context;
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<ProgressWindow> progress;
    Form1Controls ui;

private:
    ScopedMessageBoxes useBoxes_;
};

} // namespace tarvelon::testing
