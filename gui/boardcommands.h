#pragma once

#include "board/networkaddresses.h"
#include "engine/day/meeting.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QMenu;
class QVBoxLayout;
class QWidget;

namespace tarvelon {

class BoardServer;
class CommandContext;
class ManualKeys;
class MeetingDocument;
class BoardWindow;

// What the board commands ask of the world.
struct BoardServices {
    // Tests serve on a free port instead of the remembered one.
    bool anyFreePort = false;
    // F1 in the board's windows.
    ManualKeys* manual = nullptr;
    // The addresses offered to phones: tests give their own instead of the machine's.
    std::function<std::vector<NetworkAddress>()> addresses = machineAddresses;
};

// "Табло": the TV window, "Следующий заезд" for meetings that enter results
// later, and the same board in a browser on the local network. The board
// follows the document and never changes the meeting; where "now racing"
// stands beyond the raced heats is the board's own, and the document hears
// of it: those heats count as run when the meeting would be replaced.
class BoardCommands : public QObject {
    Q_OBJECT
public:
    // Adds the "Табло" menu to `menu`.
    BoardCommands(CommandContext& context, QMenu& menu);
    ~BoardCommands() override;

    BoardWindow* boardWindow() const { return board_; }
    BoardServer& server() const { return *server_; }
    QDialog* addressDialog() const;
    int cursor() const { return cursor_; }

    static constexpr quint16 DefaultPort = 8080;

signals:
    // The board shows `meeting` with "now racing" at `cursor` (see boardViewOf).
    void shown(const tarvelon::Meeting& meeting, int cursor);

private:
    void openBoard();
    void moveNow(int by);
    void setOnNetwork(bool on);
    void showAddress();
    // Every address the board answers on, a QR code for the chosen one, and the check.
    void addAddresses(QDialog& dialog, QVBoxLayout& layout);
    quint16 port() const;
    void setPort(quint16 port);
    void startServer();
    // The port typed in the address window: remembered, and the board moved to it.
    void changePort(quint16 port);
    void push(bool force);

    CommandContext& context_;
    MeetingDocument& document_;
    const BoardServices& services_;
    std::unique_ptr<BoardServer> server_;
    QMenu* const menu_;
    QAction* const open_;
    QAction* const next_;
    QAction* const previous_;
    QAction* const network_;
    QAction* const address_;
    BoardWindow* board_ = nullptr;
    QPointer<QDialog> addressDialog_;
    // The meeting last shown, to show a change at once and nothing twice.
    Meeting shown_;
    bool shownAny_ = false;
    int cursor_ = 0;
};

} // namespace tarvelon
