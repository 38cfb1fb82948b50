/*
 * Adds three result commands to a menu and carries out what they and the results window ask for.
 * The window is given hooks that call back into this object, so reading the meeting and changing
 * it both pass through here. A stored, undone or cleared result is first made on a copy of the
 * meeting, and the copy is handed to the file commands to be saved; edited rules go to the
 * document directly. Each command first checks that a meeting is open and no job is running. The
 * document's changed signal leads to follow(), which updates the menu and the open window.
 */
#include "gui/resultscommands.h"

#include "base/changetime.h"
#include "base/uierror.h"
#include "engine/day/meeting.h"
#include "engine/day/resulthistory.h"
#include "gui/commandcontext.h"
#include "gui/errordisplay.h"
#include "gui/filecommands.h"
#include "gui/manualkeys.h"
#include "gui/meetingdocument.h"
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

// An empty list and no list are different answers: "" or " , " gives an empty list, while "10,x"
// gives nullopt. Callers must therefore test the optional, not the vector. "10, 6;3 1" gives 10,
// 6, 3, 1, since a run of separators counts as one.
std::optional<std::vector<int>> pointsListFromText(const QString& text)
{
    std::vector<int> points;
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // toInt() also fails for fractions and for numbers too big for an int, so those are
        // refused here along with the out-of-range ones.
        if (!ok || value < 0 || value > MaxPlacePoints)
            return std::nullopt;
        points.push_back(value);
    }
    // The loop sees one number at a time; the engine's own check judges the list as a whole. Its
    // drop count is 0 here because the dialog reads that from its spin box.
    if (rulesProblem({points, 0}))
        return std::nullopt;
    return points;
}

// The text reads back through pointsListFromText() as the same list. An empty list gives an empty
// text, so the dialog shows its placeholder.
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
    // The range is set before the value: a spin box stops at 99 by default and would cut a larger
    // drop count down to that.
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
    // Filled by the Ok handler just before it accepts, so it holds rules whenever exec() returns
    // Accepted.
    std::optional<StandingsRules> edited;
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Ok only runs this check and does not close the dialog itself: a refused text stays in its
    // field with the message below. Capturing locals by reference works because exec() returns
    // before they go out of scope.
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

// The menu items appear in the order the three action members are declared in the class, since
// members are initialised in that order.
ResultsCommands::ResultsCommands(CommandContext& context, QMenu& menu, FileCommands& files)
    : QObject(context.window()),
      context_(context),
      document_(context.document()),
      files_(files),
      services_(context.services().results),
      sheetPath_(defaultStandingsFileName()),
      results_(menu.addAction(QStringLiteral("&Результаты..."))),
      rules_(menu.addAction(QStringLiteral("Правила по&дсчета..."))),
      sheet_(menu.addAction(QStringLiteral("Ито&ги...")))
{
    sheet_->setObjectName(QStringLiteral("standingsSheet"));
    results_->setObjectName(QStringLiteral("results"));
    results_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    rules_->setObjectName(QStringLiteral("scoringRules"));
    // The commands report failure by throwing, and an exception must not escape into Qt's event
    // loop, so each slot runs inside guarded().
    connect(sheet_, &QAction::triggered, this, [this] { guarded([this] { showStandingsSheet(); }); });
    connect(results_, &QAction::triggered, this, [this] { guarded([this] { openResults(); }); });
    connect(rules_, &QAction::triggered, this, [this] { guarded([this] { editRules(); }); });
    connect(&document_, &MeetingDocument::changed, this,
            [this](MeetingDocument::Changes what) { follow(what.toInt()); });
    // No signal has arrived yet, so the first enabled state is set by hand; 0 stands for no change
    // flags.
    follow(0);
}

ResultsCommands::~ResultsCommands() = default;

// Checked again inside each command, because the window's hooks can call them without going
// through the greyed menu items.
bool ResultsCommands::available() const
{
    return document_.hasMeeting() && !context_.isBusy();
}

void ResultsCommands::follow(unsigned what)
{
    results_->setEnabled(available());
    rules_->setEnabled(available());
    sheet_->setEnabled(available());
    // While a job runs the window stays open and says why it stores nothing.
    if (!resultsWindow_ || context_.isBusy() || !resultsWindow_->isVisible())
        return;
    // A replaced meeting sends the window to its first open heat. Any other change refreshes the
    // lists around the heat shown and leaves the half-typed result in place.
    if (MeetingDocument::Changes::fromInt(what) & MeetingDocument::Change::Replaced)
        resultsWindow_->showNewMeeting();
    else
        resultsWindow_->refresh();
}

void ResultsCommands::showStandingsSheet()
{
    if (!available())
        return;
    const Meeting& meeting = document_.meeting();
    // Without a printer the sheet still goes to a PDF file, as the start chart does.
    if (!services_.sheetPrintDialog->hasPrinter()) {
        const std::optional<QString> chosen = services_.sheetPdfDialog->ask(context_.window(), sheetPath_);
        if (!chosen)
            return;
        // Remembered before the export, so the next request starts from this path even when the
        // writing fails.
        sheetPath_ = withDefaultExtension(*chosen, QStringLiteral("pdf"));
        if (auto failure = exportStandingsSheetPdf(sheetPath_, meeting, QDate::currentDate()))
            throw *failure;
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    useReportPage(printer);
    services_.sheetPrintDialog->exec(context_.window(), printer, [&](QPrinter& target) {
        if (auto failure = printStandingsSheet(target, meeting, QDate::currentDate()))
            throw *failure;
    });
}

void ResultsCommands::openResults()
{
    if (!available())
        return;
    // Built on first use and then kept: closing the window only hides it, so the pointer stays
    // good for the next opening.
    if (!resultsWindow_) {
        ResultsWindow::Hooks hooks;
        hooks.meeting = [this]() -> const Meeting& { return document_.meeting(); };
        hooks.store = [this](int heat, const HeatResult& result) { return store(heat, result); };
        hooks.editRules = [this] { editRules(); };
        hooks.undo = [this] { return undoResultChange(); };
        hooks.clearForRerun = [this](int heat) { return clearForRerun(heat); };
        hooks.busy = [this] { return context_.isBusy(); };
        resultsWindow_ = new ResultsWindow(std::move(hooks), *services_.question, context_.window());
        services_.manual->bind(*resultsWindow_, manualSection::Results);
    }
    // Runs on every opening, so choosing the command again also moves an already open window to
    // the first heat without a result.
    resultsWindow_->showFirstOpenHeat();
    resultsWindow_->show();
    resultsWindow_->raise();
    resultsWindow_->activateWindow();
}

// Returns false when nothing was stored, which leaves the window on its heat with the typing
// intact; a refusal by the engine is thrown instead.
bool ResultsCommands::store(int heat, const HeatResult& result)
{
    // A job on the worker owns the meeting until it ends.
    if (!available())
        return false;
    // The document takes the result only once the file holds it: a failed
    // write leaves both as they were. When another program had changed the
    // file, the document takes the meeting written, with its changes.
    Meeting next = document_.meeting();
    if (auto refused = recordResult(next, heat, result, changeTimeNow().toStdString()))
        throw uiErrorOf(*refused);
    return files_.saveNow(next);
}

// An undo and a clearing reach the document as a stored result does: once the file holds them.
bool ResultsCommands::undoResultChange()
{
    if (!available())
        return false;
    Meeting next = document_.meeting();
    if (auto refused = undoLastResultChange(next, changeTimeNow().toStdString()))
        throw uiErrorOf(*refused);
    return files_.saveNow(next);
}

bool ResultsCommands::clearForRerun(int heat)
{
    if (!available())
        return false;
    Meeting next = document_.meeting();
    // Success carries a value that is not needed here: the window reads the number of the re-run
    // from the last entry of the result history.
    const auto cleared = clearResultForRerun(next, heat, changeTimeNow().toStdString());
    if (const auto* refused = std::get_if<Failure>(&cleared))
        throw uiErrorOf(*refused);
    return files_.saveNow(next);
}

void ResultsCommands::editRules()
{
    if (!available())
        return;
    // A copy, because the dialog runs its own event loop and the rules are compared again after it
    // closes.
    const StandingsRules before = document_.meeting().rules;
    // The dialog belongs over the window the user is working in, as this is called from both the
    // menu and the results window.
    QWidget* parent = resultsWindow_ && resultsWindow_->isVisible() ? static_cast<QWidget*>(resultsWindow_)
                                                                    : context_.window();
    const std::optional<StandingsRules> edited = services_.rulesEditor->edit(parent, before);
    // Ok without a change leaves the document alone.
    if (!edited || *edited == before)
        return;
    document_.setRules(*edited);
}

} // namespace tarvelon
