/*
 * Adds a menu command that opens a window of pair counts and keeps that window in step with the
 * document. Each changed() signal leads to follow(), which enables or disables the action and
 * redraws a visible window, and open() draws the window before showing it. Both go through
 * refresh(), which rebuilds the counts and names from the current meeting.
 */
#include "gui/meetingmatrixcommands.h"

#include "engine/day/participantname.h"
#include "engine/planning/pairmeetings.h"
#include "gui/commandcontext.h"
#include "gui/errordisplay.h"
#include "gui/meetingdocument.h"
#include "gui/meetingmatrixwindow.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace tarvelon {

MeetingMatrixCommands::MeetingMatrixCommands(CommandContext& context, QMenu& menu)
    : QObject(context.window()),
      context_(context),
      document_(context.document()),
      action_(menu.addAction(QStringLiteral("Кто с кем встреча&лся...")))
{
    action_->setObjectName(QStringLiteral("meetingMatrix"));
    connect(action_, &QAction::triggered, this, [this] { guarded([this] { open(); }); });
    connect(&document_, &MeetingDocument::changed, this, [this] { follow(); });
    // Sets the action's first state, which otherwise would wait for the next changed().
    follow();
}

MeetingMatrixCommands::~MeetingMatrixCommands() = default;

bool MeetingMatrixCommands::available() const
{
    return document_.hasMeeting() && !context_.isBusy();
}

void MeetingMatrixCommands::follow()
{
    action_->setEnabled(available());
    // While a job owns the meeting the window keeps what it showed.
    if (window_ && window_->isVisible() && available())
        refresh();
}

// Needs window_ to exist and a meeting to be open; both callers check this first.
void MeetingMatrixCommands::refresh()
{
    const Meeting& meeting = document_.meeting();
    const auto grid = std::make_unique<HeatTable>();
    fillGrid(meeting, *grid);
    QStringList names;
    for (int p = 1; p <= meeting.peoples; ++p)
        names << QString::fromStdString(participantDisplayName(meeting.names, p, NameForm::NumberName));
    window_->showMeetings(pairMeetings(paramsOf(meeting), *grid), names);
}

void MeetingMatrixCommands::open()
{
    if (!available())
        return;
    // Made once and owned by the main window. Closing it only hides it, so the pointer stays good
    // for the next open.
    if (!window_)
        window_ = new MeetingMatrixWindow(context_.window());
    // follow() passes over a hidden window, so what it holds may be out of date by now.
    refresh();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace tarvelon
