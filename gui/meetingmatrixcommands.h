#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace tarvelon {

class CommandContext;
class MeetingDocument;
class MeetingMatrixWindow;

// "Кто с кем встречался...": the report's repeats and misses at a glance, in a window
// of its own that follows the meeting's heats.
class MeetingMatrixCommands : public QObject {
    Q_OBJECT
public:
    // Adds the command to `menu`.
    MeetingMatrixCommands(CommandContext& context, QMenu& menu);
    ~MeetingMatrixCommands() override;

    QAction* action() const { return action_; }
    // The window, made the first time the command runs; null before.
    MeetingMatrixWindow* window() const { return window_; }

private:
    // A meeting is open and no job owns it.
    bool available() const;
    void follow();
    void open();
    void refresh();

    CommandContext& context_;
    MeetingDocument& document_;
    QAction* const action_;
    MeetingMatrixWindow* window_ = nullptr;
};

} // namespace tarvelon
