#include "base/participantnames.h"
#include "engine/planning/search.h"
#include "gui/mainwindow.h"
#include "gui/progresswindow.h"
#include "gui/participantsdialog.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formcontrols.h"
#include "tests/gui/formfixture.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

class ScriptedNamesEditor final : public NamesEditor {
public:
    std::optional<ParticipantNames> edit(QWidget*, const ParticipantNames&, int) override { return answer; }
    std::optional<ParticipantNames> answer;
};

// A main window made as app/main.cpp makes it: the one command context
// fills in the program's own settings. Only the dialogs are answered by the test.
struct ProgramWindow {
    ProgramWindow()
        : fixture(
              [this](CommandServices& services) {
                  services.saveDialog = &save;
                  services.raceDay.namesEditor = &names;
                  services.settings = nullptr;
              },
              FormOptions{7, true, {}})
    {
    }

    ScriptedSaveDialog save;
    ScriptedNamesEditor names;
    FormFixture fixture;
    MainWindow& form = *fixture.form;
    Form1Controls& ui = fixture.ui;
    ScriptedOpenDialog& open = fixture.open;
    RecordingMessageBoxes& boxes = fixture.boxes;
};

} // namespace

// The program's own settings, as app/main.cpp leaves them to the window.
class ProgramSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theFolderAndTheNamesOutliveTheWindow();

private:
    // The user's settings live here for this test run, never in the machine's own.
    QTemporaryDir home_;
};

void ProgramSettingsTest::initTestCase()
{
    QVERIFY(home_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home_.path());
}

void ProgramSettingsTest::theFolderAndTheNamesOutliveTheWindow()
{
    const QString folder = home_.filePath(QStringLiteral("day"));
    QVERIFY(QDir().mkpath(folder));
    const QString report = QDir(folder).filePath(QStringLiteral("grid.txt"));
    const ParticipantNames typed({QStringLiteral("Анна"), QStringLiteral("Борис"), QStringLiteral("Вера")});
    {
        ProgramWindow first;
        first.ui.Peoples->setText(QStringLiteral("8"));
        first.ui.Cars->setText(QStringLiteral("4"));
        first.ui.ComboBox2->setCurrentText(QStringLiteral("50"));
        QTest::mouseClick(first.ui.Button1, Qt::LeftButton);
        QVERIFY(waitUntilIdle(first.form, first.ui));
        first.names.answer = typed;
        QVERIFY(trigger(child<QAction>(first.form, "participants")));
        first.save.answer = report;
        QVERIFY(trigger(first.ui.N4));
        QVERIFY(QFile::exists(report));
        first.open.answer = report;
        QVERIFY(trigger(child<QAction>(first.form, "N20")));
        QVERIFY(first.boxes.shown.isEmpty());
    }

    // The next session: the open dialog starts where the last file was, and
    // the report, which names nobody, gets the names typed last.
    ProgramWindow second;
    second.open.answer = report;
    QVERIFY(trigger(child<QAction>(second.form, "N20")));
    QCOMPARE(second.open.presets, QStringList{folder});
    QCOMPARE(namesOfMeeting(second.fixture.document.meeting()).all(), typed.all());
    QVERIFY(second.boxes.shown.isEmpty());
}

QTEST_MAIN(ProgramSettingsTest)
#include "programsettings_test.moc"
