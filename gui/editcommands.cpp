/*
 * Lets the user swap two drivers' seats in heats still to be run and take the last edit back. Both
 * commands go through the document, which may refuse; a refusal is thrown and shown by guarded.
 * The document's changed signal drives refresh, while showChanged passes the outcome to the
 * window.
 */
#include "gui/editcommands.h"

#include "base/changetime.h"
#include "engine/day/heatedits.h"
#include "gui/commandcontext.h"
#include "gui/errordisplay.h"
#include "gui/meetingdocument.h"
#include "gui/swapdialog.h"

#include <QAction>
#include <QMenu>

namespace tarvelon {
namespace {

QAction* addCommand(QMenu& menu, const QString& text, const char* name)
{
    QAction* action = menu.addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

EditCommands::EditCommands(CommandContext& context, QMenu& menu, Window window)
    : QObject(context.window()),
      context_(context),
      document_(context.document()),
      window_(std::move(window)),
      swap_(addCommand(menu, QStringLiteral("Помен&ять гонщиков..."), "swapDrivers")),
      undo_(addCommand(menu, QStringLiteral("Отменить прав&ку"), "undoEdit"))
{
    connect(swap_, &QAction::triggered, this, [this] { guarded([this] { swapDrivers(); }); });
    connect(undo_, &QAction::triggered, this, [this] { guarded([this] { undoEdit(); }); });
    connect(&document_, &MeetingDocument::changed, this, &EditCommands::refresh);
    refresh();
}

// At least one heat must still be ahead: with 12 heats and 12 raced, 12 < 12 is false and the swap
// is off.
bool EditCommands::editable() const
{
    const Meeting& meeting = document_.meeting();
    return document_.hasMeeting() && !context_.isBusy() && meeting.racedHeats < meeting.heatCount();
}

void EditCommands::refresh()
{
    swap_->setEnabled(editable());
    const bool undoable = document_.hasMeeting() && !context_.isBusy() && !undoLastEditProblem(document_.meeting());
    undo_->setEnabled(undoable);
    // back() on an empty list is undefined, so the description is read only when an edit can be
    // undone.
    undo_->setToolTip(undoable ? QString::fromStdString(document_.meeting().edits.back().description) : QString());
}

void EditCommands::swapDrivers()
{
    if (!editable())
        return;
    // Runs before the question because it may settle how many heats are raced, which decides what
    // can still be swapped.
    if (window_.beforeChange && !window_.beforeChange())
        return;
    const std::optional<SwapAnswer> answer =
        context_.services().swapQuestion->ask(context_.window(), document_.meeting());
    if (!answer)
        return;
    // Taken before the swap, since the description and cost compare against the meeting as it
    // still stands.
    const auto preview = previewSwap(document_.meeting(), answer->first, answer->second);
    const std::string at = changeTimeNow().toStdString();
    if (auto refused = document_.swapSeats(answer->first, answer->second, at))
        throw uiErrorOf(*refused);
    const SwapPreview& done = std::get<SwapPreview>(preview);
    showChanged(QStringLiteral("%1 Цена: %2")
                    .arg(QString::fromStdString(done.description), QString::fromStdString(editCostText(done.cost))));
}

void EditCommands::undoEdit()
{
    if (!document_.hasMeeting() || context_.isBusy())
        return;
    // Copied before the undo, after which the edit may no longer be there to name in the status.
    const QString description = document_.meeting().edits.empty()
                                    ? QString()
                                    : QString::fromStdString(document_.meeting().edits.back().description);
    if (auto refused = document_.undoLastEdit())
        throw uiErrorOf(*refused);
    showChanged(QStringLiteral("Отменено: %1").arg(description));
}

void EditCommands::showChanged(const QString& status)
{
    if (window_.showReport && document_.params())
        window_.showReport(*document_.params());
    if (window_.showStatus)
        window_.showStatus(status);
}

} // namespace tarvelon
