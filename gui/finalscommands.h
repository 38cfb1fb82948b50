#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace tarvelon {

class CommandContext;
class MeetingDocument;

// "Финалы...": the finals built from the heat standings once every heat has
// its result, rebuilt or deleted until one of them has a result. Their
// results are typed in the results window after the heats.
class FinalsCommands : public QObject {
    Q_OBJECT
public:
    // Adds the command to `menu`.
    FinalsCommands(CommandContext& context, QMenu& menu);

    QAction* action() const { return action_; }

private:
    bool available() const;
    void open();

    CommandContext& context_;
    MeetingDocument& document_;
    QAction* const action_;
};

} // namespace tarvelon
