#pragma once

#include "board/boardlimits.h"
#include "engine/day/meeting.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarvelon {

class UiError;

// The board as web pages for phones and a TV's browser on the local network:
// now and next, each participant's page, the standings, and the JSON the
// pages poll. It only answers reads and serves nothing but its own pages.
class BoardServer : public QObject {
    Q_OBJECT
public:
    using Limits = BoardLimits;

    explicit BoardServer(QObject* parent = nullptr);
    BoardServer(Limits limits, QObject* parent = nullptr);
    ~BoardServer() override;

    // Starts listening on every IPv4 address at `port` (0: a free port the system
    // picks, for tests). A port that is taken or not allowed gives the message
    // for the user and leaves the server off.
    std::optional<UiError> start(quint16 port);
    // As start, on `address` alone (127.0.0.1: this computer only); a failure's
    // message ends with `advice`, where to choose another port.
    std::optional<UiError> start(quint16 port, const QHostAddress& address, const QString& advice);
    void stop();
    bool isRunning() const;
    quint16 port() const;
    // Where a phone on the local network opens the board, as
    // "http://192.168.1.20:8080/"; the loopback address when there is no network,
    // the address alone when started on one.
    QStringList addresses() const;

    // What the pages show from now on: the meeting, and where the operator
    // moved "now racing" beyond the raced heats (0: not moved).
    void show(const Meeting& meeting, int cursor);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tarvelon
