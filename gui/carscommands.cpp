/*
 * Runs the menu command that opens the cars window and keeps that window in step with the meeting.
 * Every change signal from the document goes through follow(), which sets the action's enabled
 * state and, for a visible window outside a job, has refresh() recalculate the figures.
 */
#include "gui/carscommands.h"

#include "engine/day/carperformance.h"
#include "gui/carswindow.h"
#include "gui/commandcontext.h"
#include "gui/errordisplay.h"
#include "gui/manualkeys.h"
#include "gui/meetingdocument.h"
#include "gui/usermanual.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace tarvelon {

CarsCommands::CarsCommands(CommandContext& context, QMenu& menu)
    : QObject(context.window()),
      context_(context),
      document_(context.document()),
      action_(menu.addAction(QStringLiteral("&Машины...")))
{
    action_->setObjectName(QStringLiteral("cars"));
    connect(action_, &QAction::triggered, this, [this] { guarded([this] { open(); }); });
    connect(&document_, &MeetingDocument::changed, this, [this] { follow(); });
    follow();
}

CarsCommands::~CarsCommands() = default;

bool CarsCommands::available() const
{
    if (!document_.hasMeeting() || context_.isBusy())
        return false;
    const auto& results = document_.meeting().results;
    return std::any_of(results.begin(), results.end(), [](const auto& result) { return result.has_value(); });
}

void CarsCommands::follow()
{
    action_->setEnabled(available());
    // While a job owns the meeting the window keeps what it showed.
    if (window_ && window_->isVisible() && !context_.isBusy())
        refresh();
}

void CarsCommands::refresh()
{
    const Meeting& meeting = document_.meeting();
    // Calculated once for both calls below, so the chart and the tables show the same figures.
    const CarPerformance performance = carPerformance(standingsInputOf(meeting));
    window_->showTables(carPerformanceTables(performance, meeting.names));
    window_->showChart(performance);
}

void CarsCommands::open()
{
    // The action's state dates from the last follow(), so the check is repeated before refresh()
    // reads the meeting.
    if (!available())
        return;
    if (!window_) {
        window_ = new CarsWindow(context_.window());
        context_.services().manual->bind(*window_, manualSection::Cars);
    }
    // follow() skips a hidden window, so its contents may be out of date when it is opened again.
    refresh();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace tarvelon
