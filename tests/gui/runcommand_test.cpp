/*
 * Drives the main window as a user would and checks what a run leaves in the report box, the
 * status text, the message boxes and the progress window. A typical test sets the inputs, clicks
 * the button, waits for the run to end and parses the report back into numbers. A run goes on
 * after the click has returned, so a test must wait for idle before it reads a finished run's
 * results, while a test that stops a run acts before that. The window, its document and the
 * scripted answers are set up afresh before each test, so no test builds on what another left
 * behind.
 */
#include "engine/planning/planner.h"
#include "engine/planning/order.h"
#include "engine/planning/search.h"
#include "gui/mainwindow.h"
#include "gui/progresswindow.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formfixture.h"
#include "tests/gui/meetingservices.h"
#include "tests/gui/formcontrols.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

// The number in a totals line such as "Повторов - 12.".
int totalOf(const QStringList& lines, const QString& prefix)
{
    // The first line with the prefix wins. For "Повторов - 12." the prefix is cut off, leaving
    // "12.", then the closing full stop, leaving 12. The line must hold at least one character
    // after the prefix, since chopped(1) needs something to remove.
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).chopped(1).toInt();
    }
    // A total is not negative in a real report, so -1 tells a missing line from a count of 0.
    return -1;
}

// A run that lasts seconds even on a fast machine, yet moves the bar after its first 10 000 grids.
const QString LongRunTries = QStringLiteral("10000000");

// The score as the tests count it: a repeat costs 1 and a miss costs 5, so 10 repeats and 24
// misses give 10 + 5 * 24 = 130. A text without either totals line gives -1 + 5 * -1 = -6, which
// no real report can score.
int scoreOf(const QStringList& lines)
{
    return totalOf(lines, QString::fromUtf8("Повторов - ")) + 5 * totalOf(lines, QString::fromUtf8("Пропусков - "));
}

} // namespace

// Qt Test calls init() before each test function and cleanup() after it, and runs a slot ending in
// _data first to supply the rows for the slot of the same name. With rows, init() and cleanup()
// wrap each row, so a row does not see the inputs of the one before.
class RunCommandTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void printsTheReportOfTheInitialInputs();
    void moreCarsThanParticipantsIsRefused();
    void refusalsOfTheTableLimits_data();
    void refusalsOfTheTableLimits();
    void conversionFailuresReturnToIdle_data();
    void conversionFailuresReturnToIdle();
    void noTriesShowTheBestGridOnlyForItsOwnCounts();
    void statusBarTellsWhatTheRunCameTo();
    void progressBarShowsItsShareAndHowToStop();
    void screenReadersReadTheStatusText();
    void escapeInTheMainWindowStopsTheRun();
    void escapeStopsARunThatCannotFinish();
    void aSetWhoseFillNeverCompletesGetsABuiltGrid();
    void aLargeTightSetGetsItsBuiltGridInOneRun();
    void stoppedRunReportsTheBestSoFar();
    void closingTheWindowStopsTheRun();
    void enterInAnInputRuns_data();
    void enterInAnInputRuns();
    void enterDuringARunStartsNoOther();
    void improvingNeedsAGridOfTheSameInputs();
    void improvingLowersTheScoreToTheBound();
    void improvingWithRestKeepsItAndRemembersTheChoice();

private:
    void click();
    // Checks the three signs together: the button is enabled, the progress window hidden and the
    // form not running. It does not wait, so call it after waitUntilIdle(), or directly after a
    // click that is refused on the spot.
    void expectIdle();
    // Until the bar has moved: a run of LongRunTries has made its first thousands of grids.
    [[nodiscard]] bool waitForGrids();
    // As a click on the main window does, whichever window was active before.
    void activateForm();

    // Owns the window, the progress window and the document. The raw pointers below point into it
    // and are valid only between init() and cleanup().
    std::unique_ptr<FormFixture> fixture_;
    MeetingDocument* document_ = nullptr;
    RecordingMessageBoxes* boxes_ = nullptr;
    // Lent to the form's services as a bare pointer, so it has to outlive fixture_.
    std::unique_ptr<ScriptedSaveDialog> dialog_;
    MainWindow* form_ = nullptr;
    Form1Controls ui_;
    ProgressWindow* progress_ = nullptr;
    // A plain member whose address goes to the form's services. It answers the question asked
    // before improving and records the values it was offered in presets and restPresets.
    ScriptedDuration duration_;
};

void RunCommandTest::init()
{
    // The scripted dialog must exist before the fixture, because the callback below hands out its
    // address.
    dialog_ = std::make_unique<ScriptedSaveDialog>();
    // Assigning a new value drops the answers and recorded presets of the previous test while the
    // object stays at the same address.
    duration_ = ScriptedDuration();
    fixture_ = std::make_unique<FormFixture>(
        [this](CommandServices& services) {
            services.saveDialog = dialog_.get();
            services.durationQuestion = &duration_;
        },
        FormOptions{std::nullopt, true, {}});
    document_ = &fixture_->document;
    boxes_ = &fixture_->boxes;
    form_ = fixture_->form.get();
    progress_ = fixture_->progress.get();
    ui_ = fixture_->ui;
}

void RunCommandTest::cleanup()
{
    // The pointers into the fixture are dropped first, then the fixture goes, and only then the
    // dialog its services refer to. Leaving this to the member destructors would reverse the last
    // two, since dialog_ is declared after fixture_.
    ui_ = Form1Controls();
    form_ = nullptr;
    progress_ = nullptr;
    fixture_.reset();
    dialog_.reset();
}

void RunCommandTest::click()
{
    QTest::mouseClick(ui_.Button1, Qt::LeftButton);
}

void RunCommandTest::activateForm()
{
    QApplication::setActiveWindow(form_);
    // Activation is up to the window system and may come later, so the wait is needed before keys
    // are sent that depend on the active window.
    QVERIFY(QTest::qWaitForWindowActive(form_));
}

bool RunCommandTest::waitForGrids()
{
    const auto* bar = progress_->findChild<QProgressBar*>("ProgressBar1");
    // False means either that the bar was not found or that it had not moved within 120 seconds.
    // Callers wrap the result in QVERIFY, so they stop there instead of closing a run that has
    // made no grid yet.
    return bar && QTest::qWaitFor([&] { return bar->value() > 0; }, 120000);
}

void RunCommandTest::expectIdle()
{
    QVERIFY(ui_.Button1->isEnabled());
    QVERIFY(!progress_->isVisible());
    QVERIFY(!form_->isRunning());
}

void RunCommandTest::printsTheReportOfTheInitialInputs()
{
    ui_.ComboBox2->setCurrentText("1000");
    click();
    // These checks come before any wait on purpose: they describe the window while the run is
    // still going, and the same widgets are checked again in the opposite state after it.
    QVERIFY(!ui_.Button1->isEnabled());
    QVERIFY(progress_->isVisible());
    // The bar blocks nothing, so that the main window can still be closed; the
    // inputs and the menu wait for the run and the report box takes no typing.
    QVERIFY(!progress_->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(!ui_.Peoples->isEnabled());
    QVERIFY(!form_->menuBar()->isEnabled());
    QVERIFY(ui_.Memo1->isReadOnly());
    QVERIFY(waitUntilIdle(*form_, ui_));
    expectIdle();
    QVERIFY(ui_.Peoples->isEnabled());
    QVERIFY(form_->menuBar()->isEnabled());
    QVERIFY(!ui_.Memo1->isReadOnly());
    QVERIFY(boxes_->shown.isEmpty());
    // The bar keeps its final value after its window is hidden, so it can still be read here.
    QCOMPARE(progress_->findChild<QProgressBar*>("ProgressBar1")->value(), 1000);
    QCOMPARE(progress_->position(), 1000);

    const QStringList lines = boxLines(*ui_.Memo1);
    // Layout of the box: an empty line at index 0, the heading at 1, then heat h at index 1 + h,
    // so heats 1 to 16 take indexes 2 to 17. Using value() gives an empty string past the end, so
    // a short report fails a comparison instead of going out of range.
    QCOMPARE(lines.value(0), QString());
    QCOMPARE(lines.value(1), QString::fromUtf8("Стартовые позиции по заездам:"));
    // A heat line is its number, a full stop and exactly four numbers, one for each of the 4 cars,
    // each followed by at least one space.
    const QRegularExpression heatLine(R"(^(\d+)\. +(\d+ +){4}$)");
    for (int h = 1; h <= 16; ++h) {
        const auto match = heatLine.match(lines.value(1 + h));
        QVERIFY2(match.hasMatch(), qPrintable(lines.value(1 + h)));
        QCOMPARE(match.captured(1).toInt(), h);
    }
    // Index 18 is the first line after heat 16, so a seventeenth heat would be caught here.
    QVERIFY(!heatLine.match(lines.value(18)).hasMatch());

    const int repeats = totalOf(lines, QString::fromUtf8("Повторов - "));
    const int misses = totalOf(lines, QString::fromUtf8("Пропусков - "));
    // The totals must agree with the detail lines. The space after the word keeps the two apart:
    // "Повторов - " does not match "^Повтор - ", so the totals line is not counted as a detail.
    QCOMPARE(lines.filter(QRegularExpression(QString::fromUtf8("^Повтор - "))).size(), repeats);
    QCOMPARE(lines.filter(QRegularExpression(QString::fromUtf8("^Пропуск - "))).size(), misses);
    QCOMPARE(lines.last(), QString("16. 1"));
}

void RunCommandTest::moreCarsThanParticipantsIsRefused()
{
    ui_.Memo1->setPlainText("earlier report");
    ui_.Cars->setText("5");
    ui_.Peoples->setText("4");
    // The box offers OK and Cancel. Answering Cancel must still end in a refusal with the old
    // report kept.
    boxes_->answer = MessageBoxes::Answer::Cancel;
    click();
    // No wait is needed: the refusal has to be complete by the time the click returns.
    QCOMPARE(boxes_->shown.size(), 1);
    const ShownBox& box = boxes_->shown.first();
    QCOMPARE(box.title, QString::fromUtf8("Ошибка!"));
    QCOMPARE(box.text, QString::fromUtf8("Число машин не может быть больше числа участников!"));
    QCOMPARE(box.icon, MessageBoxes::Icon::None);
    QCOMPARE(box.buttons, MessageBoxes::Buttons::OkCancel);
    expectIdle();
    QCOMPARE(ui_.Memo1->toPlainText(), QString("earlier report"));
}

void RunCommandTest::refusalsOfTheTableLimits_data()
{
    QTest::addColumn<QString>("peoples");
    QTest::addColumn<QString>("cars");
    QTest::addColumn<QString>("tries");
    QTest::addColumn<QString>("message");
    // Each row breaks one limit only. With 41 participants, 41 cars are not more than the
    // participants, so the limit of 40 cars is what refuses; with 0 cars, 1001 participants can
    // fail only on their own number.
    QTest::newRow("cars") << "41" << "41" << "10" << QString::fromUtf8("Число машин не может быть больше 40!");
    QTest::newRow("participants") << "1001" << "0" << "10"
                                  << QString::fromUtf8("Число участников не может быть больше 1000!");
    QTest::newRow("tries") << "16" << "4" << "1e17"
                           << QString::fromUtf8("Перебор не может быть больше 9007199254740992!");
}

void RunCommandTest::refusalsOfTheTableLimits()
{
    QFETCH(QString, peoples);
    QFETCH(QString, cars);
    QFETCH(QString, tries);
    QFETCH(QString, message);
    ui_.Memo1->setPlainText("earlier report");
    ui_.Peoples->setText(peoples);
    ui_.Cars->setText(cars);
    // The heats are left alone here, since the limits under test concern the other three inputs.
    ui_.ComboBox2->setCurrentText(tries);
    click();
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown.first().title, QString::fromUtf8("Ошибка!"));
    QCOMPARE(boxes_->shown.first().text, message);
    expectIdle();
    QCOMPARE(ui_.Memo1->toPlainText(), QString("earlier report"));
}

void RunCommandTest::conversionFailuresReturnToIdle_data()
{
    QTest::addColumn<QString>("tries");
    QTest::addColumn<QString>("message");
    // The three rows fail in different ways: "abc" is no number, 1e400 is one but lies beyond the
    // range of a double (about 1.8e308), and 1e-17 fits a double, so its failure cannot come from
    // reading the text.
    QTest::newRow("not a number") << "abc" << "'abc' is not a valid floating point value.";
    QTest::newRow("beyond double") << "1e400" << "Floating point overflow.";
    QTest::newRow("progress beyond 64 bits") << "1e-17" << "Invalid floating point operation.";
}

void RunCommandTest::conversionFailuresReturnToIdle()
{
    QFETCH(QString, tries);
    QFETCH(QString, message);
    ui_.Memo1->setPlainText("earlier report");
    ui_.ComboBox2->setCurrentText(tries);
    click();
    QVERIFY(waitUntilIdle(*form_, ui_));
    expectIdle();
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown.first().text, message);
    // These failures show the Stop icon, unlike the refusals of
    // moreCarsThanParticipantsIsRefused(), which show none.
    QCOMPARE(boxes_->shown.first().icon, MessageBoxes::Icon::Stop);
    QCOMPARE(ui_.Memo1->toPlainText(), QString("earlier report"));
}

void RunCommandTest::noTriesShowTheBestGridOnlyForItsOwnCounts()
{
    // Runs once with the given tries and expects one refusal and the given text still in the
    // report box. Boxes are cleared first, so the count of 1 belongs to this call alone.
    const auto expectRefused = [this](const QString& tries, const QString& report) {
        boxes_->shown.clear();
        ui_.ComboBox2->setCurrentText(tries);
        click();
        QVERIFY(waitUntilIdle(*form_, ui_));
        expectIdle();
        QCOMPARE(boxes_->shown.size(), 1);
        const ShownBox& box = boxes_->shown.first();
        QCOMPARE(box.title, QString::fromUtf8("Ошибка!"));
        QCOMPARE(box.text, QString::fromUtf8("Нет расстановки для этих чисел: задайте перебор не меньше 1."));
        QCOMPARE(box.icon, MessageBoxes::Icon::None);
        QCOMPARE(box.buttons, MessageBoxes::Buttons::OkCancel);
        QCOMPARE(ui_.Memo1->toPlainText(), report);
    };
    // Before any run there is no grid: no all-zero report to print.
    expectRefused("0", QString());

    boxes_->shown.clear();
    ui_.ComboBox2->setCurrentText("20");
    click();
    QVERIFY(waitUntilIdle(*form_, ui_));
    // Kept as the reference for the rest of the test: later steps must either print it again or
    // leave it as it is.
    const QStringList report = boxLines(*ui_.Memo1);

    // The same counts: the best grid again, and improving it still works.
    ui_.Memo1->clear();
    ui_.ComboBox2->setCurrentText("0");
    click();
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(boxes_->shown.isEmpty());
    QCOMPARE(boxLines(*ui_.Memo1), report);
    // The status repeats the score of the shown grid, but no count of tables, since this run made
    // none.
    QVERIFY(statusOf(*form_).startsWith(QString::fromUtf8("Оценка %1:").arg(scoreOf(report))));
    QVERIFY(!statusOf(*form_).contains(QString::fromUtf8("Таблиц:")));
    QVERIFY(ui_.N7->isEnabled());

    // Other heats, cars or participants: that grid is none of theirs.
    ui_.ComboBox1->setCurrentText("12");
    expectRefused("0", report.join(u'\n'));
    // Back to 16 heats, so that the next case differs from the stored grid in its participants
    // only.
    ui_.ComboBox1->setCurrentText("16");
    ui_.Peoples->setText("8");
    // Set again after the participants, because a change of participants or cars can put another
    // number of heats in this box. The case is then 8 participants, 4 cars and 16 heats. The
    // negative -3 must be treated like 0.
    ui_.ComboBox1->setCurrentText("16");
    expectRefused("-3", report.join(u'\n'));
}

void RunCommandTest::escapeStopsARunThatCannotFinish()
{
    // No random fill completes at 40/40/80; about a second of work passes before the grid is built instead.
    ui_.Memo1->setPlainText("earlier report");
    ui_.Peoples->setText("40");
    ui_.Cars->setText("40");
    // Nobody typed the 80: it follows from entering 40 participants and 40 cars. The check makes
    // sure that the run below really has the counts this test depends on.
    QCOMPARE(ui_.ComboBox1->currentText(), QString("80"));
    ui_.ComboBox2->setCurrentText("1000");
    click();
    QVERIFY(form_->isRunning());
    // The key follows the click at once, before a first grid can be ready. That is why the old
    // report must survive, unlike in stoppedRunReportsTheBestSoFar(), which waits for grids first.
    QTest::keyClick(progress_, Qt::Key_Escape);
    QVERIFY(waitUntilIdle(*form_, ui_));
    expectIdle();
    QVERIFY(boxes_->shown.isEmpty());
    QCOMPARE(ui_.Memo1->toPlainText(), QString("earlier report"));
}

void RunCommandTest::aSetWhoseFillNeverCompletesGetsABuiltGrid()
{
    ui_.Memo1->setPlainText("earlier report");
    ui_.Cars->setText("16");
    // Changing the cars to 16 also moved the heats to 32, which the line indexes and the repeat
    // total below rely on.
    QCOMPARE(ui_.ComboBox1->currentText(), QString("32"));
    ui_.ComboBox2->setCurrentText("1000");
    click();
    QVERIFY(waitUntilIdle(*form_, ui_));
    expectIdle();
    QVERIFY(boxes_->shown.isEmpty());
    const QStringList lines = boxLines(*ui_.Memo1);
    QCOMPARE(lines.value(1), QString::fromUtf8("Стартовые позиции по заездам:"));
    // Heat numbers are padded to five characters, so heat 1 has three spaces after the full stop
    // and heat 32 has two. Heat 32 stands at index 1 + 32 = 33.
    QVERIFY(lines.value(2).startsWith("1.   "));
    QVERIFY(lines.value(33).startsWith("32.  "));
    // Everybody in every heat: every pair meets 32 times.
    QCOMPARE(totalOf(lines, QString::fromUtf8("Повторов - ")), 120 * 31);
    QCOMPARE(totalOf(lines, QString::fromUtf8("Пропусков - ")), 0);
}

void RunCommandTest::aLargeTightSetGetsItsBuiltGridInOneRun()
{
    // Its random fills give up after thousands of seats each: the run once took minutes.
    ui_.Peoples->setText("100");
    ui_.Cars->setText("40");
    // Participants and cars come first, since changing them can replace the heats. The check on
    // the next line proves that the 100 stayed.
    ui_.ComboBox1->setCurrentText("100");
    QCOMPARE(ui_.ComboBox1->currentText(), QString("100"));
    ui_.ComboBox2->setCurrentText("1");
    click();
    QVERIFY(waitUntilIdle(*form_, ui_));
    expectIdle();
    QVERIFY(boxes_->shown.isEmpty());
    const QStringList lines = boxLines(*ui_.Memo1);
    QVERIFY(lines.value(2).startsWith("1.   "));
    // Heat 100 stands at index 1 + 100 = 101, and "100. " is the same five characters wide as "1.
    // ".
    QVERIFY(lines.value(101).startsWith("100. "));
    // The document, and not just the text box, must have taken over the grid. Checking has_value()
    // first guards the dereference that follows.
    QVERIFY(document_->params().has_value());
    QCOMPARE(document_->params()->heats, 100);
}

void RunCommandTest::stoppedRunReportsTheBestSoFar()
{
    ui_.ComboBox2->setCurrentText(LongRunTries);
    click();
    QVERIFY(waitForGrids());
    // Closing the progress window is another way to stop. Since grids were made before it, the
    // report must be a full one, from its heading to its last line.
    progress_->close();
    QVERIFY(waitUntilIdle(*form_, ui_));
    expectIdle();
    const QStringList lines = boxLines(*ui_.Memo1);
    QCOMPARE(lines.value(1), QString::fromUtf8("Стартовые позиции по заездам:"));
    QCOMPARE(lines.last(), QString("16. 1"));
}

void RunCommandTest::closingTheWindowStopsTheRun()
{
    // With 16 cars no random fill completes, so the run is certain to be going on when the window
    // is closed.
    ui_.Cars->setText("16");
    ui_.ComboBox2->setCurrentText("1000");
    click();
    QVERIFY(form_->isRunning());
    // Nothing modal stands in the way of the window's close button.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // close() returns true only if the window accepted it. No wait follows, so the run must be
    // over by the time close() returns.
    QVERIFY(form_->close());
    QVERIFY(!form_->isRunning());
    QVERIFY(!form_->isVisible());
    QVERIFY(!progress_->isVisible());
}

void RunCommandTest::escapeInTheMainWindowStopsTheRun()
{
    ui_.ComboBox2->setCurrentText(LongRunTries);
    click();
    QVERIFY(waitForGrids());
    QVERIFY(form_->isRunning());
    // The user clicks the main window, and presses Esc there.
    activateForm();
    QTest::keyClick(form_, Qt::Key_Escape);
    QVERIFY(waitUntilIdle(*form_, ui_));
    expectIdle();
    // This wording is for a run stopped after at least one grid. Before the first grid the text
    // differs, as the end of statusBarTellsWhatTheRunCameTo() checks.
    QVERIFY(statusOf(*form_).startsWith(QString::fromUtf8("Остановлено: лучшая из ")));
}

void RunCommandTest::statusBarTellsWhatTheRunCameTo()
{
    // 16 participants, 4 cars, 16 heats: no grid scores below 120, and a few random ones stay above.
    ui_.ComboBox2->setCurrentText("1000");
    click();
    QVERIFY(waitUntilIdle(*form_, ui_));
    const QStringList lines = boxLines(*ui_.Memo1);
    const int repeats = totalOf(lines, QString::fromUtf8("Повторов - "));
    const int misses = totalOf(lines, QString::fromUtf8("Пропусков - "));
    // The counts are taken from the report, so the status and the report must agree. The time may
    // carry one decimal after a comma, as in "2" or "2,5", because it depends on the machine. The
    // free part before the menu hint lets other sentences stand there.
    const QRegularExpression runText(
        QString::fromUtf8("^Оценка %1: повторов %2, пропусков %3\\. Лучшая возможная — 120\\. "
                          "Таблиц: 1000 за \\d+(,\\d)? с\\. .*Меню → Улучшить расстановку \\(Ctrl\\+U\\)"
                          "(, «Отдых между заездами»\\.)?$")
            .arg(repeats + 5 * misses)
            .arg(repeats)
            .arg(misses));
    QVERIFY2(runText.match(statusOf(*form_)).hasMatch(), qPrintable(statusOf(*form_)));

    // Ctrl+U improves, down to the bound here.
    activateForm();
    QTest::keyClick(form_, Qt::Key_U, Qt::ControlModifier);
    // One entry shows that the question was asked once, with 10 offered as the preset.
    QCOMPARE(duration_.presets, QList<double>{10.0});
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY2(statusOf(*form_).startsWith(QString::fromUtf8("Улучшено с %1 до 120. Лучшая возможная оценка достигнута. Подряд ")
                                             .arg(repeats + 5 * misses)),
             qPrintable(statusOf(*form_)));

    // A run that cannot finish, stopped: the best of what it made.
    ui_.Cars->setText("16");
    click();
    QTest::keyClick(progress_, Qt::Key_Escape);
    QVERIFY(waitUntilIdle(*form_, ui_));
    QCOMPARE(statusOf(*form_), QString::fromUtf8("Остановлено до первой готовой таблицы: отчет прежний."));
}

void RunCommandTest::screenReadersReadTheStatusText()
{
    // What assistive technology reads out is the text itself, score included.
    ui_.ComboBox2->setCurrentText("100");
    click();
    QVERIFY(waitUntilIdle(*form_, ui_));
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(form_->findChild<QLabel*>("StatusText"));
    // The interface can be null, and the checks below dereference it.
    QVERIFY(label);
    // Makes sure that there is a score to read; otherwise two empty texts would pass the
    // comparison below.
    QVERIFY(statusOf(*form_).startsWith(QString::fromUtf8("Оценка ")));
    QCOMPARE(label->text(QAccessible::Name), statusOf(*form_));
    QCOMPARE(label->text(QAccessible::Description), QString::fromUtf8("Состояние"));
}

void RunCommandTest::progressBarShowsItsShareAndHowToStop()
{
    // The bar exists before any run starts, so its title, tooltip and description can be checked
    // in the idle state.
    auto* bar = progress_->findChild<QProgressBar*>("ProgressBar1");
    QVERIFY(bar);
    QCOMPARE(progress_->windowTitle(), QString::fromUtf8("Расстановка…"));
    QVERIFY(bar->isTextVisible());
    QVERIFY(bar->toolTip().contains("Esc"));
    QVERIFY(bar->accessibleDescription().contains("Esc"));
    ui_.ComboBox2->setCurrentText("1000");
    click();
    QVERIFY(waitUntilIdle(*form_, ui_));
    // The text is worked out from the bar's value and range, so it stays readable after the
    // progress window is hidden.
    QCOMPARE(bar->text(), QString("100%"));
}

void RunCommandTest::enterInAnInputRuns_data()
{
    // The cells must have exactly the type of their column, hence the conversions to int and
    // Qt::KeyboardModifiers in the rows. The input column holds object names, which the test looks
    // up with findChild().
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("runs");
    QTest::newRow("participants") << "Peoples" << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    // The keypad sends Key_Enter with the keypad modifier, not Key_Return. It must start a run all
    // the same, while Return with Ctrl must not.
    QTest::newRow("keypad Enter") << "Peoples" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << true;
    QTest::newRow("cars") << "Cars" << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    QTest::newRow("heats") << "ComboBox1" << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    QTest::newRow("tries") << "ComboBox2" << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    QTest::newRow("report box: a new line") << "Memo1" << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
    QTest::newRow("with Ctrl") << "Peoples" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << false;
}

void RunCommandTest::enterInAnInputRuns()
{
    QFETCH(QString, input);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, runs);
    ui_.ComboBox2->setCurrentText("10");
    ui_.Memo1->setPlainText("earlier report");
    // With the cursor at the end, Return in the report box adds its line break after the text,
    // which gives the "earlier report\n" expected below.
    ui_.Memo1->moveCursor(QTextCursor::End);
    auto* widget = form_->findChild<QWidget*>(input);
    QVERIFY(widget);

    QTest::keyClick(widget, Qt::Key(key), modifiers);

    // Read before any wait: the button is disabled exactly when the key has started a run.
    QCOMPARE(!ui_.Button1->isEnabled(), runs);
    QVERIFY(waitUntilIdle(*form_, ui_));
    expectIdle();
    QVERIFY(boxes_->shown.isEmpty());
    if (runs) {
        QCOMPARE(boxLines(*ui_.Memo1).value(1), QString::fromUtf8("Стартовые позиции по заездам:"));
    } else {
        const QString typed = input == "Memo1" ? "earlier report\n" : "earlier report";
        QCOMPARE(ui_.Memo1->toPlainText(), typed);
    }
    // The tries keep their text: Enter in the list does not add it as an item.
    QCOMPARE(ui_.ComboBox2->count(), 7);
}

void RunCommandTest::enterDuringARunStartsNoOther()
{
    ui_.ComboBox2->setCurrentText("1000000000");
    click();
    QVERIFY(form_->isRunning());

    // The input is disabled during a run, yet the key is sent to it directly. One Escape must then
    // be enough to become idle, with no message box left behind.
    QTest::keyClick(ui_.Peoples, Qt::Key_Return);
    QTest::keyClick(progress_, Qt::Key_Escape);

    QVERIFY(waitUntilIdle(*form_, ui_));
    expectIdle();
    QVERIFY(boxes_->shown.isEmpty());
}

void RunCommandTest::improvingNeedsAGridOfTheSameInputs()
{
    // Greyed out until a run has made a grid; a run that made none changes nothing.
    QVERIFY(!trigger(ui_.N7));
    ui_.Cars->setText("16");
    ui_.ComboBox2->setCurrentText("1000");
    click();
    QTest::keyClick(progress_, Qt::Key_Escape);
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(!trigger(ui_.N7));
    QVERIFY(boxes_->shown.isEmpty());

    ui_.Cars->setText("4");
    // Changing the cars can move the heats, so they are set after them. The grid made here is for
    // 16 participants, 4 cars and 16 heats.
    ui_.ComboBox1->setCurrentText("16");
    ui_.ComboBox2->setCurrentText("10");
    click();
    QVERIFY(waitUntilIdle(*form_, ui_));
    ui_.Peoples->setText("8");
    // The action stays enabled after the participants change; the difference is noticed only when
    // it is used. The box then comes instead of the question, so presets must still be empty.
    QVERIFY(trigger(ui_.N7));
    QCOMPARE(boxes_->shown.size(), 1);
    QVERIFY(boxes_->shown.last().text.contains(QString::fromUtf8("изменились")));
    QVERIFY(duration_.presets.isEmpty());

    // Back to the inputs of the grid, but the question is cancelled: nothing happens.
    ui_.Peoples->setText("16");
    // The heats are restored after the participants, since editing those can change them.
    ui_.ComboBox1->setCurrentText("16");
    const QString report = ui_.Memo1->toPlainText();
    // An empty answer stands for cancelling the question. It is still asked, which is why one
    // preset is recorded, but no run may follow.
    duration_.answer.reset();
    QVERIFY(trigger(ui_.N7));
    QCOMPARE(duration_.presets, QList<double>{10.0});
    QVERIFY(!form_->isRunning());
    QCOMPARE(ui_.Memo1->toPlainText(), report);
}

void RunCommandTest::improvingLowersTheScoreToTheBound()
{
    ui_.ComboBox2->setCurrentText("20");
    click();
    QVERIFY(waitUntilIdle(*form_, ui_));
    const int before = scoreOf(boxLines(*ui_.Memo1));
    // A grid that was already at the bound would leave nothing to improve, and the test would
    // prove nothing.
    QVERIFY(before > 120);

    QVERIFY(trigger(ui_.N7));
    QVERIFY(progress_->isVisible());
    // 16 participants, 4 cars, 16 heats: no grid scores below 120, and the search stops there.
    QVERIFY(waitUntilIdle(*form_, ui_));
    expectIdle();
    QVERIFY(boxes_->shown.isEmpty());
    const QStringList lines = boxLines(*ui_.Memo1);
    // Why 120: 16 participants make 120 pairs, while 16 heats of 4 cars hold 16 * 6 = 96 meetings.
    // At least 24 pairs never meet, at 5 points each, and 24 * 5 = 120 is reached only without
    // repeats.
    QCOMPARE(scoreOf(lines), 120);
    QCOMPARE(lines.value(1), QString::fromUtf8("Стартовые позиции по заездам:"));
    QCOMPARE(lines.last(), QString("16. 1"));

    // The improved grid is now the best table: a run without tries shows it again.
    ui_.ComboBox2->setCurrentText("0");
    click();
    QVERIFY(waitUntilIdle(*form_, ui_));
    QCOMPARE(boxLines(*ui_.Memo1), lines);
}

void RunCommandTest::improvingWithRestKeepsItAndRemembersTheChoice()
{
    ui_.ComboBox2->setCurrentText("20");
    click();
    QVERIFY(waitUntilIdle(*form_, ui_));
    duration_.rest = true;
    QVERIFY(trigger(ui_.N7));
    QVERIFY(waitUntilIdle(*form_, ui_));
    // What the question offered, not what was answered: rest was off before it was first chosen.
    QCOMPARE(duration_.restPresets, QList<bool>{false});
    // 16/4/16 reaches its bound with rest too, and the report shows the order.
    QVERIFY2(statusOf(*form_).endsWith(QString::fromUtf8(
                 "Лучшая возможная оценка достигнута. Подряд не ездит никто. Пары встречаются от 0 до 1 раза.")),
             qPrintable(statusOf(*form_)));
    QCOMPARE(scoreOf(boxLines(*ui_.Memo1)), 120);
    // Measures the stored grid itself, so that the claim in the status does not rest on its own
    // wording.
    QCOMPARE(measureHeatOrder(makeParams(16, 4, 16, 20), *tableOf(document_->meeting())).backToBack, 0);
    // Reads the settings file in the fixture's folder through a separate object, to see that the
    // choice was stored and not just kept by the form.
    QCOMPARE(QSettings(fixture_->dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat).value("improveRest"),
             QVariant(true));

    // Offered again next time, and turned off again.
    duration_.rest = false;
    QVERIFY(trigger(ui_.N7));
    QVERIFY(waitUntilIdle(*form_, ui_));
    // The second question offers true, the choice of the first time. Both entries stay in the list
    // because duration_ is reset only in init().
    QCOMPARE(duration_.restPresets, (QList<bool>{false, true}));
    QVERIFY(statusOf(*form_).contains(QString::fromUtf8("Подряд ")));
    QCOMPARE(QSettings(fixture_->dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat).value("improveRest").toBool(),
             false);
}

// Creates the QApplication the widgets need and runs the tests. The .moc include below is required
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(RunCommandTest)
#include "runcommand_test.moc"
