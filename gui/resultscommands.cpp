#include "gui/resultscommands.h"

#include "base/uierror.h"
#include "engine/day/meeting.h"
#include "engine/planning/search.h"
#include "gui/errordisplay.h"
#include "gui/givenormade.h"
#include "gui/manualkeys.h"
#include "gui/printdialog.h"
#include "gui/resultswindow.h"
#include "gui/savedialog.h"
#include "print/reportprinter.h"
#include "print/standingssheet.h"

#include <QAction>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarvelon {

std::optional<std::vector<int>> pointsListFromText(const QString& text)
{
    std::vector<int> points;
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > MaxPlacePoints)
            return std::nullopt;
        points.push_back(value);
    }
    if (rulesProblem({points, 0}))
        return std::nullopt;
    return points;
}

QString pointsListText(const std::vector<int>& points)
{
    QStringList parts;
    for (int p : points)
        parts << QString::number(p);
    return parts.join(u',');
}

std::optional<StandingsRules> QtRulesEditor::edit(QWidget* parent, const StandingsRules& rules)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Правила подсчета"));
    auto* points = new QLineEdit(pointsListText(rules.pointsList), &dialog);
    points->setObjectName(QStringLiteral("PointsList"));
    points->setAccessibleName(QStringLiteral("Очки по местам"));
    points->setPlaceholderText(QStringLiteral("число машин + 1 − место"));
    auto* drop = new QSpinBox(&dialog);
    drop->setObjectName(QStringLiteral("Drop"));
    drop->setAccessibleName(QStringLiteral("Худших результатов не в зачете"));
    drop->setRange(0, 1000);
    drop->setValue(rules.drop);
    auto* refusal = new QLabel(&dialog);
    refusal->setStyleSheet(QStringLiteral("color: #c00000;"));
    refusal->hide();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Очки по местам:"), points);
    form->addRow(QString(), new QLabel(QStringLiteral("Например «10,6,3,1»: места дальше списка — 0 очков. "
                                                      "Пусто: число машин + 1 − место."),
                                       &dialog));
    form->addRow(QStringLiteral("&Худших результатов не в зачете:"), drop);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(refusal);
    layout->addWidget(buttons);
    std::optional<StandingsRules> edited;
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const std::optional<std::vector<int>> list = pointsListFromText(points->text());
        if (!list) {
            refusal->setText(QStringLiteral("Очки вводятся целыми числами от 0 до %1 через запятую, не больше "
                                            "%2 мест, например «10,6,3,1».")
                                 .arg(MaxPlacePoints)
                                 .arg(MaxPointsPlaces));
            refusal->show();
            points->setFocus();
            return;
        }
        edited = StandingsRules{*list, drop->value()};
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edited;
}

ResultsCommands::ResultsCommands(GridEngine& engine, Window window, QMenu& menu, QAction* before,
                                 ResultsServices services)
    : QObject(window.widget),
      engine_(engine),
      window_(std::move(window)),
      services_(services),
      results_(new QAction(QStringLiteral("&Результаты..."), &menu)),
      rules_(new QAction(QStringLiteral("Правила по&дсчета..."), &menu)),
      sheet_(new QAction(QStringLiteral("Ито&ги..."), &menu))
{
    services_.sheetPrintDialog = givenOrMade<QtPrintDialog>(services_.sheetPrintDialog, ownSheetPrintDialog_);
    services_.sheetPdfDialog =
        givenOrMade<QtSaveDialog>(services_.sheetPdfDialog, ownSheetPdfDialog_, QtSaveDialog::Kind::Pdf);
    sheetPath_ = defaultStandingsFileName();
    sheet_->setObjectName(QStringLiteral("standingsSheet"));
    services_.question = givenOrMade<QtResultQuestion>(services_.question, ownQuestion_);
    services_.manual = givenOrMade<ManualKeys>(services_.manual, ownManual_);
    services_.rulesEditor = givenOrMade<QtRulesEditor>(services_.rulesEditor, ownRulesEditor_);
    results_->setObjectName(QStringLiteral("results"));
    results_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    rules_->setObjectName(QStringLiteral("scoringRules"));
    menu.insertAction(before, results_);
    menu.insertAction(before, rules_);
    menu.insertAction(before, sheet_);
    connect(sheet_, &QAction::triggered, this, [this] { guarded([this] { showStandingsSheet(); }); });
    connect(results_, &QAction::triggered, this, [this] { guarded([this] { openResults(); }); });
    connect(rules_, &QAction::triggered, this, [this] { guarded([this] { editRules(); }); });
    // A run may start or end while the menu is closed; it is right when opened.
    connect(&menu, &QMenu::aboutToShow, this, &ResultsCommands::refresh);
    refresh();
}

ResultsCommands::~ResultsCommands() = default;

bool ResultsCommands::available() const
{
    return engine_.lastRun().has_value() && !(window_.isRunning && window_.isRunning());
}

void ResultsCommands::refresh()
{
    results_->setEnabled(available());
    rules_->setEnabled(available());
    sheet_->setEnabled(available());
    if (resultsWindow_) {
        const bool idle = !(window_.isRunning && window_.isRunning());
        resultsWindow_->setEnabled(idle);
        // A job just ended or a file was opened: the window shows the meeting as it is now.
        if (idle && resultsWindow_->isVisible())
            resultsWindow_->refresh();
    }
}

void ResultsCommands::meetingReplaced()
{
    refresh();
    if (resultsWindow_ && resultsWindow_->isVisible())
        resultsWindow_->showNewMeeting();
}

void ResultsCommands::showStandingsSheet()
{
    if (!available())
        return;
    const Meeting meeting = engine_.meeting();
    // Without a printer the sheet still goes to a PDF file, as the start chart does.
    if (!services_.sheetPrintDialog->hasPrinter()) {
        const std::optional<QString> chosen = services_.sheetPdfDialog->ask(window_.widget, sheetPath_);
        if (!chosen)
            return;
        sheetPath_ = withDefaultExtension(*chosen, QStringLiteral("pdf"));
        if (auto failure = exportStandingsSheetPdf(sheetPath_, meeting, QDate::currentDate()))
            throw *failure;
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    useReportPage(printer);
    services_.sheetPrintDialog->exec(window_.widget, printer, [&](QPrinter& target) {
        if (auto failure = printStandingsSheet(target, meeting, QDate::currentDate()))
            throw *failure;
    });
}

void ResultsCommands::openResults()
{
    if (!available())
        return;
    if (!resultsWindow_) {
        ResultsWindow::Hooks hooks;
        hooks.meeting = [this] { return engine_.meeting(); };
        hooks.store = [this](int heat, const HeatResult& result) { return store(heat, result); };
        hooks.editRules = [this] { editRules(); };
        hooks.busy = [this] { return window_.isRunning && window_.isRunning(); };
        resultsWindow_ = new ResultsWindow(std::move(hooks), *services_.question, window_.widget);
        services_.manual->bind(*resultsWindow_, manualSection::Results);
    }
    resultsWindow_->showFirstOpenHeat();
    resultsWindow_->show();
    resultsWindow_->raise();
    resultsWindow_->activateWindow();
}

bool ResultsCommands::store(int heat, const HeatResult& result)
{
    // A job on the worker owns the engine until it ends.
    if (!available())
        return false;
    // The engine takes the result only once the file holds it: a failed
    // write leaves both as they were.
    const Meeting before = engine_.meeting();
    Meeting next = before;
    if (auto refused = storeResult(next, heat, result))
        throw uiErrorOf(*refused);
    if (!window_.saveNow(next))
        return false;
    // Another program had changed the file: the engine holds the meeting
    // written, with its changes and this result as the user chose.
    if (!(engine_.meeting() == before))
        return true;
    if (auto refused = engine_.storeResult(heat, result))
        throw uiErrorOf(*refused);
    return true;
}

void ResultsCommands::editRules()
{
    if (!available())
        return;
    const StandingsRules before = engine_.meeting().rules;
    QWidget* parent = resultsWindow_ && resultsWindow_->isVisible() ? static_cast<QWidget*>(resultsWindow_)
                                                                    : window_.widget;
    const std::optional<StandingsRules> edited = services_.rulesEditor->edit(parent, before);
    if (!edited || *edited == before)
        return;
    engine_.setRules(*edited);
    if (window_.changed)
        window_.changed();
    if (resultsWindow_)
        resultsWindow_->refresh();
}

} // namespace tarvelon
