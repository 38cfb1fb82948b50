#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace tarvelon {

class CommandContext;
class CarsWindow;
class MeetingDocument;

// "Машины...": which car is slow or fast once the drivers' strength is taken
// out, in a window of its own that follows the meeting's results.
class CarsCommands : public QObject {
    Q_OBJECT
public:
    // Adds the command to `menu`.
    CarsCommands(CommandContext& context, QMenu& menu);
    ~CarsCommands() override;

    QAction* action() const { return action_; }
    // The window, made the first time the command runs; null before.
    CarsWindow* window() const { return window_; }

private:
    // At least one heat has a result and no job owns the meeting.
    bool available() const;
    void follow();
    void open();
    void refresh();

    CommandContext& context_;
    MeetingDocument& document_;
    QAction* const action_;
    CarsWindow* window_ = nullptr;
};

} // namespace tarvelon
