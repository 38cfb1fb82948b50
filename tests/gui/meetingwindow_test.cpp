#include "base/meetingfile.h"
#include "base/participantnames.h"
#include "base/reportfile.h"
#include "engine/planning/report.h"
#include "gui/mainwindow.h"
#include "gui/progresswindow.h"
#include "gui/lineupdialog.h"
#include "tests/base/filecontent.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formfixture.h"
#include "tests/gui/formcontrols.h"
#include "tests/gui/meetingservices.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

// Copied out, so two meetings can be compared on their raced part alone. `count` must not exceed
// the number of heats, or the end iterator runs past the vector.
std::vector<std::vector<std::int32_t>> firstHeats(const Meeting& meeting, int count)
{
    return {meeting.heats.begin(), meeting.heats.begin() + count};
}

} // namespace

// The meeting as the window keeps it: saved, opened elsewhere, changed,
// ordered, saved again, and the question before unsaved changes are lost.
class MeetingWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void aMeetingTravelsWithItsNamesAndRacedHeats();
    void aBrokenMeetingFileChangesNothing();
    void closingWithUnsavedChangesAsks();
    void aReportAsksWhichHeatsWereRunBeforeTheyCanMove();

private:
    void makeWindow();
    void run();
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // One directory for the whole test object: files written by one test are still there for the
    // next, except settings.ini, which cleanup() removes.
    QTemporaryDir dir_;
    std::unique_ptr<FormFixture> fixture_;
    // The raw pointers here and below point into fixture_ and are good only until the next
    // makeWindow() or cleanup().
    MeetingDocument* document_ = nullptr;
    RecordingMessageBoxes* boxes_ = nullptr;
    ScriptedSaveDialog save_;
    ScriptedOpenDialog open_;
    ScriptedDuration duration_;
    ScriptedLineup lineup_;
    MeetingServices meeting_;
    MainWindow* form_ = nullptr;
    ProgressWindow* progress_ = nullptr;
    Form1Controls ui_;
};

// Assigning in place drops the answers and the recorded questions of the test before, so counts
// such as `asked.size()` start from nothing.
void MeetingWindowTest::init()
{
    meeting_ = MeetingServices();
    lineup_ = ScriptedLineup();
    open_ = ScriptedOpenDialog();
    save_ = ScriptedSaveDialog();
    duration_.answer = 0.2;
    makeWindow();
}

void MeetingWindowTest::makeWindow()
{
    ui_ = Form1Controls();
    form_ = nullptr;
    progress_ = nullptr;
    // The old window goes before the new one is built, so two never share the directory; the
    // pointers into it are cleared first.
    fixture_.reset();
    // The services get the addresses of this object's members, so a test can change an answer
    // while the window is already open.
    fixture_ = std::make_unique<FormFixture>(
        [this](CommandServices& services) {
            services.saveDialog = &save_;
            services.openDialog = &open_;
            services.durationQuestion = &duration_;
            services.lineupQuestion = &lineup_;
            meeting_.fill(services);
        },
        FormOptions{6, true, dir_.path()});
    document_ = &fixture_->document;
    boxes_ = &fixture_->boxes;
    form_ = fixture_->form.get();
    progress_ = fixture_->progress.get();
    ui_ = fixture_->ui;
}

void MeetingWindowTest::cleanup()
{
    ui_ = Form1Controls();
    form_ = nullptr;
    progress_ = nullptr;
    fixture_.reset();
    QFile::remove(path("settings.ini"));
}

// A failed QVERIFY here returns only from run(); the calling test goes on.
void MeetingWindowTest::run()
{
    ui_.ComboBox2->setCurrentText("200");
    QTest::mouseClick(ui_.Button1, Qt::LeftButton);
    QVERIFY(waitUntilIdle(*form_, ui_));
}

void MeetingWindowTest::aMeetingTravelsWithItsNamesAndRacedHeats()
{
    {
        // The inner block matters: QSettings writes its file at the latest when destroyed, and
        // that must happen before the next window is made.
        QSettings settings(path("settings.ini"), QSettings::IniFormat);
        storeNames(settings, ParticipantNames({"Анна", "Борис"}, "Кубок"));
    }
    makeWindow();
    QCOMPARE(form_->windowTitle(), QString("Tarvelon"));
    ui_.Peoples->setText("16");
    run();
    QCOMPARE(form_->windowTitle(), QString::fromUtf8("Новая встреча[*] — Tarvelon"));
    QVERIFY(form_->isWindowModified());

    // Given without an extension; the file and the title come out as "день.tarvelon".
    meeting_.meetingDialog.answer = path("день");
    QVERIFY(trigger(child<QAction>(*form_, "saveMeeting")));
    QVERIFY(boxes_->shown.isEmpty());
    QCOMPARE(form_->windowTitle(), QString::fromUtf8("день.tarvelon[*] — Tarvelon"));
    QVERIFY(!form_->isWindowModified());
    const QString file = path("день.tarvelon");
    QVERIFY(contentOf(file).contains("\"Анна\""));

    // Another computer: no names typed there, a meeting of 8 on screen.
    QFile::remove(path("settings.ini"));
    makeWindow();
    // A size other than the saved 16, so the 16 seen after opening can only come from the file.
    ui_.Peoples->setText("8");
    run();
    open_.answer = file;
    QVERIFY(trigger(child<QAction>(*form_, "N20")));
    QVERIFY2(boxes_->shown.isEmpty(), qPrintable(boxes_->shown.value(0).text));
    // Nothing of the run was saved: the question came first, answered "Не сохранять".
    QCOMPARE(meeting_.saveChanges.asked, QStringList{QString::fromUtf8("Новая встреча")});
    QCOMPARE(ui_.Peoples->text(), QString("16"));
    QCOMPARE(document_->meeting().names, (std::vector<std::string>{"Анна", "Борис"}));
    QCOMPARE(document_->meeting().title, std::string("Кубок"));
    QVERIFY(child<QLabel>(*form_, "StatusText")->text().startsWith(QString::fromUtf8("Открыт «день.tarvelon». Оценка ")));
    QVERIFY(!form_->isWindowModified());

    // The day: 8 heats run, participant 5 leaves; then the rest ordered.
    lineup_.answer = LineupAnswer{LineupChange{8, {5}, 0}, -1, {}};
    QVERIFY(trigger(child<QAction>(*form_, "N21")));
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(form_->isWindowModified());
    // A copy, since ordering changes the document's meeting; heats 1 to 8 were run and must come
    // out of the ordering as they were.
    const Meeting changed = document_->meeting();
    QVERIFY(trigger(child<QAction>(*form_, "orderHeats")));
    QCOMPARE(firstHeats(document_->meeting(), 8), firstHeats(changed, 8));
    meeting_.meetingDialog.answer = file;
    QVERIFY(trigger(child<QAction>(*form_, "saveMeeting")));
    QCOMPARE(meeting_.meetingDialog.presets.last(), file);
    const Meeting saved = document_->meeting();

    // Opened again, a second change starts from the first: 8 raced, 5 gone.
    makeWindow();
    open_.answer = file;
    QVERIFY(trigger(child<QAction>(*form_, "N20")));
    QVERIFY(document_->meeting() == saved);
    QVERIFY(child<QLabel>(*form_, "StatusText")->text().contains(QString::fromUtf8("Проведено заездов: 8.")));
    // No answer this time: only the request passed to the question is of interest.
    lineup_.answer.reset();
    QVERIFY(!trigger(child<QAction>(*form_, "N21")) || !lineup_.asked.isEmpty());
    QCOMPARE(lineup_.asked.last().racedHeats, 8);
    QCOMPARE(lineup_.asked.last().lineupChanges, (std::vector<LineupStep>{{8, {5}, 0}}));
    // The real dialog, built from that same request but not shown: its controls must hold to what
    // has already happened.
    LineupDialog dialog(lineup_.asked.last());
    auto* heatsRun = child<QSpinBox>(dialog, "HeatsRun");
    QCOMPARE(heatsRun->value(), 8);
    QCOMPARE(heatsRun->minimum(), 8);
    auto* leaving = child<QListWidget>(dialog, "Leaving");
    // Rows count from 0, so row 4 is participant 5: ticked as gone, and disabled so that this
    // can't be undone.
    QCOMPARE(leaving->item(4)->checkState(), Qt::Checked);
    QVERIFY(!(leaving->item(4)->flags() & Qt::ItemIsEnabled));
}

void MeetingWindowTest::aBrokenMeetingFileChangesNothing()
{
    run();
    const QString box = ui_.Memo1->toPlainText();
    const QString title = form_->windowTitle();
    QFile broken(path("плохо.tarvelon"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Well-formed JSON with a meeting that breaks the rules: its only heat seats participant 1
    // twice.
    broken.write(R"({"format": "tarvelon-meeting", "version": 1, "participants": 2, "cars": 2, "heats": [[1, 1]]})");
    broken.close();
    open_.answer = broken.fileName();
    // The run is unsaved, so opening asks first; Discard lets it go on to the file, and even then
    // the meeting on screen must survive the failed reading.
    meeting_.saveChanges.answer = SaveChangesQuestion::Answer::Discard;
    QVERIFY(trigger(child<QAction>(*form_, "N20")));
    QCOMPARE(boxes_->shown.size(), 1);
    QVERIFY2(boxes_->shown.last().text.contains(QString::fromUtf8("Участник 1 дважды в заезде 1")),
             qPrintable(boxes_->shown.last().text));
    QCOMPARE(ui_.Memo1->toPlainText(), box);
    QCOMPARE(form_->windowTitle(), title);
    QCOMPARE(document_->params()->peoples, 16);
}

void MeetingWindowTest::closingWithUnsavedChangesAsks()
{
    run();
    meeting_.saveChanges.answer = SaveChangesQuestion::Answer::Cancel;
    QVERIFY(!form_->close());
    QVERIFY(form_->isVisible());

    // "Сохранить", then the file dialog cancelled: the window stays, nothing lost.
    meeting_.saveChanges.answer = SaveChangesQuestion::Answer::Save;
    meeting_.meetingDialog.answer.reset();
    QVERIFY(!form_->close());

    meeting_.meetingDialog.answer = path("закрыто.tarvelon");
    QVERIFY(form_->close());
    QVERIFY(QFile::exists(path("закрыто.tarvelon")));
    // One question for each close(): cancelled, saved without a file name, saved.
    QCOMPARE(meeting_.saveChanges.asked.size(), 3);
}

void MeetingWindowTest::aReportAsksWhichHeatsWereRunBeforeTheyCanMove()
{
    run();
    const QString report = path("отчет.txt");
    save_.answer = report;
    QVERIFY(trigger(ui_.N4));
    makeWindow();
    open_.answer = report;
    QVERIFY(trigger(child<QAction>(*form_, "N20")));
    const Meeting opened = document_->meeting();
    // The opened report gives no count of heats run, so the window has to ask before it moves any.
    QCOMPARE(opened.racedHeats, 0);

    // Cancelled: nothing is ordered.
    meeting_.racedHeats.answer.reset();
    QVERIFY(trigger(child<QAction>(*form_, "orderHeats")));
    QVERIFY(document_->meeting() == opened);

    // Heats 1 to 6 are now fixed: both this change and the ordering after it must leave them equal
    // to those of the report.
    meeting_.racedHeats.answer = 6;
    QVERIFY(trigger(ui_.N7));
    QVERIFY(waitUntilIdle(*form_, ui_));
    QCOMPARE(document_->meeting().racedHeats, 6);
    QCOMPARE(firstHeats(document_->meeting(), 6), firstHeats(opened, 6));
    // Asked once: the answer holds for the ordering after it.
    QVERIFY(trigger(child<QAction>(*form_, "orderHeats")));
    // Two questions for three commands: the cancelled one and the one answered 6.
    QCOMPARE(meeting_.racedHeats.asked.size(), 2);
    QCOMPARE(firstHeats(document_->meeting(), 6), firstHeats(opened, 6));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(MeetingWindowTest)
#include "meetingwindow_test.moc"
