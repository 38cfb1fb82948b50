#include "gui/racedaycommands.h"

#include "engine/order.h"
#include "engine/search.h"
#include "gui/errordisplay.h"

#include <QAction>
#include <QMenu>

namespace tarvelon {

RaceDayCommands::RaceDayCommands(GridEngine& engine, Window window, QMenu& menu, QAction* before,
                                 RaceDayServices services)
    : QObject(window.widget),
      engine_(engine),
      window_(std::move(window)),
      services_(std::move(services)),
      orderHeats_(addCommand(menu, before, QStringLiteral("У&порядочить заезды"), "orderHeats"))
{
    connect(orderHeats_, &QAction::triggered, this, &RaceDayCommands::orderHeatsClick);
    // A run may start or end while the menu is closed; it is right when opened.
    connect(&menu, &QMenu::aboutToShow, this, &RaceDayCommands::refresh);
    refresh();
}

QAction* RaceDayCommands::addCommand(QMenu& menu, QAction* before, const QString& text, const char* name)
{
    auto* action = new QAction(text, &menu);
    action->setObjectName(QString::fromLatin1(name));
    menu.insertAction(before, action);
    return action;
}

bool RaceDayCommands::gridAvailable() const
{
    return engine_.lastRun().has_value() && !(window_.isRunning && window_.isRunning());
}

void RaceDayCommands::refresh()
{
    const bool available = gridAvailable();
    orderHeats_->setEnabled(available);
}

void RaceDayCommands::orderHeatsClick()
{
    guarded([this] {
        if (!gridAvailable())
            return;
        if (orderLastGrid(engine_) && window_.showReport)
            window_.showReport(*engine_.lastRun());
    });
}

} // namespace tarvelon
