/*
 * Drives the main window from end to end through opening a saved report, changing the line-up part
 * way through a meeting, re-planning the remaining heats and closing during a job. The dialogs,
 * message boxes and settings are fakes, so a test typically sets an answer, triggers an action,
 * waits until the window is idle and compares the text box with the document and the saved report.
 * Many expectations lean on the report's layout: two lines stand above the heats, so heat h is at
 * index h + 1 of the line list.
 */
#include "base/participantnames.h"
#include "base/reportfile.h"
#include "engine/planning/planner.h"
#include "engine/planning/order.h"
#include "engine/planning/search.h"
#include "gui/mainwindow.h"
#include "gui/progresswindow.h"
#include "gui/lineupdialog.h"
#include "gui/searchrunner.h"
#include "tests/base/filecontent.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formfixture.h"
#include "tests/gui/meetingservices.h"
#include "tests/gui/formcontrols.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

// A saved report of 16 participants, 4 cars and 16 heats; its lines in `lines`.
QString writeReport(const QTemporaryDir& dir, QStringList& lines)
{
    // The fixed seed keeps the grid repeatable from test to test. saveReportFile() gives something
    // true on failure, which becomes an empty path here; init() checks for that before a test body
    // starts.
    MeetingPlanner planner;
    planner.useFixedSeed(9);
    NullProgress progress;
    const GridParams params = makeParams(16, 4, 16, 50);
    lines = reportLinesOf(params, *tableOf(planner.findBestGrid(params, progress).meeting));
    const QString path = dir.filePath(QStringLiteral("Стартовая решетка.txt"));
    if (saveReportFile(path, lines))
        return {};
    return path;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, once per data row, so no
// window outlives its test. The files in dir_ last for the whole run, which is why init() has to
// clear the settings file.
class ReplanCommandTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openingAReportMakesItsGridCurrent();
    void aBrokenOrCancelledOpenChangesNothing();
    void replanKeepsTheRacedHeatsAndShowsTheWholeMeeting();
    void escapeStopsAReplanWithTheBestSoFar();
    void aReplanKeepsTheRestTickedForTheImprovement();
    void closingDuringAJobStopsItAndShowsNothingMore_data();
    void closingDuringAJobStopsItAndShowsNothingMore();
    void changingTheLineupNeedsAGrid();
    void aChangeThatLeavesNobodyToRaceIsRefused();
    void theDialogSaysWhatNewcomersGet();
    void theDialogShowsNamesAndKeepsThoseOfNewcomers();
    void aReportThatBreaksTheRulesOpensWithAWarning();

private:
    void openReport();
    QString settingsPath() const { return dir_.filePath(QStringLiteral("settings.ini")); }

    QTemporaryDir dir_;
    std::unique_ptr<FormFixture> fixture_;
    // Borrowed from fixture_, like boxes_, form_ and progress_: init() points them at the new
    // fixture, and they are valid only until cleanup().
    MeetingDocument* document_ = nullptr;
    RecordingMessageBoxes* boxes_ = nullptr;
    // The form's services hold plain pointers to the scripted dialogs, so these objects must stay
    // in place while the fixture lives. Declared after fixture_, they would be destroyed before
    // it; cleanup() therefore ends the fixture earlier.
    ScriptedSaveDialog save_;
    ScriptedOpenDialog open_;
    ScriptedLineup lineup_;
    ScriptedDuration duration_;
    MainWindow* form_ = nullptr;
    ProgressWindow* progress_ = nullptr;
    Form1Controls ui_;
    QAction* N20 = nullptr;
    QAction* N21 = nullptr;
    // Lines and path of the report that init() writes afresh. Tests edit copies and keep saved_
    // itself as the expected text.
    QStringList saved_;
    QString savedPath_;
};

void ReplanCommandTest::init()
{
    // Assigning fresh objects drops the answers and recorded questions of the previous test. The
    // objects keep their addresses, so the pointers handed to the services stay good.
    save_ = ScriptedSaveDialog();
    open_ = ScriptedOpenDialog();
    lineup_ = ScriptedLineup();
    // Improvements kept short: a third of a second.
    duration_ = ScriptedDuration();
    duration_.answer = 0.3;
    // Never the user's own settings.
    QFile::remove(settingsPath());
    // Built after the settings file is removed, so names or ticks stored by an earlier test cannot
    // reach this form.
    fixture_ = std::make_unique<FormFixture>(
        [this](CommandServices& services) {
            services.saveDialog = &save_;
            services.openDialog = &open_;
            services.lineupQuestion = &lineup_;
            services.durationQuestion = &duration_;
            services.settings = settingsIn(settingsPath());
        },
        FormOptions{4, true, {}});
    document_ = &fixture_->document;
    boxes_ = &fixture_->boxes;
    form_ = fixture_->form.get();
    progress_ = fixture_->progress.get();
    ui_ = fixture_->ui;
    N20 = child<QAction>(*form_, "N20");
    N21 = child<QAction>(*form_, "N21");
    savedPath_ = writeReport(dir_, saved_);
    QVERIFY(!savedPath_.isEmpty());
}

void ReplanCommandTest::cleanup()
{
    // The widget pointers are cleared first, so ui_, form_ and progress_ never point at widgets
    // the fixture has deleted.
    ui_ = Form1Controls();
    form_ = nullptr;
    progress_ = nullptr;
    fixture_.reset();
}

// Opens the report of init() through the menu action, with the fake dialog answering its path. It
// must open without a message, so that tests counting boxes afterwards start from zero.
void ReplanCommandTest::openReport()
{
    open_.answer = savedPath_;
    QVERIFY(trigger(N20));
    QVERIFY(boxes_->shown.isEmpty());
}

void ReplanCommandTest::openingAReportMakesItsGridCurrent()
{
    QVERIFY(!N21->isEnabled());
    // A count other than the report's 16, so the 16 seen below can only come from the file.
    ui_.Peoples->setText("8");
    openReport();
    QCOMPARE(boxLines(*ui_.Memo1), saved_);
    QCOMPARE(ui_.Peoples->text(), QString("16"));
    QCOMPARE(ui_.Cars->text(), QString("4"));
    QCOMPARE(ui_.ComboBox1->currentText(), QString("16"));
    QVERIFY(N21->isEnabled());
    QVERIFY(document_->params());
    QCOMPARE(document_->params()->peoples, 16);

    // Saved again, it is the same file.
    save_.answer = dir_.filePath("again.txt");
    QVERIFY(trigger(ui_.N4));
    QCOMPARE(contentOf(dir_.filePath("again.txt")), contentOf(savedPath_));

    // The grid read is the one the improvement works on.
    QVERIFY(trigger(ui_.N7));
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(boxes_->shown.isEmpty());
    // The improvement may rearrange the heats, so only the two lines above them and the last line,
    // which starts with participant 16, are compared.
    QCOMPARE(boxLines(*ui_.Memo1).mid(0, 2), saved_.mid(0, 2));
    QCOMPARE(boxLines(*ui_.Memo1).last(), QString("16. 1"));
}

void ReplanCommandTest::aBrokenOrCancelledOpenChangesNothing()
{
    openReport();
    const QString box = ui_.Memo1->toPlainText();

    QFile broken(dir_.filePath("broken.txt"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    QByteArray bytes = contentOf(savedPath_);
    bytes.replace("\r\n3.   ", "\r\n3.   17  ");
    broken.write(bytes);
    broken.close();
    // Typed but not planned: a refused file must leave it, so the field says 20 while the document
    // still says 16.
    ui_.Peoples->setText("20");
    open_.answer = broken.fileName();
    QVERIFY(trigger(N20));
    QCOMPARE(boxes_->shown.size(), 1);
    QVERIFY(boxes_->shown.last().text.startsWith(QString::fromUtf8("Строка 5: ")));
    QCOMPARE(ui_.Memo1->toPlainText(), box);
    QCOMPARE(ui_.Peoples->text(), QString("20"));
    QCOMPARE(document_->params()->peoples, 16);
    // Recorded when the broken file was picked: the dialog was offered the path of the last report
    // that did open.
    QCOMPARE(open_.presets.last(), savedPath_);

    // No answer stands for a cancelled dialog. The count of boxes stays at 1, so cancelling adds
    // no message.
    open_.answer.reset();
    QVERIFY(trigger(N20));
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(ui_.Memo1->toPlainText(), box);
}

void ReplanCommandTest::replanKeepsTheRacedHeatsAndShowsTheWholeMeeting()
{
    openReport();
    LineupAnswer answer;
    // Eight heats raced, participant 3 leaves, one joins. Numbers are not reused: the newcomer
    // becomes 17, and 3 stays with the leaver.
    answer.change = {8, {3}, 1};
    // The last count on offer for this change; the test with rest ticked takes the first, so both
    // ends of the list are tried.
    answer.newHeats =
        replanChoices(*document_->params(), *tableOf(document_->meeting()), answer.change).counts.back().newHeats;
    lineup_.answer = answer;
    QVERIFY(trigger(N21));
    QCOMPARE(lineup_.asked.size(), 1);
    QCOMPARE(lineup_.asked.last().heatCount(), 16);
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(boxes_->shown.isEmpty());
    QVERIFY(!progress_->isVisible());

    const QStringList lines = boxLines(*ui_.Memo1);
    // Raced and new heats share one numbering, so the last heat's line is at index 1 + heats. The
    // ten leading lines are the two above the heats and heats 1 to 8, which must match the file
    // exactly.
    const int heats = 8 + answer.newHeats;
    QCOMPARE(lines.mid(0, 10), saved_.mid(0, 10));
    QVERIFY(lines.value(1 + heats).startsWith(QString::number(heats) + ". "));
    QCOMPARE(lines.last(), QString("17. 1"));
    QCOMPARE(ui_.Peoples->text(), QString("17"));
    QCOMPARE(ui_.ComboBox1->currentText(), QString::number(heats));
    QCOMPARE(document_->meeting().racedHeats, 8);
    // Box and document must agree: a report made from the stored meeting equals the text shown.
    QCOMPARE(reportLinesOf(*document_->params(), *tableOf(document_->meeting())), lines);

    // Improving the re-planned meeting leaves its raced heats alone.
    QVERIFY(trigger(ui_.N7));
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(boxes_->shown.isEmpty());
    QCOMPARE(boxLines(*ui_.Memo1).mid(0, 10), saved_.mid(0, 10));
    QCOMPARE(boxLines(*ui_.Memo1).last(), QString("17. 1"));

    // Ordering the heats moves none that was raced: the leaver stays out of
    // the new heats and the newcomer out of the raced ones.
    QVERIFY(trigger(child<QAction>(*form_, "orderHeats")));
    QVERIFY(boxes_->shown.isEmpty());
    const QStringList ordered = boxLines(*ui_.Memo1);
    QCOMPARE(ordered.mid(0, 10), saved_.mid(0, 10));
    QCOMPARE(ordered.last(), QString("17. 1"));
    const GridParams after = *document_->params();
    const std::unique_ptr<HeatTable> grid = tableOf(document_->meeting());
    for (int heat = 1; heat <= after.heats; ++heat) {
        for (int car = 1; car <= after.cars; ++car) {
            // Participant 3 may appear up to heat 8 and not after it, 17 only after it. Each seat
            // is checked because ordering may have moved any of the new heats.
            const int p = grid->at(heat, car);
            QVERIFY2(heat <= 8 || p != 3, qPrintable(QString("heat %1").arg(heat)));
            QVERIFY2(heat > 8 || p != 17, qPrintable(QString("heat %1").arg(heat)));
        }
    }

    // Cancelled, the dialog changes nothing.
    const QString box = ui_.Memo1->toPlainText();
    lineup_.answer.reset();
    QVERIFY(trigger(N21));
    QVERIFY(!form_->isRunning());
    QCOMPARE(ui_.Memo1->toPlainText(), box);
}

// With "Отдых между заездами" last ticked, the new heats and the seam with
// the last raced heat go without a drive straight after another, and the
// status says so; one leaving and one joining after 8 heats.
void ReplanCommandTest::aReplanKeepsTheRestTickedForTheImprovement()
{
    // Written after init() has built the form, so the re-plan must find the value without a new
    // window. The temporary QSettings dies at the end of the statement, which writes the value
    // out.
    QSettings(settingsPath(), QSettings::IniFormat).setValue("improveRest", true);
    openReport();
    LineupAnswer answer;
    answer.change = {8, {3}, 1};
    answer.newHeats =
        replanChoices(*document_->params(), *tableOf(document_->meeting()), answer.change).counts.front().newHeats;
    lineup_.answer = answer;
    QVERIFY(trigger(N21));
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(boxes_->shown.isEmpty());
    const auto* status = form_->findChild<QLabel*>("StatusText");
    QVERIFY(status);
    QVERIFY2(status->text().contains(QString::fromUtf8("Подряд не ездит никто.")), qPrintable(status->text()));
    const GridParams after = *document_->params();
    // Counting is told that 8 heats were raced, so back-to-back drives within those old heats,
    // which nobody can change now, do not spoil the zero.
    QCOMPARE(measureHeatOrder(after, *tableOf(document_->meeting()), 8).backToBack, 0);
}

void ReplanCommandTest::escapeStopsAReplanWithTheBestSoFar()
{
    // 40 participants, 8 cars, 40 heats with three newcomers after 20: the
    // search runs its whole time unless stopped.
    ui_.Peoples->setText("40");
    ui_.Cars->setText("8");
    ui_.ComboBox1->setCurrentText("40");
    // ComboBox2 holds the number of tries; a few are enough, as this grid only serves as a
    // starting point.
    ui_.ComboBox2->setCurrentText("5");
    QTest::mouseClick(ui_.Button1, Qt::LeftButton);
    QVERIFY(waitUntilIdle(*form_, ui_));
    const QStringList before = boxLines(*ui_.Memo1);
    LineupAnswer answer;
    // 20 raced and 23 new heats make 43 heats, and 40 participants with 3 newcomers make 43
    // numbers, so the two checks for "43. " below look at different things: heat 43 at index 44,
    // and participant 43 on the last line.
    answer.change = {20, {}, 3};
    answer.newHeats = 23;
    lineup_.answer = answer;
    QVERIFY(trigger(N21));
    QVERIFY(progress_->isVisible());
    // The key goes to the progress window, which has to be visible by now. Stopping is not
    // cancelling: the meeting must still come out with all its new heats, after the 20 raced ones
    // left as they were.
    QTest::keyClick(progress_, Qt::Key_Escape);
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(!progress_->isVisible());
    QVERIFY(boxes_->shown.isEmpty());
    const QStringList lines = boxLines(*ui_.Memo1);
    QCOMPARE(lines.mid(0, 22), before.mid(0, 22));
    QVERIFY(lines.value(44).startsWith(QString("43. ")));
    QCOMPARE(lines.last(), QString("43. 1"));
}

// Each row runs in a window of its own. Two jobs are stopped while searching; the third throws
// after seeing the stop flag, so that an error arriving during closing is covered too.
void ReplanCommandTest::closingDuringAJobStopsItAndShowsNothingMore_data()
{
    QTest::addColumn<QString>("job");
    QTest::newRow("re-plan of a large meeting") << "replan";
    QTest::newRow("improvement") << "improve";
    QTest::newRow("a job that fails once stopped") << "fail";
}

void ReplanCommandTest::closingDuringAJobStopsItAndShowsNothingMore()
{
    QFETCH(QString, job);
    if (job == "fail") {
        child<SearchRunner>(*form_, "SearchRunner")
            ->start(
                [](const std::atomic<bool>& stop, ProgressSink&) -> JobOutcome {
                    // Spins until the stop flag is raised, so the job is certain to be running
                    // when close() is called; then it fails instead of returning a result.
                    while (!stop)
                        std::this_thread::yield();
                    throw std::runtime_error("stopped");
                },
                0);
    } else {
        // 200 participants on 40 cars, half the heats raced: a re-plan that runs
        // its whole time and, stopped early, finds no even share of the cars.
        ui_.Peoples->setText("200");
        ui_.Cars->setText("40");
        ui_.ComboBox1->setCurrentText("200");
        ui_.ComboBox2->setCurrentText("10");
        QTest::mouseClick(ui_.Button1, Qt::LeftButton);
        QVERIFY(waitUntilIdle(*form_, ui_));
        if (job == "replan") {
            LineupAnswer answer;
            // Nobody leaves or joins: 100 of the 200 heats count as raced and the other 100 are
            // planned again.
            answer.change = {100, {}, 0};
            answer.newHeats = 100;
            lineup_.answer = answer;
            QVERIFY(trigger(N21));
        } else {
            // A day, in seconds: the improvement cannot end by itself during the test.
            duration_.answer = 86400;
            QVERIFY(trigger(ui_.N7));
        }
    }
    QVERIFY(form_->isRunning());
    // close() has to stop the job and see it ended before it returns, as the test processes no
    // events between this call and the checks. A result or an error that comes in meanwhile must
    // not open a box.
    QVERIFY(form_->close());
    QVERIFY(!form_->isRunning());
    QVERIFY(!form_->isVisible());
    QVERIFY(!progress_->isVisible());
    QVERIFY2(boxes_->shown.isEmpty(), qPrintable(boxes_->shown.value(0).text));
}

void ReplanCommandTest::changingTheLineupNeedsAGrid()
{
    // trigger() reports false here, because the action is not available before there is a grid.
    QVERIFY(!trigger(N21));
    ui_.ComboBox2->setCurrentText("10");
    QTest::mouseClick(ui_.Button1, Qt::LeftButton);
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(N21->isEnabled());
    // A run without tries shows the same grid again for the same counts: it stays changeable.
    ui_.ComboBox2->setCurrentText("0");
    QTest::mouseClick(ui_.Button1, Qt::LeftButton);
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(N21->isEnabled());
}

void ReplanCommandTest::aChangeThatLeavesNobodyToRaceIsRefused()
{
    openReport();
    const QString box = ui_.Memo1->toPlainText();
    // heatsRun keeps its default, and the expected text says that no heat was raced yet. With all
    // 16 leaving and nobody joining there is no one to seat, so the command must refuse the answer
    // and keep the old grid.
    LineupAnswer answer;
    for (int p = 1; p <= 16; ++p)
        answer.change.leaving.push_back(p);
    lineup_.answer = answer;
    QVERIFY(trigger(N21));
    QVERIFY(waitUntilIdle(*form_, ui_));
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown.last().text,
             QString::fromUtf8("Уходят все участники, а заездов еще не было: расставлять некого."));
    QCOMPARE(ui_.Memo1->toPlainText(), box);
    QCOMPARE(document_->params()->heats, 16);
}

// Works on the dialog directly, without the window's command. Each participant is due 16 heats x 4
// cars / 16 participants = 4 drives, the figure in the summary texts.
void ReplanCommandTest::theDialogSaysWhatNewcomersGet()
{
    openReport();
    LineupDialog dialog(*document_->params(), *tableOf(document_->meeting()));
    auto* heatsRun = child<QSpinBox>(dialog, "HeatsRun");
    auto* leaving = child<QListWidget>(dialog, "Leaving");
    auto* joining = child<QSpinBox>(dialog, "Joining");
    auto* newHeats = child<QComboBox>(dialog, "NewHeats");
    auto* summary = child<QLabel>(dialog, "Summary");
    QCOMPARE(heatsRun->maximum(), 16);
    QCOMPARE(leaving->count(), 16);

    // After the last heat a lone newcomer has nobody to race.
    heatsRun->setValue(16);
    joining->setValue(1);
    QCOMPARE(newHeats->count(), 1);
    QCOMPARE(newHeats->currentText(), QString("0"));
    QVERIFY(summary->text().contains(QString::fromUtf8("Новый участник проедет 0 заездов (положено 4).")));

    // One heat before the end the four of heat 16 race the newcomer in four heats.
    heatsRun->setValue(15);
    // Those four have one drive left each and the newcomer is due four. That makes 8 drives, two
    // per heat over four heats, with the newcomer in each heat.
    QCOMPARE(newHeats->currentText(), QString("4"));
    QVERIFY(summary->text().contains(QString::fromUtf8("Новый участник проедет 4 заезда (положено 4).")));
    QVERIFY(summary->text().contains(QString::fromUtf8("Каждый участник проедет 4 заезда.")));
    // In two heats those of heat 16 drive first, the newcomer in both.
    newHeats->setCurrentIndex(1);
    QCOMPARE(newHeats->currentText(), QString("2"));
    // Two heats have seats enough, but a participant can hold only one seat per heat, so two
    // drives are the most the newcomer can get.
    QVERIFY(summary->text().contains(QString::fromUtf8("Новый участник проедет 2 заезда (положено 4).")));
    QVERIFY(summary->text().contains(QString::fromUtf8("Не все участники успеют проехать 4 заезда.")));
    // Checks only the change to plural wording; the next step back to 1 restores the state the
    // part below needs.
    joining->setValue(2);
    QVERIFY(summary->text().contains(QString::fromUtf8("Новые участники проедут")));
    joining->setValue(1);

    heatsRun->setValue(8);
    // Rows count from 0 and participants from 1, so rows 2 and 6 are participants 3 and 7.
    leaving->item(2)->setCheckState(Qt::Checked);
    leaving->item(6)->setCheckState(Qt::Checked);
    const LineupAnswer answer = dialog.answer();
    QCOMPARE(answer.change.heatsRun, 8);
    QCOMPARE(answer.change.leaving, (std::vector<std::int32_t>{3, 7}));
    QCOMPARE(answer.change.joining, 1);
    const ReplanChoices choices =
        replanChoices(*document_->params(), *tableOf(document_->meeting()), answer.change);
    // The list of counts was not touched after the last change, so the answer must carry the
    // preselected count, worked out here by a separate call.
    QCOMPARE(answer.newHeats, choices.counts[choices.preselected].newHeats);
    QCOMPARE(newHeats->currentText(), QString::number(answer.newHeats));
}

void ReplanCommandTest::theDialogShowsNamesAndKeepsThoseOfNewcomers()
{
    {
        // The block ends the life of settings, and so writes the names out, before the window
        // opens the report.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        // 18 is left from a larger meeting; a newcomer without a name keeps it.
        ParticipantNames names({"Анна", "", "Борис"});
        names.setName(18, "Прежний");
        storeNames(settings, names);
    }
    // A report has no names of its own: it takes those typed last.
    openReport();
    QStringList shown;
    // Works the real dialog instead of supplying a ready answer. It runs within trigger(N21), so
    // the captured list is filled by the time that returns. A failed check inside leaves only this
    // lambda, not the test.
    lineup_.viaDialog = [&shown](LineupDialog& dialog) {
        auto* leaving = child<QListWidget>(dialog, "Leaving");
        for (int row = 0; row < leaving->count(); ++row)
            shown << leaving->item(row)->text();
        child<QSpinBox>(dialog, "HeatsRun")->setValue(8);
        leaving->item(1)->setCheckState(Qt::Checked);
        auto* newcomers = child<QPlainTextEdit>(dialog, "NewcomerNames");
        QVERIFY(!newcomers->isEnabled());
        child<QSpinBox>(dialog, "Joining")->setValue(3);
        QVERIFY(newcomers->isEnabled());
        QCOMPARE(newcomers->accessibleName(), QString::fromUtf8("Имена новых участников"));
        // Blanks are trimmed; a fourth line names nobody.
        newcomers->setPlainText(QString::fromUtf8("  Вера \n\nГлеб\nЛишний"));
    };
    QVERIFY(trigger(N21));
    QCOMPARE(shown.size(), 16);
    // A participant without a name is listed by number alone, without the dot.
    QCOMPARE(shown.mid(0, 4), QStringList({QString::fromUtf8("1. Анна"), "2", QString::fromUtf8("3. Борис"), "4"}));
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(boxes_->shown.isEmpty());
    // 16 + 3: participant 2 leaves, but the number still counts.
    QCOMPARE(ui_.Peoples->text(), QString("19"));

    // The newcomers' names are the meeting's, beside those it had.
    const ParticipantNames kept = namesOfMeeting(document_->meeting());
    QCOMPARE(kept.nameOf(1), QString::fromUtf8("Анна"));
    QCOMPARE(kept.nameOf(2), QString());
    QCOMPARE(kept.nameOf(16), QString());
    QCOMPARE(kept.nameOf(17), QString::fromUtf8("Вера"));
    QCOMPARE(kept.nameOf(18), QString::fromUtf8("Прежний"));
    QCOMPARE(kept.nameOf(19), QString::fromUtf8("Глеб"));
    QCOMPARE(kept.nameOf(20), QString());
}

// A hand-edited report opens; a changed number is named in a notice after
// it, while two drivers of one car trading heats is no break. A FIFO is
// refused at once instead of freezing the window.
void ReplanCommandTest::aReportThatBreaksTheRulesOpensWithAWarning()
{
    // Heat h's numbers, from its report line "h.   a   b   c   d   ".
    const auto heat = [&](int h) { return saved_[h + 1].mid(5).split(u' ', Qt::SkipEmptyParts); };
    // Puts a number in the first seat of heat h: five characters for the heat number, then a
    // column of four, then the rest from character 9. Padding to four keeps the other columns in
    // place.
    const auto withFirst = [&](int h, const QString& number) {
        return saved_[h + 1].left(5) + number.leftJustified(4) + saved_[h + 1].mid(9);
    };
    const auto opened = [&](const QStringList& lines) {
        const QString path = dir_.filePath(QStringLiteral("edited.txt"));
        QVERIFY(!saveReportFile(path, lines));
        open_.answer = path;
        QVERIFY(trigger(N20));
        // The heat lines as given; the totals below them are worked out anew.
        QCOMPARE(boxLines(*ui_.Memo1).mid(0, 18), lines.mid(0, 18));
    };

    // Finds a participant outside heat 1; with four seats taken, 5 is reached at the latest. Given
    // the first seat, this participant has five drives, which the notice must name.
    int other = 1;
    while (heat(1).contains(QString::number(other)))
        ++other;
    QStringList edited = saved_;
    edited[2] = withFirst(1, QString::number(other));
    opened(edited);
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown.last().icon, MessageBoxes::Icon::Information);
    QVERIFY(boxes_->shown.last().text.startsWith(
        QStringLiteral("Отчет открыт, но расстановка в нем нарушает правила:\n- ")));
    QVERIFY(boxes_->shown.last().text.contains(
        QStringLiteral("участник %1: заездов 5, а у каждого должно быть 4").arg(other)));

    // Finds a heat that shares neither first driver with heat 1, so the exchange puts nobody twice
    // in one heat. Both seats are in the first column, so each of the two keeps the same car and
    // the same number of drives.
    int h = 2;
    while (heat(h).contains(heat(1)[0]) || heat(1).contains(heat(h)[0]))
        ++h;
    QStringList swapped = saved_;
    swapped[2] = withFirst(1, heat(h)[0]);
    swapped[h + 1] = withFirst(h, heat(1)[0]);
    opened(swapped);
    // Still the one notice from the earlier file: this report opened in silence.
    QCOMPARE(boxes_->shown.size(), 1);

    const QString fifo = dir_.filePath(QStringLiteral("fifo"));
    // Opening a pipe for reading normally waits until another process opens it for writing, and
    // none does here. The test gets past trigger() only if the path is turned down first.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    open_.answer = fifo;
    QVERIFY(trigger(N20));
    QCOMPARE(boxes_->shown.size(), 2);
    QVERIFY(boxes_->shown.last().text.contains(QStringLiteral("это не обычный файл, а устройство или канал")));
    QCOMPARE(boxLines(*ui_.Memo1).mid(0, 18), swapped.mid(0, 18));
}

// The class with Q_OBJECT is declared in a .cpp file, so the code moc generates for it has to be
// included here, after the class.
QTEST_MAIN(ReplanCommandTest)
#include "replancommand_test.moc"
