#pragma once

#include "engine/grid.h"

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace tarvelon {

class GridEngine;

// What the race-day commands ask of the world; null: the system's own.
struct RaceDayServices {
};

// The menu commands that make the grid something a meeting is run from:
// the heat order, the participants' names, the CSV and the start chart. They
// act on the engine's last grid and are greyed while there is none or a run
// is under way.
class RaceDayCommands : public QObject {
    Q_OBJECT
public:
    struct Window {
        QWidget* widget = nullptr;
        // Shows the report of the engine's grid under these counts.
        std::function<void(const GridParams&)> showReport;
        std::function<bool()> isRunning;
    };

    // Puts the commands into `menu` before `before`.
    RaceDayCommands(GridEngine& engine, Window window, QMenu& menu, QAction* before, RaceDayServices services = {});

    // Greys or enables the commands for the engine's state as it is now.
    void refresh();

private slots:
    void orderHeatsClick();

private:
    QAction* addCommand(QMenu& menu, QAction* before, const QString& text, const char* name);
    bool gridAvailable() const;

    GridEngine& engine_;
    Window window_;
    RaceDayServices services_;
    QAction* const orderHeats_;
};

} // namespace tarvelon
