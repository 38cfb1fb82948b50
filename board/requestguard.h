#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>

#include <deque>
#include <memory>

namespace tarvelon {

// Follows the bytes of one connection request by request, before Qt's own
// parser sees them: Qt 6.4 reads a body of any length into memory, and on
// input its parser refuses it only drops its signals and leaves the socket
// open. What the scanner passes is a GET whose head and body fit the limit.
class RequestScanner {
public:
    enum class Verdict { Fine, HeadTooLarge, BodyTooLarge, NotAllowed, Malformed };

    explicit RequestScanner(int maxRequestBytes) : max_(maxRequestBytes) {}

    // The bytes that arrived since the last call; the first request that
    // breaks a rule gives its verdict, and nothing after it is looked at.
    Verdict feed(QByteArrayView data);

private:
    Verdict headDone();

    int max_;
    QByteArray head_;
    qint64 headSize_ = 0; // of the request whose body is being skipped
    qint64 bodyLeft_ = 0;
};

// The status and answer for a verdict that refuses the request.
QByteArray refusalAnswer(RequestScanner::Verdict verdict);

// At most `perMinute` requests from one address in any 60 seconds.
class RateLimiter {
public:
    explicit RateLimiter(int perMinute);
    bool allow(const QHostAddress& address);

private:
    int perMinute_;
    QElapsedTimer clock_;
    QHash<QHostAddress, std::deque<qint64>> seen_;
};

// The listening socket of the board: counts the open connections and
// refuses one past the limit, scans each connection's requests (see
// RequestScanner) and closes a connection that is idle too long. It must be
// bound to `httpServer`, whose readyRead handling it cuts off for a refused
// request so that Qt never reads it.
class GuardedTcpServer : public QTcpServer {
public:
    GuardedTcpServer(int maxRequestBytes, int maxConnections, int idleMs, QObject* httpServer,
                     QObject* parent = nullptr);
    int openConnections() const { return *open_; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    int maxRequestBytes_;
    int maxConnections_;
    int idleMs_;
    QObject* httpServer_;
    // Shared with each connection's guard, which may outlive this object's
    // destructor body while QObject deletes the children.
    std::shared_ptr<int> open_ = std::make_shared<int>(0);
};

} // namespace tarvelon
