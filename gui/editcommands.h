#pragma once

#include "engine/planning/grid.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace tarvelon {

class CommandContext;
class MeetingDocument;

// "Поменять гонщиков..." and "Отменить правку": edits of the heats not yet
// raced, made and taken back through the document; greyed while there is
// nothing to edit or take back, or a job owns the meeting.
class EditCommands : public QObject {
    Q_OBJECT
public:
    struct Window {
        // Shows the report of the meeting's grid under these counts.
        std::function<void(const GridParams&)> showReport;
        // Before the heats change: false when the user cancels (a report's raced heats are asked first).
        std::function<bool()> beforeChange;
        // Tells in the status bar what a command came to.
        std::function<void(const QString&)> showStatus;
    };

    EditCommands(CommandContext& context, QMenu& menu, Window window);

    void refresh();

private:
    void swapDrivers();
    void undoEdit();
    void showChanged(const QString& status);
    bool editable() const;

    CommandContext& context_;
    MeetingDocument& document_;
    Window window_;
    QAction* const swap_;
    QAction* const undo_;
};

} // namespace tarvelon
