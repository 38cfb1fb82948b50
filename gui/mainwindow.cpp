#include "gui/mainwindow.h"

#include "base/decimalseparator.h"
#include "base/numbertexts.h"
#include "base/reportfile.h"
#include "base/reportreading.h"
#include "base/uierror.h"
#include "engine/planning/grid.h"
#include "engine/planning/improve.h"
#include "engine/planning/planner.h"
#include "engine/day/meeting.h"
#include "engine/planning/report.h"
#include "engine/planning/score.h"
#include "gui/aboutwindow.h"
#include "gui/carscommands.h"
#include "gui/meetingmatrixcommands.h"
#include "gui/progresswindow.h"
#include "gui/errordisplay.h"
#include "gui/editcommands.h"
#include "gui/filecommands.h"
#include "gui/finalscommands.h"
#include "gui/heatcaller.h"
#include "gui/jobcommands.h"
#include "gui/manualkeys.h"
#include "gui/meetingdocument.h"
#include "gui/racedaycommands.h"
#include "gui/resultscommands.h"
#include "gui/seasoncommands.h"
#include "gui/reportfiller.h"
#include "gui/searchrunner.h"
#include "gui/statustext.h"
#include "print/reportprinter.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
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

QStringList offeredHeatCounts(std::int32_t peoples, std::int32_t cars)
{
    QStringList counts;
    for (const std::int32_t heats : heatCountsFor(peoples, cars))
        counts << QString::number(heats);
    return counts;
}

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

MainWindow::MainWindow(CommandContext& context, QWidget* parent)
    : QMainWindow(parent),
      reportBox_(new QPlainTextEdit(this)),
      inputPanel_(new QWidget(this)),
      participantsLabel_(newLabel(QStringLiteral("&Участников"), inputPanel_)),
      participantsEdit_(new QLineEdit(QStringLiteral("16"), inputPanel_)),
      carsLabel_(newLabel(QStringLiteral("Ма&шин"), inputPanel_)),
      carsEdit_(new QLineEdit(QStringLiteral("4"), inputPanel_)),
      heatsLabel_(newLabel(QStringLiteral("&Заездов"), inputPanel_)),
      heatsList_(new QComboBox(inputPanel_)),
      triesLabel_(newLabel(QStringLiteral("&Перебор"), inputPanel_)),
      triesList_(new QComboBox(inputPanel_)),
      runButton_(new QPushButton(QStringLiteral("Расставить"), inputPanel_)),
      menu_(menuBar()->addMenu(QStringLiteral("&Меню"))),
      aboutAction_(menuBar()->addAction(QStringLiteral("&О программе..."))),
      statusText_(new QLabel(statusBar())),
      stopKey_(new QShortcut(QKeySequence(Qt::Key_Escape), this)),
      context_(context),
      decimalSeparator_(new DecimalSeparator(systemDecimalSeparator, this)),
      reportFiller_(new ReportFiller(*reportBox_))
{
    // Every command's dialogs and boxes stand on this window.
    context_.setWindow(this);
    setObjectName(QStringLiteral("Form1"));
    setFont(formFont(font()));
    setUpMemo();
    setUpPanel();
    setUpWindow();
    setUpStatusBar();
    context_.services().manual->bind(*this, manualSection::Grid);

    // Connected after the initial texts are in place: filling them in is not
    // an edit, so the stored heat counts stay until the user types.
    connect(participantsEdit_, &QLineEdit::textChanged, this, &MainWindow::participantsChanged);
    connect(carsEdit_, &QLineEdit::textChanged, this, &MainWindow::participantsChanged);
    connect(runButton_, &QPushButton::clicked, this, &MainWindow::runClick);
    connect(reportBox_, &QPlainTextEdit::textChanged, this, &MainWindow::reportEdited);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::aboutClick);

    // Each command adds its own items to the menu, in the menu's order.
    FileCommands::Window fileWindow;
    fileWindow.reportLines = [this] { return reportLines(); };
    fileWindow.reportParams = [this] { return reportParams_; };
    fileWindow.showOpened = [this](const QString& fileName) { showOpened(fileName); };
    fileWindow.showStatus = [this](const QString& text) { showStatus(text); };
    files_ = new FileCommands(context_, *menu_, fileWindow);

    JobCommands::Window jobWindow;
    jobWindow.inputs = [this] {
        return RunInputs{participantsEdit_->text(), carsEdit_->text(), heatsList_->currentText(), triesList_->currentText(),
                         decimalSeparator()};
    };
    jobWindow.enterRunning = [this] { enterRunning(); };
    jobWindow.backToIdle = [this] { backToIdle(); };
    jobWindow.showReport = [this](const GridParams& params, QStringList lines) { showReport(params, std::move(lines)); };
    jobWindow.showCounts = [this](const GridParams& params) { showCounts(params); };
    jobWindow.showStatus = [this](const QString& text) { showStatus(text); };
    jobWindow.refuse = [this](const QString& text) { refuse(text); };
    jobs_ = new JobCommands(context_, *menu_, jobWindow, *files_);
    connect(stopKey_, &QShortcut::activated, jobs_, &JobCommands::requestStop);

    RaceDayCommands::Window raceDayWindow;
    raceDayWindow.showReport = [this](const GridParams& params) { showReport(params); };
    raceDayWindow.peoples = [this] { return valueOf(toInteger(participantsEdit_->text())).value_or(0); };
    raceDayWindow.beforeChange = [this] { return files_->ensureRacedHeatsKnown(); };
    raceDayWindow.showStatus = [this](const QString& text) { showStatus(text); };
    new RaceDayCommands(context_, *menu_, raceDayWindow);
    EditCommands::Window editWindow;
    editWindow.showReport = raceDayWindow.showReport;
    editWindow.beforeChange = raceDayWindow.beforeChange;
    editWindow.showStatus = raceDayWindow.showStatus;
    new EditCommands(context_, *menu_, editWindow);
    new ResultsCommands(context_, *menu_, *files_);
    new FinalsCommands(context_, *menu_);
    new SeasonCommands(context_, *menu_);
    new CarsCommands(context_, *menu_);
    new MeetingMatrixCommands(context_, *menu_);
    board_ = new BoardCommands(context_, *menu_);
    auto* heatCalls = new HeatCaller(*menu_->findChild<QMenu*>(QStringLiteral("boardMenu")),
                                     {[&context = context_] { return context.settings(); },
                                      context_.services().heatVoice});
    connect(board_, &BoardCommands::shown, heatCalls, &HeatCaller::boardShown);
    setUpMenu();
}

MainWindow::~MainWindow()
{
    // A job still running reports to this window: it must end before the window does.
    delete jobs_;
}

void MainWindow::setProgressWindow(ProgressWindow& progress)
{
    jobs_->setProgressWindow(progress);
}

bool MainWindow::isRunning() const
{
    return context_.isBusy();
}

MeetingDocument& MainWindow::document() const
{
    return context_.document();
}

void MainWindow::setUpMemo()
{
    reportBox_->setObjectName(QStringLiteral("Memo1"));
    reportBox_->setAccessibleName(QStringLiteral("Результат"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(16);
    reportBox_->setFont(fixed);
    reportBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reportBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the box, as in any other input of the window.
    reportBox_->setTabChangesFocus(true);
    reportBox_->setPlaceholderText(EmptyReportHint);
}

void MainWindow::setUpPanel()
{
    inputPanel_->setObjectName(QStringLiteral("Panel1"));
    participantsLabel_->setObjectName(QStringLiteral("Label3"));
    carsLabel_->setObjectName(QStringLiteral("Label4"));
    heatsLabel_->setObjectName(QStringLiteral("Label1"));
    triesLabel_->setObjectName(QStringLiteral("Label5"));

    participantsEdit_->setObjectName(QStringLiteral("Peoples"));
    participantsEdit_->setAccessibleName(QStringLiteral("Участников"));
    participantsEdit_->setFixedWidth(46);
    participantsLabel_->setBuddy(participantsEdit_);

    carsEdit_->setObjectName(QStringLiteral("Cars"));
    carsEdit_->setAccessibleName(QStringLiteral("Машин"));
    carsEdit_->setFixedWidth(39);
    carsLabel_->setBuddy(carsEdit_);

    heatsList_->setObjectName(QStringLiteral("ComboBox1"));
    heatsList_->setAccessibleName(QStringLiteral("Заездов"));
    heatsList_->addItems({QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("12"), QStringLiteral("16")});
    // Wide enough for "1000", the largest count the list can offer.
    heatsList_->setMinimumContentsLength(4);
    heatsList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    heatsList_->setMinimumWidth(49);
    heatsLabel_->setBuddy(heatsList_);

    triesList_->setObjectName(QStringLiteral("ComboBox2"));
    triesList_->setAccessibleName(QStringLiteral("Перебор"));
    triesList_->setEditable(true);
    // Typing a count must neither add it to the list nor be completed into another one.
    triesList_->setInsertPolicy(QComboBox::NoInsert);
    triesList_->setCompleter(nullptr);
    triesList_->addItems({QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("100000"),
                         QStringLiteral("1000000"), QStringLiteral("10000000"), QStringLiteral("100000000"),
                         QStringLiteral("1000000000")});
    triesList_->setCurrentText(QStringLiteral("100000"));
    triesList_->setToolTip(QStringLiteral("Количество таблиц для выбора лучшей"));
    triesList_->setMinimumContentsLength(10);
    triesList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    triesList_->setMinimumWidth(92);
    triesLabel_->setBuddy(triesList_);

    runButton_->setObjectName(QStringLiteral("Button1"));
    runButton_->setAccessibleName(QStringLiteral("Расставить"));
    runButton_->setMinimumWidth(75);

    for (QWidget* control : {static_cast<QWidget*>(participantsEdit_), static_cast<QWidget*>(carsEdit_),
                             static_cast<QWidget*>(heatsList_), static_cast<QWidget*>(triesList_),
                             static_cast<QWidget*>(runButton_)})
        control->setMinimumHeight(21);

    // Left to right as drawn: each label close to its input, wider gaps between the pairs.
    auto* row = new QHBoxLayout(inputPanel_);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    row->addWidget(participantsLabel_);
    row->addWidget(participantsEdit_);
    row->addSpacing(9);
    row->addWidget(carsLabel_);
    row->addWidget(carsEdit_);
    row->addSpacing(17);
    row->addWidget(heatsLabel_);
    row->addWidget(heatsList_);
    row->addSpacing(19);
    row->addWidget(triesLabel_);
    row->addWidget(triesList_);
    row->addSpacing(1);
    row->addWidget(runButton_);
    row->addStretch(1);
    inputPanel_->setMinimumHeight(29);
    inputPanel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(reportBox_, 1);
    column->addWidget(inputPanel_);
    setCentralWidget(central);

    setTabOrder(reportBox_, runButton_);
    setTabOrder(runButton_, participantsEdit_);
    setTabOrder(participantsEdit_, carsEdit_);
    setTabOrder(carsEdit_, heatsList_);
    setTabOrder(heatsList_, triesList_);

    // Enter in any input runs, as the default button of a dialog would; not
    // in the report box, where it starts a new line.
    for (QWidget* input : {static_cast<QWidget*>(participantsEdit_), static_cast<QWidget*>(carsEdit_),
                           static_cast<QWidget*>(heatsList_), static_cast<QWidget*>(triesList_)})
        input->installEventFilter(this);
}

void MainWindow::setUpMenu()
{
    menu_->setObjectName(QStringLiteral("N6"));
    menuSeparator_ = menu_->addSeparator();
    menuSeparator_->setObjectName(QStringLiteral("N2"));
    exitAction_ = menu_->addAction(QStringLiteral("&Выход..."));
    exitAction_->setObjectName(QStringLiteral("N3"));
    connect(exitAction_, &QAction::triggered, this, &MainWindow::exitClick);
    aboutAction_->setObjectName(QStringLiteral("N1"));
}

void MainWindow::setUpWindow()
{
    setWindowTitle(QStringLiteral("Tarvelon"));
    // The restored size, centred; the window itself opens maximized.
    resize(615, 639);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowState(Qt::WindowMaximized);
}

void MainWindow::setUpStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusText_->setObjectName(QStringLiteral("StatusText"));
    // No fixed accessible name: a label without one is read out as its text,
    // the score included, and tells assistive technology when the text changes.
    statusText_->setAccessibleDescription(QStringLiteral("Состояние"));
    statusText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long text never widens the window; a narrow window shows all of it as a tooltip.
    statusText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A normal widget, not a message: hovering the menu does not wipe it.
    statusBar()->addWidget(statusText_, 1);
    stopKey_->setEnabled(false);
}

QChar MainWindow::decimalSeparator() const
{
    return decimalSeparator_->value();
}

MessageBoxes& MainWindow::boxes() const
{
    return context_.boxes();
}

void MainWindow::refuse(const QString& text) const
{
    showUiError(UiError(text, UiError::Kind::Refused), boxes());
}

QStringList MainWindow::reportLines() const
{
    // A report still going into the box is read whole, never cut off.
    reportFiller_->finishNow();
    // Raw text keeps no-break spaces; blocks and soft breaks both end a line.
    QString text = reportBox_->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    QStringList lines = text.split(u'\n');
    // Text ending in a line break has no further, empty line; an empty box has no line.
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

void MainWindow::runClick()
{
    guarded([this] { jobs_->startRun(); });
}

void MainWindow::participantsChanged()
{
    guarded([this] { refreshHeatsList(); });
}

void MainWindow::exitClick()
{
    guarded([this] { close(); });
}

void MainWindow::aboutClick()
{
    guarded([this] {
        if (about_)
            about_->exec();
    });
}

void MainWindow::firstShow()
{
    guarded([this] {
        heatsList_->setCurrentIndex(3);
        // The first thing typed is the participant count, and Enter there runs.
        participantsEdit_->setFocus();
    });
}

void MainWindow::reportEdited()
{
    guarded([this] {
        // What is typed into an emptied box belongs to no run.
        if (reportBox_->document()->isEmpty())
            reportParams_.reset();
    });
}

void MainWindow::closeEvent(QCloseEvent* event)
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

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only when the program shows the window, not when the desktop restores it.
    if (!event->spontaneous())
        firstShow();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == heatsList_ && event->type() == QEvent::FocusIn)
        typedHeats_.clear();
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == heatsList_ && typeIntoHeats(*key))
            return true;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Holding the key down starts one run, not one after each.
            if (!key->isAutoRepeat())
                runClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::typeIntoHeats(const QKeyEvent& key)
{
    // The list's own search would take Ctrl+A's text as the first letter of
    // the count and then match nothing: "24" typed after it left 48 chosen.
    if (key.matches(QKeySequence::SelectAll)) {
        typedHeats_.clear();
        return true;
    }
    const QString text = key.text();
    if (text.size() != 1 || !text[0].isDigit() || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (!typedHeatsClock_.isValid() || typedHeatsClock_.elapsed() > QApplication::keyboardInputInterval())
        typedHeats_.clear();
    typedHeatsClock_.start();
    typedHeats_ += text;
    // The count typed so far, or the first one it begins; nothing offered keeps the choice.
    int at = heatsList_->findText(typedHeats_);
    if (at < 0)
        at = heatsList_->findText(typedHeats_, Qt::MatchStartsWith);
    if (at >= 0)
        heatsList_->setCurrentIndex(at);
    return true;
}

void MainWindow::refreshHeatsList()
{
    // Both read before the list changes: a text that is no number keeps the old list.
    const std::int32_t cars = valueOrThrow(toInteger(carsEdit_->text()));
    const std::int32_t peoples = valueOrThrow(toInteger(participantsEdit_->text()));
    const QStringList counts = offeredHeatCounts(peoples, cars);
    heatsList_->clear();
    heatsList_->addItems(counts);
    heatsList_->setCurrentIndex(static_cast<int>(counts.size()) - 1);
}

void MainWindow::showReport(const GridParams& params)
{
    showReport(params, reportLinesOf(params, *tableOf(context_.document().meeting())));
}

void MainWindow::showReport(const GridParams& params, QStringList lines)
{
    reportFiller_->fill(std::move(lines));
    reportParams_ = params;
}

void MainWindow::enterRunning()
{
    focusBeforeRun_ = focusWidget();
    runButton_->setEnabled(false);
    inputPanel_->setEnabled(false);
    menuBar()->setEnabled(false);
    reportBox_->setReadOnly(true);
    stopKey_->setEnabled(true);
}

void MainWindow::showOpened(const QString& fileName)
{
    const MeetingDocument& document = context_.document();
    const GridParams params = *document.params();
    showCounts(params);
    showReport(params);
    const Meeting& meeting = document.meeting();
    RunSummary summary;
    summary.totals = meetingTotals(params, *tableOf(meeting));
    summary.lowerBound = meetingLowerBound(meeting);
    showStatus(openedStatusText(fileName, meeting.racedHeats, summary));
}

void MainWindow::showCounts(const GridParams& params)
{
    participantsEdit_->setText(QString::number(params.peoples));
    carsEdit_->setText(QString::number(params.cars));
    const QString heats = QString::number(params.heats);
    if (heatsList_->findText(heats) < 0) {
        int at = 0;
        while (at < heatsList_->count() && heatsList_->itemText(at).toInt() < params.heats)
            ++at;
        heatsList_->insertItem(at, heats);
    }
    heatsList_->setCurrentIndex(heatsList_->findText(heats));
}

void MainWindow::backToIdle()
{
    stopKey_->setEnabled(false);
    reportBox_->setReadOnly(false);
    menuBar()->setEnabled(true);
    inputPanel_->setEnabled(true);
    runButton_->setEnabled(true);
    if (focusBeforeRun_)
        focusBeforeRun_->setFocus();
    focusBeforeRun_.clear();
}

void MainWindow::showStatus(const QString& text)
{
    statusText_->setText(text);
    statusText_->setToolTip(text);
    // The text is the label's accessible name: screen readers are told it changed.
    QAccessibleEvent changed(statusText_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

} // namespace tarvelon
