/*
 * Builds the main window and connects its inputs, menu and report box to command objects that do
 * the work for files, race day, runs, results, season and boards. Those objects reach the window
 * through callbacks made in the constructor: jobs_ gets enterRunning, showReport and backToIdle
 * for the course of a run, and files_ gets showOpened for a grid read from a file. The engine
 * holds the grid, while this window holds the text shown and, in reportParams_, the parameters
 * that text belongs to. The command objects depend on one another, so the order in which the
 * constructor makes them matters.
 */
#include "gui/Unit1.h"

#include "base/decimalseparator.h"
#include "base/numbertexts.h"
#include "base/reportfile.h"
#include "base/reportreading.h"
#include "base/uierror.h"
#include "engine/grid.h"
#include "engine/improve.h"
#include "engine/meeting.h"
#include "engine/report.h"
#include "engine/score.h"
#include "gui/Unit2.h"
#include "gui/Unit3.h"
#include "gui/durationquestion.h"
#include "gui/errordisplay.h"
#include "gui/givenormade.h"
#include "gui/jobcommands.h"
#include "gui/lineupdialog.h"
#include "gui/meetingquestions.h"
#include "gui/opendialog.h"
#include "gui/printdialog.h"
#include "gui/reportfiller.h"
#include "gui/savedialog.h"
#include "gui/searchrunner.h"
#include "gui/statustext.h"
#include "print/reportprinter.h"

#include <QAccessible>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cstdint>
#include <utility>
#include <variant>

namespace tarvelon {
namespace {

// Keeps the order heatCountsFor gives, which matters because refreshHeatsList selects the last
// entry.
QStringList offeredHeatCounts(std::int32_t peoples, std::int32_t cars)
{
    QStringList counts;
    for (const std::int32_t heats : heatCountsFor(peoples, cars))
        counts << QString::number(heats);
    return counts;
}

// An ampersand in the text marks the Alt key letter, which does nothing until setUpPanel gives the
// label a buddy.
QLabel* newLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// The look the window was drawn for: controls' fonts 11 pixels high.
QFont formFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(11);
    return font;
}

// A hint, not text: saving an empty box still writes an empty file.
const QString EmptyReportHint = QStringLiteral(
    "Здесь появится стартовая решетка.\n\n"
    "Задайте внизу окна число участников, машин, заездов и перебор (сколько случайных таблиц "
    "сравнить) и нажмите «Расставить» или Enter.");
} // namespace

// Members are initialized in the order the class declares them, whatever the order written here.
// Panel1 and N6 are used by later initializers, so they must be declared before the controls and
// menu items built on them. N20 and N21 are created outside the menu; setUpMenu gives them their
// places.
TForm1::TForm1(GridEngine& engine, Form1Services services, QWidget* parent)
    : QMainWindow(parent),
      Memo1(new QPlainTextEdit(this)),
      Panel1(new QWidget(this)),
      Label3(newLabel(QStringLiteral("&Участников"), Panel1)),
      Peoples(new QLineEdit(QStringLiteral("16"), Panel1)),
      Label4(newLabel(QStringLiteral("Ма&шин"), Panel1)),
      Cars(new QLineEdit(QStringLiteral("4"), Panel1)),
      Label1(newLabel(QStringLiteral("&Заездов"), Panel1)),
      ComboBox1(new QComboBox(Panel1)),
      Label5(newLabel(QStringLiteral("&Перебор"), Panel1)),
      ComboBox2(new QComboBox(Panel1)),
      Button1(new QPushButton(QStringLiteral("Расставить"), Panel1)),
      N6(menuBar()->addMenu(QStringLiteral("&Меню"))),
      N4(N6->addAction(QStringLiteral("&Сохранить результаты..."))),
      N8(N6->addAction(QStringLiteral("&Экспорт в PDF..."))),
      N9(N6->addAction(QStringLiteral("&Печать..."))),
      N7(N6->addAction(QStringLiteral("&Улучшить расстановку..."))),
      N2(N6->addSeparator()),
      N3(N6->addAction(QStringLiteral("&Выход..."))),
      N1(menuBar()->addAction(QStringLiteral("&О программе..."))),
      StatusText(new QLabel(statusBar())),
      stopKey_(new QShortcut(QKeySequence(Qt::Key_Escape), this)),
      N20(new QAction(QStringLiteral("&Открыть..."), this)),
      N21(new QAction(QStringLiteral("&Изменить состав..."), this)),
      engine_(engine),
      services_(std::move(services)),
      decimalSeparator_(new DecimalSeparator(systemDecimalSeparator, this)),
      reportFiller_(new ReportFiller(*Memo1))
{
    // Settles every dialog before the command objects are built: the services are copied into
    // FileServices and JobCommands below, so one put into services_ afterwards would not reach
    // them.
    services_.saveDialog = givenOrMade<QtSaveDialog>(services_.saveDialog, ownSaveDialog_);
    services_.pdfDialog = givenOrMade<QtSaveDialog>(services_.pdfDialog, ownPdfDialog_, QtSaveDialog::Kind::Pdf);
    services_.printDialog = givenOrMade<QtPrintDialog>(services_.printDialog, ownPrintDialog_);
    services_.durationQuestion = givenOrMade<QtDurationQuestion>(services_.durationQuestion, ownDurationQuestion_);
    services_.openDialog = givenOrMade<QtOpenDialog>(services_.openDialog, ownOpenDialog_);
    services_.lineupQuestion = givenOrMade<QtLineupQuestion>(services_.lineupQuestion, ownLineupQuestion_);
    services_.meetingDialog =
        givenOrMade<QtSaveDialog>(services_.meetingDialog, ownMeetingDialog_, QtSaveDialog::Kind::Meeting);
    services_.saveChangesQuestion =
        givenOrMade<QtSaveChangesQuestion>(services_.saveChangesQuestion, ownSaveChangesQuestion_);
    services_.racedHeatsQuestion =
        givenOrMade<QtRacedHeatsQuestion>(services_.racedHeatsQuestion, ownRacedHeatsQuestion_);

    setObjectName(QStringLiteral("Form1"));
    // Controls without a font of their own inherit this one; setUpMemo gives the report box a
    // larger one.
    setFont(formFont(font()));
    setUpMemo();
    setUpPanel();
    setUpMenu();
    setUpWindow();
    setUpStatusBar();

    // Connected after the initial texts are in place: filling them in is not
    // an edit, so the stored heat counts stay until the user types.
    connect(Peoples, &QLineEdit::textChanged, this, &TForm1::PeoplesChange);
    // Both boxes share a handler because the offered heat counts depend on participants and cars
    // together.
    connect(Cars, &QLineEdit::textChanged, this, &TForm1::PeoplesChange);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TForm1::Memo1Change);
    connect(N7, &QAction::triggered, this, &TForm1::improveClick);
    connect(N3, &QAction::triggered, this, &TForm1::N3Click);
    connect(N1, &QAction::triggered, this, &TForm1::N1Click);
    connect(N21, &QAction::triggered, this, &TForm1::replanClick);
    // The callbacks capture this and look members up when called, so showOpened may use raceDay_,
    // results_ and board_ although they are set further down. For the same reason isRunning, which
    // goes through jobs_, must not be called while FileCommands or RaceDayCommands is being
    // constructed.
    FileCommands::Window fileWindow;
    fileWindow.widget = this;
    fileWindow.reportLines = [this] { return reportLines(); };
    fileWindow.reportParams = [this] { return reportParams_; };
    fileWindow.showOpened = [this](const QString& fileName) { showOpened(fileName); };
    fileWindow.isRunning = [this] { return isRunning(); };
    // The return type is spelled out because a deduced one would drop the reference and return a
    // copy.
    fileWindow.boxes = [this]() -> MessageBoxes& { return boxes(); };
    FileServices fileServices;
    fileServices.saveDialog = services_.saveDialog;
    fileServices.pdfDialog = services_.pdfDialog;
    fileServices.meetingDialog = services_.meetingDialog;
    fileServices.printDialog = services_.printDialog;
    fileServices.openDialog = services_.openDialog;
    fileServices.saveChanges = services_.saveChangesQuestion;
    fileServices.racedHeats = services_.racedHeatsQuestion;
    fileServices.makeReportTarget = services_.makeReportTarget;
    fileServices.openSettings = services_.raceDay.openSettings;
    // Made before the others: JobCommands below is handed *files_ and *raceDay_, so both pointers
    // must be set by then.
    files_ = new FileCommands(engine_, fileWindow, *N6, {N20, N4, N8, N9}, fileServices);

    RaceDayCommands::Window raceDayWindow;
    raceDayWindow.widget = this;
    raceDayWindow.showReport = [this](const GridParams& params) { showReport(params); };
    raceDayWindow.isRunning = [this] { return isRunning(); };
    // Text that is no number counts as 0 here, whereas refreshHeatsList throws on it.
    raceDayWindow.peoples = [this] { return toInteger(Peoples->text()).value().value_or(0); };
    raceDayWindow.beforeChange = [this] { return files_->ensureRacedHeatsKnown(); };
    raceDayWindow.changed = [this] { files_->meetingChanged(); };
    raceDayWindow.showStatus = [this](const QString& text) { showStatus(text); };
    raceDay_ = new RaceDayCommands(engine_, raceDayWindow, *N6, N2, services_.raceDay);

    JobCommands::Window jobWindow;
    jobWindow.widget = this;
    // Passes the texts exactly as they stand in the boxes at the moment of the call; nothing is
    // parsed or checked here.
    jobWindow.inputs = [this] {
        return RunInputs{Peoples->text(), Cars->text(), ComboBox1->currentText(), ComboBox2->currentText(),
                         decimalSeparator()};
    };
    jobWindow.enterRunning = [this] { enterRunning(); };
    jobWindow.backToIdle = [this] { backToIdle(); };
    // Takes lines that are already made, unlike the race-day callback above, for which showReport
    // builds them from the engine's grid.
    jobWindow.showReport = [this](const GridParams& params, QStringList lines) { showReport(params, std::move(lines)); };
    jobWindow.showCounts = [this](const GridParams& params) { showCounts(params); };
    jobWindow.showStatus = [this](const QString& text) { showStatus(text); };
    jobWindow.refuse = [this](const QString& text) { refuse(text); };
    jobWindow.boxes = [this]() -> MessageBoxes& { return boxes(); };
    jobs_ = new JobCommands(engine_, jobWindow, {services_.durationQuestion, services_.lineupQuestion}, *files_,
                            *raceDay_);
    // The shortcut is switched on by enterRunning and off by backToIdle, so Esc asks for a stop
    // only in between.
    connect(stopKey_, &QShortcut::activated, jobs_, &JobCommands::requestStop);
    results_ = new ResultsCommands(engine_,
                                   {this, [this] { return isRunning(); },
                                    [this](const Meeting& meeting) { return files_->saveNow(meeting); },
                                    [this] { files_->meetingChanged(); }},
                                   *N6, N2, services_.results);
    new SeasonCommands(this, *N6, N2, services_.season);
    // Falls back to the race-day settings when the board was given none; this has to happen before
    // BoardCommands receives services_.board.
    if (!services_.board.openSettings)
        services_.board.openSettings = services_.raceDay.openSettings;
    board_ = new BoardCommands(engine_, {this, [this] { return isRunning(); }}, *N6, N2, services_.board);
}

// The body of a destructor runs before the members and child widgets are destroyed, so callbacks
// made while jobs_ is shutting down still find them alive.
TForm1::~TForm1()
{
    // A job still running reports to this window: it must end before the window does.
    delete jobs_;
}

// Passed straight on to the job commands; the window itself keeps no reference to the bar.
void TForm1::setProgressWindow(TForm3& progress)
{
    jobs_->setProgressWindow(progress);
}

bool TForm1::isRunning() const
{
    return jobs_->isRunning();
}

void TForm1::setUpMemo()
{
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Результат"));
    // With a fixed-pitch font, characters at the same position in successive lines stand under
    // each other.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(16);
    Memo1->setFont(fixed);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // This wrapping is visual and adds no characters to the document, so reportLines still returns
    // a wrapped line as one.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the box, as in any other input of the window.
    Memo1->setTabChangesFocus(true);
    Memo1->setPlaceholderText(EmptyReportHint);
}

void TForm1::setUpPanel()
{
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4->setObjectName(QStringLiteral("Label4"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label5->setObjectName(QStringLiteral("Label5"));

    Peoples->setObjectName(QStringLiteral("Peoples"));
    Peoples->setAccessibleName(QStringLiteral("Участников"));
    Peoples->setFixedWidth(46);
    // Makes the label's Alt key letter move the focus to this input; the other three pairs work
    // the same way.
    Label3->setBuddy(Peoples);

    Cars->setObjectName(QStringLiteral("Cars"));
    Cars->setAccessibleName(QStringLiteral("Машин"));
    Cars->setFixedWidth(39);
    Label4->setBuddy(Cars);

    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("Заездов"));
    // These counts stay until the participants or cars are edited. FormShow picks index 3, which
    // is "16" here.
    ComboBox1->addItems({QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("12"), QStringLiteral("16")});
    // Wide enough for "1000", the largest count the list can offer.
    ComboBox1->setMinimumContentsLength(4);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox1->setMinimumWidth(49);
    Label1->setBuddy(ComboBox1);

    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setAccessibleName(QStringLiteral("Перебор"));
    ComboBox2->setEditable(true);
    // Typing a count must neither add it to the list nor be completed into another one.
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->setCompleter(nullptr);
    ComboBox2->addItems({QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("100000"),
                         QStringLiteral("1000000"), QStringLiteral("10000000"), QStringLiteral("100000000"),
                         QStringLiteral("1000000000")});
    // In an editable box this sets the text but not the current index. Code that needs the choice
    // must therefore read currentText, as the inputs callback does.
    ComboBox2->setCurrentText(QStringLiteral("100000"));
    ComboBox2->setToolTip(QStringLiteral("Количество таблиц для выбора лучшей"));
    ComboBox2->setMinimumContentsLength(10);
    ComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox2->setMinimumWidth(92);
    Label5->setBuddy(ComboBox2);

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("Расставить"));
    Button1->setMinimumWidth(75);

    // The casts are needed because a braced list of different pointer types has no common type to
    // deduce.
    for (QWidget* control : {static_cast<QWidget*>(Peoples), static_cast<QWidget*>(Cars),
                             static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2),
                             static_cast<QWidget*>(Button1)})
        control->setMinimumHeight(21);

    // Left to right as drawn: each label close to its input, wider gaps between the pairs.
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    row->addWidget(Label3);
    row->addWidget(Peoples);
    row->addSpacing(9);
    row->addWidget(Label4);
    row->addWidget(Cars);
    row->addSpacing(17);
    row->addWidget(Label1);
    row->addWidget(ComboBox1);
    row->addSpacing(19);
    row->addWidget(Label5);
    row->addWidget(ComboBox2);
    row->addSpacing(1);
    row->addWidget(Button1);
    // Takes up the spare width, so the controls stay together at the left when the window is
    // widened.
    row->addStretch(1);
    Panel1->setMinimumHeight(29);
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* central = new QWidget(this);
    // Adding Memo1 and Panel1 to this layout makes them children of the central widget instead of
    // the window.
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stretch of 1 gives all spare height to the report, while the panel keeps its own through
    // its fixed vertical policy.
    column->addWidget(Memo1, 1);
    column->addWidget(Panel1);
    setCentralWidget(central);

    // Each call places the second widget right after the first, so the pairs must stay in this
    // chained order. The result is report, button, participants, cars, heats, tries.
    setTabOrder(Memo1, Button1);
    setTabOrder(Button1, Peoples);
    setTabOrder(Peoples, Cars);
    setTabOrder(Cars, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);

    // Enter in any input runs, as the default button of a dialog would; not
    // in the report box, where it starts a new line.
    for (QWidget* input : {static_cast<QWidget*>(Peoples), static_cast<QWidget*>(Cars),
                           static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2)})
        input->installEventFilter(this);
}

void TForm1::setUpMenu()
{
    N6->setObjectName(QStringLiteral("N6"));
    N4->setObjectName(QStringLiteral("N4"));
    N4->setShortcut(QKeySequence::Save);
    N8->setObjectName(QStringLiteral("N8"));
    N9->setObjectName(QStringLiteral("N9"));
    N9->setShortcut(QKeySequence::Print);
    N7->setObjectName(QStringLiteral("N7"));
    N7->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    // Decides from the engine whether N7 starts out enabled.
    updateImproveItem();
    N2->setObjectName(QStringLiteral("N2"));
    N3->setObjectName(QStringLiteral("N3"));
    N1->setObjectName(QStringLiteral("N1"));
    N20->setObjectName(QStringLiteral("N20"));
    N20->setShortcut(QKeySequence::Open);
    // Goes before N4, the first item added in the constructor, so that opening stands above
    // saving.
    N6->insertAction(N4, N20);
    N21->setObjectName(QStringLiteral("N21"));
    // Only a grid can be changed.
    N21->setEnabled(false);
    // Goes right before the separator N2, which at this point means just after N7.
    N6->insertAction(N2, N21);
}

void TForm1::setUpWindow()
{
    setWindowTitle(QStringLiteral("Tarvelon"));
    // The restored size, centred; the window itself opens maximized.
    resize(615, 639);
    // The size must be set first, since rect().center() is half of it. On a free area of 1920 by
    // 1040 at the origin the centres are (959, 519) and (307, 319), so the window moves to (652,
    // 200). Without a screen the position is left alone.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowState(Qt::WindowMaximized);
}

void TForm1::setUpStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    StatusText->setObjectName(QStringLiteral("StatusText"));
    // No fixed accessible name: a label without one is read out as its text,
    // the score included, and tells assistive technology when the text changes.
    StatusText->setAccessibleDescription(QStringLiteral("Состояние"));
    StatusText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long text never widens the window; a narrow window shows all of it as a tooltip.
    StatusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A normal widget, not a message: hovering the menu does not wipe it.
    statusBar()->addWidget(StatusText, 1);
    // Off until a run starts, because an enabled shortcut would take Esc away from the widget that
    // has the focus.
    stopKey_->setEnabled(false);
}

QChar TForm1::decimalSeparator() const
{
    return decimalSeparator_->value();
}

MessageBoxes& TForm1::boxes() const
{
    // Looked up when shown, so that boxes put in use later count too.
    return services_.messageBoxes ? *services_.messageBoxes : messageBoxes();
}

void TForm1::refuse(const QString& text) const
{
    boxes().show(QString::fromUtf8(RefusalTitle), text, MessageBoxes::Icon::None, MessageBoxes::Buttons::OkCancel);
}

QStringList TForm1::reportLines() const
{
    // A report still going into the box is read whole, never cut off.
    reportFiller_->finishNow();
    // Raw text keeps no-break spaces; blocks and soft breaks both end a line.
    QString text = Memo1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    // Splitting yields at least one element, even for empty text, so constLast is valid. For
    // example, "a\nb\n" splits into "a", "b" and "", and loses the last to give two lines. "a\n\n"
    // keeps one empty line after "a", and an empty box gives an empty list.
    QStringList lines = text.split(u'\n');
    // Text ending in a line break has no further, empty line; an empty box has no line.
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

void TForm1::Button1Click()
{
    guarded([this] { jobs_->startRun(); });
}

// Runs when the user types and also when showCounts sets the boxes. The work can throw on text
// that is no number, and Qt does not support exceptions leaving a slot, hence guarded.
void TForm1::PeoplesChange()
{
    guarded([this] { refreshHeatsList(); });
}

void TForm1::improveClick()
{
    guarded([this] { jobs_->startImprovement(); });
}

// Goes through close, so leaving by the menu meets the same checks in closeEvent as closing the
// window.
void TForm1::N3Click()
{
    guarded([this] { close(); });
}

// Does nothing while about_ is not set; otherwise exec blocks here until the about window is
// closed.
void TForm1::N1Click()
{
    guarded([this] {
        if (about_)
            about_->exec();
    });
}

// Runs on each show made by the program, so a heat count chosen earlier is replaced by the fourth
// entry again.
void TForm1::FormShow()
{
    guarded([this] {
        ComboBox1->setCurrentIndex(3);
        // The first thing typed is the participant count, and Enter there runs.
        Peoples->setFocus();
    });
}

// Called for changes made by the program as well as by typing, which is why showReport stores its
// parameters last.
void TForm1::Memo1Change()
{
    guarded([this] {
        // What is typed into an emptied box belongs to no run.
        if (Memo1->document()->isEmpty())
            reportParams_.reset();
    });
}

void TForm1::replanClick()
{
    guarded([this] { jobs_->startReplan(); });
}

// If setAside returns false the window stays open, but a job that was running has by then been
// stopped all the same.
void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing mid-run stops the worker first, so that nothing outlives the
    // window, and waits for nothing else: what the job came to is not shown.
    jobs_->stopForClose();
    if (!files_->setAside()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only when the program shows the window, not when the desktop restores it.
    if (!event->spontaneous())
        FormShow();
}

// Watches the four inputs that setUpPanel registered. Keypad Enter carries KeypadModifier, so that
// flag is masked out before checking that no modifier is held; Ctrl+Enter fails the check and goes
// on to the control. A plain Enter is swallowed even when it auto-repeats, so the control never
// sees it.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Holding the key down starts one run, not one after each.
            if (!key->isAutoRepeat())
                Button1Click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Selects the last count offered: with four counts that is index 3. With none, the index becomes
// -1 and nothing is selected.
void TForm1::refreshHeatsList()
{
    // Both read before the list changes: a text that is no number keeps the old list.
    const std::int32_t cars = toInteger(Cars->text()).valueOrThrow();
    const std::int32_t peoples = toInteger(Peoples->text()).valueOrThrow();
    const QStringList counts = offeredHeatCounts(peoples, cars);
    ComboBox1->clear();
    ComboBox1->addItems(counts);
    ComboBox1->setCurrentIndex(static_cast<int>(counts.size()) - 1);
}

// The lines come from the grid the engine holds now, so params must be the ones that grid was made
// with.
void TForm1::showReport(const GridParams& params)
{
    showReport(params, reportLinesOf(params, engine_.grid()));
}

// The parameters are stored after the fill: if filling empties the box on the way, Memo1Change
// resets reportParams_, and values stored earlier would be lost.
void TForm1::showReport(const GridParams& params, QStringList lines)
{
    reportFiller_->fill(std::move(lines));
    reportParams_ = params;
}

void TForm1::enterRunning()
{
    // Read before anything is disabled, because Qt takes the focus away from a widget that becomes
    // disabled.
    focusBeforeRun_ = focusWidget();
    Button1->setEnabled(false);
    Panel1->setEnabled(false);
    menuBar()->setEnabled(false);
    N7->setEnabled(false);
    // Read-only rather than disabled, so the report can still be scrolled and selected during a
    // run.
    Memo1->setReadOnly(true);
    stopKey_->setEnabled(true);
}

// Must be called once the engine holds the opened grid, because lastRun is dereferenced without a
// check. Counts, report and status are all taken from the engine, and the other commands are
// refreshed last so that they follow the new meeting.
void TForm1::showOpened(const QString& fileName)
{
    const GridParams params = *engine_.lastRun();
    showCounts(params);
    showReport(params);
    const Meeting meeting = engine_.meeting();
    RunSummary summary;
    summary.totals = meetingTotals(params, engine_.grid());
    summary.lowerBound = meetingLowerBound(meeting);
    showStatus(openedStatusText(fileName, meeting.racedHeats, summary));
    updateImproveItem();
    raceDay_->refresh();
    results_->refresh();
    board_->refresh();
}

// The heat count must be set last: changing either text fires PeoplesChange, which rebuilds the
// heats list and selects its last entry.
void TForm1::showCounts(const GridParams& params)
{
    Peoples->setText(QString::number(params.peoples));
    Cars->setText(QString::number(params.cars));
    const QString heats = QString::number(params.heats);
    // A grid may have a heat count the list does not offer, so it is inserted where the ascending
    // order is kept. With 4, 8, 12, 16 and a count of 10, the loop stops at index 2 and the list
    // becomes 4, 8, 10, 12, 16.
    if (ComboBox1->findText(heats) < 0) {
        int at = 0;
        while (at < ComboBox1->count() && ComboBox1->itemText(at).toInt() < params.heats)
            ++at;
        ComboBox1->insertItem(at, heats);
    }
    ComboBox1->setCurrentIndex(ComboBox1->findText(heats));
}

// Undoes enterRunning. The menu items are set from the engine's state rather than simply enabled,
// since there may still be no grid. The focus goes back last, because a disabled widget cannot
// take it.
void TForm1::backToIdle()
{
    stopKey_->setEnabled(false);
    Memo1->setReadOnly(false);
    menuBar()->setEnabled(true);
    Panel1->setEnabled(true);
    // Was disabled on its own as well as with its panel, so enabling the panel does not bring it
    // back.
    Button1->setEnabled(true);
    updateImproveItem();
    raceDay_->refresh();
    results_->refresh();
    board_->refresh();
    if (focusBeforeRun_)
        focusBeforeRun_->setFocus();
    focusBeforeRun_.clear();
}

void TForm1::showStatus(const QString& text)
{
    StatusText->setText(text);
    StatusText->setToolTip(text);
    // The text is the label's accessible name: screen readers are told it changed.
    QAccessibleEvent changed(StatusText, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

// Asks the engine each time instead of keeping a flag, so it has to be called wherever lastRun may
// have changed: after opening a file and at the end of a run.
void TForm1::updateImproveItem()
{
    N7->setEnabled(engine_.lastRun().has_value());
    N21->setEnabled(engine_.lastRun().has_value());
}

} // namespace tarvelon
