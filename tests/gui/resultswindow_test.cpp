/*
 * Drives the results window inside a real main window by sending keys and triggering actions, then
 * compares what the window shows with the meeting in memory and with the meeting file read back
 * from disk. init() builds the window and runs a schedule for eight participants in four cars, so
 * a test begins with heats but no results. A test then calls openResults(), which must come before
 * enter(). File dialogs, questions and the rules editor are scripted members passed in by address;
 * they stay in place when makeWindow() replaces the main window.
 */
#include "base/meetingfile.h"
#include "base/participantnames.h"
#include "engine/day/results.h"
#include "engine/day/standings.h"
#include "gui/mainwindow.h"
#include "gui/progresswindow.h"
#include "gui/resultscommands.h"
#include "gui/meetingloss.h"
#include "gui/resultswindow.h"
#include "tests/base/filecontent.h"
#include "tests/base/savefaults.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formfixture.h"
#include "tests/gui/formcontrols.h"
#include "tests/gui/meetingservices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <variant>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

// Answers each yes-or-no question with the next of `answers` (yes once they run out).
class ScriptedQuestion final : public ResultQuestion {
public:
    bool ask(QWidget*, const QString& text) override
    {
        // The text is recorded before the answer is taken, so a refused question can be checked as
        // well as an agreed one.
        asked.append(text);
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    QStringList asked;
    // Consumed from the front: with {false} the first question is refused and the next one agreed,
    // which lets a test refuse and then repeat the same action.
    QList<bool> answers;
};

// Stands in for the rules dialog: it records the rules it was given and returns `answer`, which
// stays empty until a test sets it.
class ScriptedRules final : public RulesEditor {
public:
    std::optional<StandingsRules> edit(QWidget*, const StandingsRules& rules) override
    {
        shown.append(rules);
        return answer;
    }
    std::optional<StandingsRules> answer;
    QList<StandingsRules> shown;
};

// Builds the expected result by parsing the typing against the seats of that heat in `meeting`.
// The typing has to be valid: std::get throws if the parser returned its other alternative.
HeatResult typed(const Meeting& meeting, int heat, const char* typing)
{
    const auto parsed = parseResult(typing, heatSeatsOf(meeting, heat));
    return std::get<ParsedResult>(parsed).result;
}

// Gives the result of a heat counted from 1. The results list can be shorter than the list of
// heats, so an index past its end means the same as an empty entry: no result yet.
std::optional<HeatResult> resultOf(const Meeting& meeting, int heat)
{
    // Heat 1 is index 0. Heat 0 would wrap round to a huge index and so also give no result.
    const auto i = static_cast<std::size_t>(heat - 1);
    return i < meeting.results.size() ? meeting.results[i] : std::nullopt;
}

} // namespace

// The results window on the main window's meeting: typing heats, refusals and
// questions, corrections, and every stored result in the meeting file at once.
class ResultsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void typedHeatsAreStoredInOrderAndAddUp();
    void aRefusedTypingStaysAndStoresNothing_data();
    void aRefusedTypingStaysAndStoresNothing();
    void untypedCarsAndWarningsAreAskedFirst();
    void aReopenedHeatIsCorrected();
    void resultChangesAreKeptTakenBackAndReRun();
    void aHeatPastTheNextOneIsAskedWithNoAsDefault();
    void aResultTheFileCannotTakeIsNotKept();
    void aMeetingWithoutFileAsksBeforeItsFirstResult();
    void resultsFollowTheMeetingAcrossCommands();
    void theScoringRulesAreStoredInTheMeeting();
    void nothingIsStoredWhileAJobRuns();
    void aMeetingWithRacedHeatsIsReplacedOnlyWhenAgreed();
    void theQuestionSaysWhatWouldBeLost_data();
    void theQuestionSaysWhatWouldBeLost();
    void everyCarAndColumnStaysInViewAtTheDefaultSize();

private:
    void makeWindow();
    void run();
    ResultsWindow* openResults();
    // Types `text` into the results window and presses Enter.
    void enter(const QString& text);
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // One folder serves the whole run, since QTest calls all tests on the same object; cleanup()
    // empties it between them.
    QTemporaryDir dir_;
    // Holds pointers to the scripted members declared below, which are destroyed before it.
    // cleanup() therefore drops it while they still exist.
    std::unique_ptr<FormFixture> fixture_;
    // This and the other raw pointers lead into the fixture and are valid only until it is reset;
    // makeWindow() sets them anew.
    MeetingDocument* document_ = nullptr;
    RecordingMessageBoxes* boxes_ = nullptr;
    ScriptedOpenDialog open_;
    ScriptedQuestion question_;
    ScriptedDuration duration_;
    ScriptedRules rules_;
    MeetingServices meeting_;
    MainWindow* form_ = nullptr;
    ProgressWindow* progress_ = nullptr;
    Form1Controls ui_;
    // Null until openResults() has run; enter() uses it without a check.
    ResultsWindow* results_ = nullptr;
};

// Assigning fresh objects resets answers and recorded calls but keeps the addresses the services
// point to. This has to come before makeWindow() and run(), which may already use them.
void ResultsWindowTest::init()
{
    meeting_ = MeetingServices();
    question_ = ScriptedQuestion();
    rules_ = ScriptedRules();
    open_ = ScriptedOpenDialog();
    makeWindow();
    // Eight participants in four cars: heats have four seats and the standings have eight rows.
    ui_.Peoples->setText("8");
    ui_.Cars->setText("4");
    run();
}

// Replaces the main window and everything in it, while the folder and the scripted answers stay as
// they are. A test can call it to act out a restart of the program. results_ is not renewed here,
// so openResults() has to be called again before the next enter().
void ResultsWindowTest::makeWindow()
{
    ui_ = Form1Controls();
    form_ = nullptr;
    progress_ = nullptr;
    // Without this reset the new fixture would be built while the old one still lives, as
    // make_unique runs before the assignment destroys the old object.
    fixture_.reset();
    fixture_ = std::make_unique<FormFixture>(
        [this](CommandServices& services) {
            services.openDialog = &open_;
            services.durationQuestion = &duration_;
            meeting_.fill(services);
            // Set after fill(), so these two win over whatever it put there.
            services.results.question = &question_;
            services.results.rulesEditor = &rules_;
        },
        FormOptions{3, true, dir_.path()});
    document_ = &fixture_->document;
    boxes_ = &fixture_->boxes;
    form_ = fixture_->form.get();
    progress_ = fixture_->progress.get();
    ui_ = fixture_->ui;
}

// Pointers into the fixture are cleared first, then the fixture goes, and only then the files, so
// no window is left that could write into the folder while it is emptied.
void ResultsWindowTest::cleanup()
{
    results_ = nullptr;
    ui_ = Form1Controls();
    form_ = nullptr;
    progress_ = nullptr;
    fixture_.reset();
    // Every test starts from an empty folder.
    QDir folder(dir_.path());
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // QFile::remove() deletes files but not directories, so the two need different calls.
        if (entry.isDir())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

// Starts a run with the participants and cars now in the form. The click only sets it off; the
// document is ready to be read once the form is idle again.
void ResultsWindowTest::run()
{
    ui_.ComboBox2->setCurrentText("50");
    QTest::mouseClick(ui_.Button1, Qt::LeftButton);
    QVERIFY(waitUntilIdle(*form_, ui_));
}

// Opens the window through its menu action, as an operator would. Null means either that the
// action could not be triggered or that no window was found, so QVERIFY(openResults()) covers
// both.
ResultsWindow* ResultsWindowTest::openResults()
{
    if (!trigger(child<QAction>(*form_, "results")))
        return nullptr;
    results_ = child<ResultsWindow>(*form_, "ResultsWindow");
    return results_;
}

void ResultsWindowTest::enter(const QString& text)
{
    auto* typing = child<QLineEdit>(*results_, "Typing");
    // A refused typing stays in the field, so without this the new text would be added to it.
    // Tests that want to send the kept text again press Return themselves instead of calling
    // enter().
    typing->clear();
    // Key by key as typed; keyClicks knows no Cyrillic letters, so each goes with its text.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, typing, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(typing, Qt::Key_Return);
}

void ResultsWindowTest::typedHeatsAreStoredInOrderAndAddUp()
{
    meeting_.meetingDialog.answer = path("день");
    QVERIFY(openResults());
    QVERIFY(results_->isVisible());
    QCOMPARE(results_->heat(), 1);
    // A copy, so results stored later do not change it. typed() needs just the seats, and those
    // are taken from here.
    const Meeting before = document_->meeting();
    auto* cars = child<QTableWidget>(*results_, "HeatCars");
    QCOMPARE(cars->rowCount(), 4);
    // Column 1 holds the participant seated in each car; heats[0] is heat 1.
    for (int c = 0; c < 4; ++c)
        QCOMPARE(cars->item(c, 1)->text(), QString::number(before.heats[0][c]));
    QVERIFY(child<QLabel>(*results_, "MarksLegend")->text().contains(QString::fromStdString(marksLegend())));
    // Every control is named for assistive technology; every label with a key has a control behind it.
    for (QWidget* control : results_->findChildren<QWidget*>()) {
        // A table's headers and corner button are parts of the table.
        if (qobject_cast<QAbstractItemView*>(control->parentWidget()))
            continue;
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractButton*>(control)
            || qobject_cast<QAbstractItemView*>(control))
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
    // An ampersand in a label marks a shortcut key, and QLabel passes that key on to its buddy. A
    // label without one would show a key that does nothing.
    for (QLabel* label : results_->findChildren<QLabel*>()) {
        if (label->text().contains(u'&'))
            QVERIFY2(label->buddy(), qPrintable(label->text()));
    }

    // Before any result nobody has a place or points; after heat 1 the four
    // who drove are ranked and the others follow without.
    auto* standingsTable = child<QTableWidget>(*results_, "Standings");
    // Reads a column afresh on each call, so the same helper shows the table before and after a
    // result.
    const auto column = [&](int c) {
        QStringList texts;
        for (int r = 0; r < standingsTable->rowCount(); ++r)
            texts << standingsTable->item(r, c)->text();
        return texts;
    };
    const QString none = QString::fromUtf8("—");
    QCOMPARE(standingsTable->rowCount(), 8);
    // Each heat with a result puts a column of its own after the first four, so later columns move
    // right. This heading stands at 5 now and at 9 after three heats: three heat columns and the
    // average column come before it.
    QCOMPARE(standingsTable->horizontalHeaderItem(5)->text(), QString::fromUtf8("Очки за\nгонку"));
    QCOMPARE(column(0), QStringList(8, none));
    QCOMPARE(column(5), QStringList(8, none));
    QCOMPARE(column(6), QStringList(8, QString()));
    enter("3 1 4 2");
    // The rows are sorted by place, so the four who drove heat 1 fill the first four rows.
    QCOMPARE(column(0), (QStringList{"1", "2", "3", "4", none, none, none, none}));
    QCOMPARE(column(6).mid(0, 4), (QStringList{"100", "67", "34", "1"}));

    // The second typing uses the = form and the third two marked cars. Both name all four cars, so
    // neither leads to a question.
    enter("2=4 1 3");
    enter("1 2 4сх 3нс");
    QVERIFY2(boxes_->shown.isEmpty(), qPrintable(boxes_->shown.value(0).text));
    QVERIFY(question_.asked.isEmpty());
    const Meeting after = document_->meeting();
    QCOMPARE(resultOf(after, 1), typed(before, 1, "3 1 4 2"));
    QCOMPARE(resultOf(after, 2), typed(before, 2, "2=4 1 3"));
    QCOMPARE(resultOf(after, 3), typed(before, 3, "1 2 4сх 3нс"));
    QCOMPARE(after.racedHeats, 3);
    QCOMPARE(results_->heat(), 4);
    QVERIFY(child<QLineEdit>(*results_, "Typing")->text().isEmpty());
    // The expected text is written back from the stored result rather than copied from the typing,
    // so it follows the form resultTyping() gives.
    QVERIFY(child<QLabel>(*results_, "LastStored")
                ->text()
                .startsWith(QString::fromUtf8("Записан заезд 3: ") + QString::fromStdString(resultTyping(*after.results[2]))));
    // Row 1 of the list is heat 2, as rows count from 0.
    QCOMPARE(child<QListWidget>(*results_, "HeatList")->item(1)->text(), QString::fromUtf8("Заезд 2: 2=4 1 3"));

    // The file asked for once holds every result.
    QCOMPARE(meeting_.meetingDialog.presets.size(), 1);
    // The dialog answered without a suffix; the saved name has it added.
    const auto saved = readMeetingFile(path("день.tarvelon"));
    QVERIFY(std::holds_alternative<Meeting>(saved));
    QCOMPARE(std::get<Meeting>(saved).results, after.results);
    // Storing a result also saves the meeting, so nothing is left unsaved.
    QVERIFY(!form_->isWindowModified());

    // The standings beside them are those of the stored results.
    const Standings standings = computeStandings(standingsInputOf(after));
    auto* table = child<QTableWidget>(*results_, "Standings");
    QCOMPARE(table->rowCount(), 8);
    QStringList head;
    for (int c = 0; c < table->columnCount(); ++c)
        head << table->horizontalHeaderItem(c)->text();
    // Three heats of four cars leave some with two drives and some with one: ranked by the average.
    QVERIFY(standings.byAverage);
    // Split at commas only; the line breaks belong to the headings. The list fixes the column
    // numbers used below: 7 is the total, 9 the meeting points and 10 what decided the place.
    QCOMPARE(head, QString::fromUtf8("Место,№,Участник,Заездов,Заезд\n1,Заезд\n2,Заезд\n3,Очки,Среднее,Очки за\nгонку,Решило").split(','));
    QVERIFY(child<QLabel>(*results_, "StandingsNote")->text().contains(QString::fromUtf8("по средним очкам")));
    for (int r = 0; r < 8; ++r) {
        const StandingsRow& row = standings.rows[static_cast<std::size_t>(r)];
        // A shared place carries an equals sign, so two participants sharing place 2 both show
        // "2=".
        QCOMPARE(table->item(r, 0)->text(), QString::number(row.place) + (row.shared ? "=" : ""));
        QCOMPARE(table->item(r, 1)->text(), QString::number(row.participant));
        QCOMPARE(table->item(r, 7)->text(), QString::number(row.total));
        QCOMPARE(table->item(r, 9)->text(), QString::number(row.meetingPoints));
        QCOMPARE(table->item(r, 10)->text(), QString::fromUtf8(decidedByText(row.decidedBy)));
    }
}

void ResultsWindowTest::aRefusedTypingStaysAndStoresNothing_data()
{
    // Each row is a typing the window has to refuse and a part of the message it has to show. The
    // third one is two blanks, which count as nothing typed.
    QTest::addColumn<QString>("typing");
    QTest::addColumn<QString>("message");
    QTest::newRow("twice") << QString("3 1 3 2") << QString::fromUtf8("Машина 3 указана дважды.");
    QTest::newRow("no such car") << QString("3 1 9 2") << QString::fromUtf8("Машины 9 нет в этом заезде");
    QTest::newRow("nothing") << QString("  ") << QString::fromUtf8("Введите машины в порядке финиша");
}

void ResultsWindowTest::aRefusedTypingStaysAndStoresNothing()
{
    QFETCH(QString, typing);
    QFETCH(QString, message);
    meeting_.meetingDialog.answer = path("день");
    QVERIFY(openResults());
    enter(typing);
    auto* refusal = child<QLabel>(*results_, "Refusal");
    // Asks whether the label would be visible inside the results window, whatever the state of the
    // main window around it.
    QVERIFY(refusal->isVisibleTo(results_));
    QVERIFY2(refusal->text().contains(message), qPrintable(refusal->text()));
    // The typing stays so that the operator can correct it instead of typing it again.
    QCOMPARE(child<QLineEdit>(*results_, "Typing")->text(), typing);
    QCOMPARE(results_->heat(), 1);
    QVERIFY(boxes_->shown.isEmpty());
    // Both an empty list and an empty first entry mean no result; testing for the empty list first
    // keeps the index valid.
    QVERIFY(document_->meeting().results.empty() || !document_->meeting().results[0]);
    // The dialog had an answer ready, so a refused typing that got as far as saving would have
    // left this file.
    QVERIFY(!QFile::exists(path("день.tarvelon")));

    // Corrected, it goes through and the refusal is gone.
    enter("1 2 3 4");
    QVERIFY(!refusal->isVisibleTo(results_));
    QCOMPARE(results_->heat(), 2);
}

void ResultsWindowTest::untypedCarsAndWarningsAreAskedFirst()
{
    meeting_.meetingDialog.answer = path("день");
    QVERIFY(openResults());
    const Meeting before = document_->meeting();

    // One refusal, then yes to whatever follows, so the second try with the same typing goes
    // through.
    question_.answers = {false};
    enter("3 1");
    // Of cars 1 to 4 the typing names 3 and 1, which leaves 2 and 4 for the question.
    QCOMPARE(question_.asked, QStringList{QString::fromUtf8("Машины 2 и 4 не финишировали?")});
    QCOMPARE(child<QLineEdit>(*results_, "Typing")->text(), QString("3 1"));
    QCOMPARE(results_->heat(), 1);
    QVERIFY(document_->meeting().results.empty());

    question_.asked.clear();
    enter("3 1");
    QCOMPARE(question_.asked.size(), 1);
    // Agreeing stores the cars left out with the same mark as if it had been typed, in car order.
    QCOMPARE(resultOf(document_->meeting(), 1), typed(before, 1, "3 1 2сх 4сх"));

    // A heat the same as the last one is confirmed before it is stored.
    question_.asked.clear();
    question_.answers = {false};
    enter("3 1 2сх 4сх");
    QCOMPARE(question_.asked.size(), 1);
    // Only the end is compared: how the question describes the repeated heat is left open here.
    QVERIFY(question_.asked[0].endsWith(QString::fromUtf8("Записать результат?")));
    QVERIFY(!resultOf(document_->meeting(), 2));
    question_.asked.clear();
    question_.answers = {false};
    enter("1сх 2сх 3сх 4сх");
    // All four cars carry the mark, so this asks about a heat without a finisher. Comparing the
    // whole list also shows that no second question came up.
    QCOMPARE(question_.asked,
             QStringList{QString::fromUtf8("Ни одна машина не финишировала. Записать результат?")});
    QVERIFY(!resultOf(document_->meeting(), 2));
    QCOMPARE(child<QLineEdit>(*results_, "Typing")->text(), QString::fromUtf8("1сх 2сх 3сх 4сх"));
}

void ResultsWindowTest::aReopenedHeatIsCorrected()
{
    meeting_.meetingDialog.answer = path("день");
    QVERIFY(openResults());
    const Meeting before = document_->meeting();
    enter("3 1 4 2");
    enter("1 2 3 4");
    QCOMPARE(results_->heat(), 3);
    auto* typing = child<QLineEdit>(*results_, "Typing");
    // Two results are stored and the window stands on heat 3, so two steps back reach heat 1. The
    // field then holds the stored typing, ready to be changed.
    QTest::keyClick(typing, Qt::Key_PageUp);
    QTest::keyClick(typing, Qt::Key_PageUp);
    QCOMPARE(results_->heat(), 1);
    QCOMPARE(typing->text(), QString("3 1 4 2"));
    QTest::keyClick(typing, Qt::Key_PageDown);
    QCOMPARE(results_->heat(), 2);

    // From the list too; the corrected heat replaces its result, in the file as well.
    child<QListWidget>(*results_, "HeatList")->setCurrentRow(0);
    QCOMPARE(results_->heat(), 1);
    enter("4 3 2 1");
    QCOMPARE(resultOf(document_->meeting(), 1), typed(before, 1, "4 3 2 1"));
    // Correcting heat 1 must leave the result of heat 2 as it was.
    QCOMPARE(resultOf(document_->meeting(), 2), typed(before, 2, "1 2 3 4"));
    const auto saved = readMeetingFile(path("день.tarvelon"));
    QVERIFY(std::holds_alternative<Meeting>(saved));
    QCOMPARE(std::get<Meeting>(saved).results, document_->meeting().results);
    QCOMPARE(child<QListWidget>(*results_, "HeatList")->item(0)->text(), QString::fromUtf8("Заезд 1: 4 3 2 1"));
    // On to the first heat after it still without a result.
    QCOMPARE(results_->heat(), 3);
}

void ResultsWindowTest::resultChangesAreKeptTakenBackAndReRun()
{
    meeting_.meetingDialog.answer = path("день");
    QVERIFY(openResults());
    const Meeting before = document_->meeting();
    const int heats = before.heatCount();
    enter("3 1 4 2");
    enter("1 2 3 4");
    child<QListWidget>(*results_, "HeatList")->setCurrentRow(0);
    enter("4 3 2 1");
    // After the correction the window has moved on to heat 3, and the history list belongs to the
    // heat shown.
    results_->showHeat(1);
    auto* history = child<QListWidget>(*results_, "HeatHistory");
    // Two entries for heat 1: the first result and its correction.
    QCOMPARE(history->count(), 2);
    QVERIFY2(history->item(1)->text().endsWith(
                 QString::fromUtf8(" — заезд 1: исправлен результат «3 1 4 2» → «4 3 2 1»")),
             qPrintable(history->item(1)->text()));

    // Ctrl+Z takes back the correction, from the typing too: the typing leaves
    // the key to the window instead of undoing its own text.
    QAction* undo = child<QAction>(*results_, "undoResultChange");
    QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    auto* typing = child<QLineEdit>(*results_, "Typing");
    // Qt offers a key to the focused widget with this event before it looks for shortcuts. If the
    // widget accepts it, the key goes to the widget and the window's undo action does not fire.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    // A new event starts out accepted, so without this an event nobody touched would look as if
    // the field had claimed the key.
    override.ignore();
    QApplication::sendEvent(typing, &override);
    QVERIFY(!override.isAccepted());
    QVERIFY(trigger(undo));
    QCOMPARE(resultOf(document_->meeting(), 1), typed(before, 1, "3 1 4 2"));
    QCOMPARE(results_->heat(), 1);
    // Taking a change back adds an entry instead of removing one, so the history grows from two to
    // three.
    QCOMPARE(history->count(), 3);
    QVERIFY(history->item(2)->text().endsWith(QString::fromUtf8(" — заезд 1: отмена: «4 3 2 1» → «3 1 4 2»")));
    auto saved = readMeetingFile(path("день.tarvelon"));
    QVERIFY(std::holds_alternative<Meeting>(saved));
    // The meeting keeps one history for all heats: two first results, the correction and the undo
    // make 4, while the list for heat 1 shows 3 of them.
    QCOMPARE(std::get<Meeting>(saved).resultHistory.size(), std::size_t{4});

    // A heat raced before another is re-run as the next heat, once the operator agrees.
    QAction* rerun = child<QAction>(*results_, "clearForRerun");
    // The first request is refused and must change nothing; the second finds no answer left and is
    // agreed.
    question_.answers = {false};
    QVERIFY(trigger(rerun));
    QCOMPARE(question_.asked.last(),
             QString::fromUtf8("Снять результат заезда 1 «3 1 4 2» для повтора? Заезд останется проведенным без "
                               "результата, а его повтор станет следующим заездом (заезд 3). Результат останется в "
                               "истории заезда."));
    QCOMPARE(document_->meeting().heatCount(), heats);
    QVERIFY(trigger(rerun));
    // The re-run is an added heat, so the count grows by one. Heat 1 loses its result but still
    // counts as raced, which is why racedHeats stays 2 and the new heat is number 3.
    QCOMPARE(document_->meeting().heatCount(), heats + 1);
    QVERIFY(!resultOf(document_->meeting(), 1));
    QCOMPARE(document_->meeting().racedHeats, 2);
    QCOMPARE(results_->heat(), 3);
    QCOMPARE(child<QLabel>(*results_, "HeatTitle")->text(),
             QString::fromUtf8("Заезд 3 из %1, повтор заезда 1").arg(heats + 1));
    // The re-run seats the same participants in the same cars as heat 1.
    QCOMPARE(document_->meeting().heats[2], before.heats[0]);
    enter("2 1 3 4");
    // Parsed against heat 1 of the earlier meeting, because `before` still has another heat at
    // number 3.
    QCOMPARE(resultOf(document_->meeting(), 3), typed(before, 1, "2 1 3 4"));

    // Undone twice: the re-run's result, then the clearing with its heat.
    QVERIFY(trigger(undo));
    QVERIFY(trigger(undo));
    // The second undo removes the added heat together with the clearing, so the count is back
    // where it began and heat 1 has its result again.
    QCOMPARE(document_->meeting().heatCount(), heats);
    QCOMPARE(resultOf(document_->meeting(), 1), typed(before, 1, "3 1 4 2"));
    saved = readMeetingFile(path("день.tarvelon"));
    QVERIFY(std::holds_alternative<Meeting>(saved));
    // The whole meeting is compared, not just its results, so an undo that reached memory but not
    // the file would show up here.
    QVERIFY(std::get<Meeting>(saved) == document_->meeting());
    QVERIFY(boxes_->shown.isEmpty());
}

void ResultsWindowTest::aHeatPastTheNextOneIsAskedWithNoAsDefault()
{
    meeting_.meetingDialog.answer = path("день");
    QVERIFY(openResults());
    const Meeting before = document_->meeting();
    // Nothing is raced yet, so heat 1 is next and heat 3 is out of turn.
    results_->showHeat(3);
    question_.answers = {false};
    enter("1 2 3 4");
    QCOMPARE(question_.asked,
             QStringList{QString::fromUtf8("Заезд 3 — не следующий: еще не проведен заезд 1. Записать результат?")});
    QVERIFY(document_->meeting().results.empty());
    question_.asked.clear();
    enter("1 2 3 4");
    QCOMPARE(question_.asked.size(), 1);
    QCOMPARE(resultOf(document_->meeting(), 3), typed(before, 3, "1 2 3 4"));
    // One result is stored, yet racedHeats is 3: it reaches up to the last heat with a result and
    // is not a count of results.
    QCOMPARE(document_->meeting().racedHeats, 3);
}

void ResultsWindowTest::aResultTheFileCannotTakeIsNotKept()
{
    meeting_.meetingDialog.answer = path("день");
    QVERIFY(openResults());
    enter("3 1 4 2");
    // Kept as bytes, so that any change to the file by the failed save is noticed, even one that
    // still reads as a valid meeting.
    const QByteArray earlier = contentOf(path("день.tarvelon"));
    QVERIFY(!earlier.isEmpty());
    const Meeting stored = document_->meeting();
    {
        // The limit lasts as long as this block, so the retry below can write again.
        FileSizeLimit full(64);
        enter("1 2 3 4");
    }
    QCOMPARE(boxes_->shown.size(), 1);
    QVERIFY2(boxes_->shown[0].text.contains(QString::fromUtf8("день.tarvelon")), qPrintable(boxes_->shown[0].text));
    QCOMPARE(contentOf(path("день.tarvelon")), earlier);
    // The result must not stay in memory when the file did not take it; otherwise the window and
    // the file would disagree.
    QVERIFY(document_->meeting() == stored);
    QCOMPARE(child<QLineEdit>(*results_, "Typing")->text(), QString("1 2 3 4"));
    QCOMPARE(results_->heat(), 2);

    // Once the disk takes it again, the same Enter stores it.
    QTest::keyClick(child<QLineEdit>(*results_, "Typing"), Qt::Key_Return);
    // Still the one message from the failed save, so the retry raised none.
    QCOMPARE(boxes_->shown.size(), 1);
    QVERIFY(resultOf(document_->meeting(), 2));
    QCOMPARE(results_->heat(), 3);
}

void ResultsWindowTest::aMeetingWithoutFileAsksBeforeItsFirstResult()
{
    QVERIFY(openResults());
    const Meeting before = document_->meeting();
    // Cancelled: nothing stored.
    enter("3 1 4 2");
    QCOMPARE(meeting_.meetingDialog.presets.size(), 1);
    // Cancelling is the operator's own choice, so no message follows it.
    QVERIFY(boxes_->shown.isEmpty());
    QVERIFY(document_->meeting() == before);
    QCOMPARE(child<QLineEdit>(*results_, "Typing")->text(), QString("3 1 4 2"));

    // A folder that does not exist: the message, nothing stored.
    meeting_.meetingDialog.answer = path("нет/день");
    QTest::keyClick(child<QLineEdit>(*results_, "Typing"), Qt::Key_Return);
    QCOMPARE(boxes_->shown.size(), 1);
    QVERIFY(document_->meeting() == before);
    QCOMPARE(child<QLineEdit>(*results_, "Typing")->text(), QString("3 1 4 2"));
    QCOMPARE(results_->heat(), 1);
    // A name whose save failed is not taken over: the meeting still counts as new and unsaved.
    QVERIFY(form_->isWindowModified());
    QCOMPARE(form_->windowTitle(), QString::fromUtf8("Новая встреча[*] — Tarvelon"));
}

void ResultsWindowTest::resultsFollowTheMeetingAcrossCommands()
{
    meeting_.meetingDialog.answer = path("день");
    QVERIFY(openResults());
    enter("3 1 4 2");
    enter("1 2 3 4");
    const Meeting typedIn = document_->meeting();
    // This is the boundary for the ordering below: heats 1 and 2 are fixed, those from 3 on may
    // move.
    QCOMPARE(typedIn.racedHeats, 2);

    // Ordering moves only the heats without a result.
    QVERIFY(trigger(child<QAction>(*form_, "orderHeats")));
    const Meeting ordered = document_->meeting();
    QCOMPARE(ordered.results, typedIn.results);
    for (int h = 0; h < 2; ++h)
        QCOMPARE(ordered.heats[h], typedIn.heats[h]);
    // Unlike a typed result, ordering does not write the file, so the meeting waits for the save
    // command further down.
    QVERIFY(form_->isWindowModified());

    // The window reads the ordered meeting: heat 3 is the one typed next.
    results_->refresh();
    QCOMPARE(results_->heat(), 3);
    auto* cars = child<QTableWidget>(*results_, "HeatCars");
    for (int c = 0; c < 4; ++c)
        QCOMPARE(cars->item(c, 1)->text(), QString::number(ordered.heats[2][c]));

    // The meeting already has its file from the first result, so this writes the new order there.
    QVERIFY(trigger(child<QAction>(*form_, "saveMeeting")));
    QVERIFY(!form_->isWindowModified());

    // A fresh main window with the same folder: from here on the meeting can come only from the
    // file.
    makeWindow();
    open_.answer = path("день.tarvelon");
    QVERIFY(trigger(child<QAction>(*form_, "N20")));
    QVERIFY2(boxes_->shown.isEmpty(), qPrintable(boxes_->shown.value(0).text));
    QVERIFY(document_->meeting() == ordered);
    QVERIFY(openResults());
    QCOMPARE(results_->heat(), 3);
    QCOMPARE(child<QListWidget>(*results_, "HeatList")->item(0)->text(), QString::fromUtf8("Заезд 1: 3 1 4 2"));
    // Opened from a file, the next result goes to that file without asking.
    const auto asked = meeting_.meetingDialog.presets.size();
    enter("2 1 4 3");
    QCOMPARE(meeting_.meetingDialog.presets.size(), asked);
    const auto saved = readMeetingFile(path("день.tarvelon"));
    QVERIFY(std::holds_alternative<Meeting>(saved));
    // The size is tested first, as the list may end before heat 3.
    QVERIFY(std::get<Meeting>(saved).results.size() >= 3 && std::get<Meeting>(saved).results[2]);
}

void ResultsWindowTest::theScoringRulesAreStoredInTheMeeting()
{
    // Commas, semicolons and blanks all separate the numbers and may be mixed. Empty text is a
    // valid empty list, while a word or a negative number gives no list at all.
    QCOMPARE(pointsListFromText(QString::fromUtf8("10, 6;3 1")), (std::optional<std::vector<int>>{{10, 6, 3, 1}}));
    QCOMPARE(pointsListFromText(""), (std::optional<std::vector<int>>{std::vector<int>{}}));
    QVERIFY(!pointsListFromText("10,six"));
    QVERIFY(!pointsListFromText("10,-1"));

    meeting_.meetingDialog.answer = path("день");
    QVERIFY(openResults());
    enter("3 1 4 2");
    // The result has just been saved, so the modified mark seen after the rules change comes from
    // that change alone.
    QVERIFY(!form_->isWindowModified());
    rules_.answer = StandingsRules{{10, 6, 3, 1}, 0};
    QVERIFY(trigger(child<QAction>(*form_, "scoringRules")));
    QCOMPARE(document_->meeting().rules, *rules_.answer);
    QVERIFY(form_->isWindowModified());
    // The standings use them at once: the winner of heat 1 has 10.
    auto* table = child<QTableWidget>(*results_, "Standings");
    // With one heat stored, column 5 is the total: four fixed columns and one for the heat stand
    // before it.
    QCOMPARE(table->item(0, 5)->text(), QString("10"));
    QVERIFY(child<QLabel>(*results_, "StandingsNote")->text().contains(QString::fromUtf8("10, 6, 3 и 1")));
}

void ResultsWindowTest::nothingIsStoredWhileAJobRuns()
{
    meeting_.meetingDialog.answer = path("день");
    QVERIFY(openResults());
    // Long enough for the job to be still running when the result is typed; the isRunning() check
    // below makes sure of it.
    duration_.answer = 600.0;
    QVERIFY(trigger(child<QAction>(*form_, "N7")));
    QVERIFY(form_->isRunning());
    enter("3 1 4 2");
    QVERIFY(child<QLabel>(*results_, "Refusal")->text().startsWith(QString::fromUtf8("Идет расчет")));
    QCOMPARE(child<QLineEdit>(*results_, "Typing")->text(), QString("3 1 4 2"));
    // Ends the job early instead of waiting out its time. The document is looked at only once the
    // form is idle, when the job can no longer change it.
    QTest::keyClick(progress_, Qt::Key_Escape);
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(document_->meeting().results.empty());
    QVERIFY(!QFile::exists(path("день.tarvelon")));

    // The job over, the same Enter stores it.
    QTest::keyClick(child<QLineEdit>(*results_, "Typing"), Qt::Key_Return);
    QVERIFY(resultOf(document_->meeting(), 1));
}

// A click into «Участников» and Enter, or "Открыть...", never replaces a
// meeting with heats run without a question; Cancel keeps it everywhere.
void ResultsWindowTest::aMeetingWithRacedHeatsIsReplacedOnlyWhenAgreed()
{
    meeting_.meetingDialog.answer = path("день");
    QVERIFY(openResults());
    enter("3 1 4 2");
    enter("1 2 3 4");
    QVERIFY(boxes_->shown.isEmpty());
    // All that a cancelled question must leave alone is noted here: the meeting, the title, the
    // board's heat and the line about the last stored result.
    const Meeting day = document_->meeting();
    const QString title = form_->windowTitle();
    const int boardHeat = form_->board().cursor();
    auto* lastStored = child<QLabel>(*results_, "LastStored");
    const QString lastStoredText = lastStored->text();
    QVERIFY(lastStoredText.startsWith(QString::fromUtf8("Записан заезд 2")));
    const QString question = QString::fromUtf8("Во встрече проведено 2 заезда с результатами. ");

    // This answer holds for every box until it is changed, so it covers both the new run and the
    // opening of a file.
    boxes_->answer = MessageBoxes::Answer::Cancel;
    QTest::mouseClick(ui_.Peoples, Qt::LeftButton);
    QTest::keyClick(ui_.Peoples, Qt::Key_Return);
    // Waiting matters even though nothing should start: a run begun by mistake gets the time to
    // finish and change the meeting.
    QVERIFY(waitUntilIdle(*form_, ui_));
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown[0].text, question + QString::fromUtf8("Начать новую встречу?"));
    // Cancel is the default button, so an Enter pressed once too often keeps the meeting.
    QCOMPARE(boxes_->shown[0].buttons, MessageBoxes::Buttons::OkCancelDefaultCancel);
    QVERIFY(document_->meeting() == day);
    QCOMPARE(form_->windowTitle(), title);
    QCOMPARE(form_->board().cursor(), boardHeat);
    QCOMPARE(results_->heat(), 3);
    QCOMPARE(lastStored->text(), lastStoredText);

    // Saved as it is, the meeting is asked about all the same; the file is not even chosen.
    QVERIFY(!form_->isWindowModified());
    QVERIFY(trigger(child<QAction>(*form_, "N20")));
    QCOMPARE(boxes_->shown.size(), 2);
    QCOMPARE(boxes_->shown[1].text, question + QString::fromUtf8("Открыть другой файл вместо нее?"));
    // The question comes before the file dialog, so after Cancel no dialog has been opened.
    QVERIFY(open_.presets.isEmpty());
    QVERIFY(document_->meeting() == day);

    // Agreed: the new meeting, and the results window on its first heat with nothing of the old one.
    boxes_->answer = MessageBoxes::Answer::Ok;
    QTest::keyClick(ui_.Peoples, Qt::Key_Return);
    QVERIFY(waitUntilIdle(*form_, ui_));
    QCOMPARE(boxes_->shown.size(), 3);
    QVERIFY(document_->meeting().results.empty());
    QCOMPARE(form_->windowTitle(), QString::fromUtf8("Новая встреча[*] — Tarvelon"));
    QCOMPARE(results_->heat(), 1);
    // An emptied label and a hidden one are equally good; what counts is that the old heat can no
    // longer be read.
    QVERIFY(lastStored->text().isEmpty() || lastStored->isHidden());
    QCOMPARE(child<QListWidget>(*results_, "HeatList")->item(0)->text(), QString::fromUtf8("Заезд 1: —"));

    // Nothing of the new meeting is run yet: the next run asks nothing.
    QTest::keyClick(ui_.Peoples, Qt::Key_Return);
    QVERIFY(waitUntilIdle(*form_, ui_));
    // Still three boxes: without raced heats there is nothing to lose and so nothing to ask.
    QCOMPARE(boxes_->shown.size(), 3);
}

void ResultsWindowTest::theQuestionSaysWhatWouldBeLost_data()
{
    QTest::addColumn<int>("raced");
    QTest::addColumn<int>("withResults");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("question");
    // The rows cover the three wordings, with all, none or some of the results stored, and the
    // Russian number forms: 1 заезд, 22 заезда, 7 заездов. 11 takes the form of 7 although it ends
    // in 1.
    QTest::newRow("results, a run") << 7 << 7 << false
                                    << QString::fromUtf8("Во встрече проведено 7 заездов с результатами. Начать новую встречу?");
    QTest::newRow("no results, a file") << 1 << 0 << true
                                        << QString::fromUtf8("Во встрече проведен 1 заезд, результаты не записаны. "
                                                             "Открыть другой файл вместо нее?");
    QTest::newRow("some results") << 22 << 21 << false
                                  << QString::fromUtf8("Во встрече проведено 22 заезда, результаты записаны для 21. "
                                                       "Начать новую встречу?");
    QTest::newRow("eleven") << 11 << 0 << false
                            << QString::fromUtf8("Во встрече проведено 11 заездов, результаты не записаны. "
                                                 "Начать новую встречу?");
}

void ResultsWindowTest::theQuestionSaysWhatWouldBeLost()
{
    QFETCH(int, raced);
    QFETCH(int, withResults);
    QFETCH(bool, open);
    QFETCH(QString, question);
    // The text is a plain function of the two counts and the kind of replacement, so it can be
    // tested without racing 22 heats.
    QCOMPARE(replacingQuestion({raced, withResults}, open ? Replacement::OpenedFile : Replacement::NewRun), question);
}

// 24 participants in six cars with their names, six heats typed: at the
// window's own size every car of the heat and every standings column stand
// in view, names whole, with "Записан заезд…" below the cars.
void ResultsWindowTest::everyCarAndColumnStaysInViewAtTheDefaultSize()
{
    // Replaces the meeting from init(). No heat of it has been raced, so the run starts without a
    // question.
    ui_.Peoples->setText("24");
    ui_.Cars->setText("6");
    run();
    QStringList names;
    for (const char* name :
         {"Степанова Екатерина", "Александрова Екатерина", "Иванов Петр", "Кузнецова Анастасия",
          "Смирнов Алексей", "Попова Виктория", "Васильев Константин", "Соколова Александра",
          "Михайлов Владислав", "Новикова Елизавета", "Федоров Святослав", "Морозова Валентина",
          "Волков Станислав", "Алексеева Маргарита", "Лебедев Владимир", "Семенова Кристина",
          "Егоров Вячеслав", "Павлова Ксения", "Козлов Дмитрий", "Николаева Людмила",
          "Орлов Ярослав", "Андреева Евгения", "Макаров Григорий", "Захарова Антонина"})
        names << QString::fromUtf8(name);
    // One name for each of the 24 participants, long ones among them, so the name columns are
    // tested at a realistic width.
    fixture_->document.setNames(ParticipantNames(names));
    meeting_.meetingDialog.answer = path("день");
    QVERIFY(openResults());
    for (int h = 0; h < 6; ++h)
        enter("1 2 3 4 5 6");
    // Only message boxes are checked here. question_ has no answers set, so a question would
    // simply be agreed to and the heat stored.
    QVERIFY2(boxes_->shown.isEmpty(), qPrintable(boxes_->shown.value(0).text));
    QCOMPARE(results_->size(), QSize(1280, 720));
    QVERIFY(child<QLabel>(*results_, "LastStored")->text().startsWith(QString::fromUtf8("Записан заезд 6")));

    auto* cars = child<QTableWidget>(*results_, "HeatCars");
    QCOMPARE(cars->rowCount(), 6);
    for (int r = 0; r < cars->rowCount(); ++r) {
        // Column 2 of the row is measured in the coordinates of the viewport. The rectangle must
        // lie inside it completely, so a last row that is half cut off fails too.
        const QRect row = cars->visualRect(cars->model()->index(r, 2));
        QVERIFY2(cars->viewport()->rect().contains(row), qPrintable(QStringLiteral("car %1").arg(r + 1)));
    }

    auto* standings = child<QTableWidget>(*results_, "Standings");
    const QHeaderView* header = standings->horizontalHeader();
    QVERIFY(!standings->horizontalScrollBar()->isVisible());
    const QFontMetrics metrics(standings->font());
    for (int c = 0; c < standings->columnCount(); ++c) {
        // The right edge of a column is its position plus its width; past the viewport's width it
        // would be cut off even without a scroll bar.
        QVERIFY2(header->sectionViewportPosition(c) + header->sectionSize(c) <= standings->viewport()->width(),
                 qPrintable(standings->horizontalHeaderItem(c)->text()));
        for (int r = 0; r < standings->rowCount(); ++r) {
            const QString text = standings->item(r, c)->text();
            // Strictly less, so a text exactly as wide as its column fails: the cell needs some
            // room around the text or the name is cut short.
            QVERIFY2(metrics.horizontalAdvance(text) < header->sectionSize(c), qPrintable(text));
        }
    }
}

// Creates the application object and runs the private slots, with init() before and cleanup()
// after each test and each data row. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(ResultsWindowTest)
#include "resultswindow_test.moc"
