/*
 * Accepts the board's connections and turns their bytes into answers. A new socket is either
 * refused with a 503 or given a BoardConnection, which feeds what arrives to its scanner, passes
 * each finished request's path to the Answer callback and writes the result back. All connections
 * hold the same Shared, where the limits, address rates and open counts live. One timer per
 * connection serves in turn as idle limit, request deadline and limit on closing.
 */
#include "board/boardlistener.h"

#include "board/httpanswer.h"
#include "board/ratelimit.h"
#include "board/requestguard.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace tarvelon {

struct BoardListener::Shared {
    BoardLimits limits;
    Answer answer;
    QElapsedTimer clock;
    AddressRates rates{limits.requestsPerMinute};
    int open = 0;
    QHash<QHostAddress, int> openFrom;

    // Carries no Connection header, unlike the two below: answerTo adds one as the request needs,
    // and the connection may go on. The others are written just before a disconnect.
    const QByteArray tooMany =
        httpAnswer(429, BodyKind::Text, "Слишком много запросов. Подождите минуту.\n", {{"Retry-After", "60"}});
    const QByteArray tooSlow = httpAnswer(408, BodyKind::Text, "Запрос пришел слишком медленно.\n", {}, true);
    const QByteArray full =
        httpAnswer(503, BodyKind::Text, "Слишком много подключений к табло. Попробуйте позже.\n", {}, true);
};

namespace {

// Answers a client that reads none of them pile up to this much before the
// connection is dropped; a browser never sends the next request unread.
constexpr qint64 maxUnsentBytes = 1 << 20;

// Child of its socket, so deleting the socket deletes the connection too and gives its place in
// the counts back.
class BoardConnection : public QObject {
public:
    BoardConnection(QTcpSocket* socket, std::shared_ptr<BoardListener::Shared> shared)
        : QObject(socket), socket_(socket), peer_(socket->peerAddress()), shared_(std::move(shared)),
          scanner_(shared_->limits.maxRequestBytes), rate_(shared_->limits.requestsPerMinuteOnAConnection)
    {
        ++shared_->open;
        ++shared_->openFrom[peer_];
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &BoardConnection::timeUp);
        connect(socket_, &QTcpSocket::readyRead, this, &BoardConnection::read);
        // Each piece of an answer that goes out restarts the idle limit, so a slow reader is not
        // cut off while it makes progress. Within a request or after close() the running deadline
        // stands.
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
            if (!scanner_.inRequest() && !closing_)
                timer_.start(shared_->limits.idleMs);
        });
        connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
        timer_.start(shared_->limits.idleMs);
    }

    ~BoardConnection() override
    {
        --shared_->open;
        // Dropping an address at zero keeps the hash from growing with every address ever seen.
        if (--shared_->openFrom[peer_] <= 0)
            shared_->openFrom.remove(peer_);
    }

private:
    void read()
    {
        // Read even when closing, so that late bytes are thrown away instead of piling up in the
        // socket's buffer.
        const QByteArray data = socket_->readAll();
        if (closing_)
            return;
        // Must be taken before feed(), which changes it; the timer choice below compares before
        // and after.
        const bool wasInRequest = scanner_.inRequest();
        const RequestScanner::Verdict verdict = scanner_.feed(data);
        const QList<HttpRequest> requests = scanner_.takeRequests();
        // In the order sent; the answers before a refusal go first.
        for (const HttpRequest& request : requests) {
            socket_->write(answerTo(request));
            // Requests sent after one that ends the connection are dropped unanswered, and so is
            // the scanner's verdict on the rest.
            if (!request.keepAlive) {
                close();
                return;
            }
        }
        if (verdict != RequestScanner::Verdict::Fine) {
            socket_->write(refusalAnswer(verdict));
            close();
            return;
        }
        if (socket_->bytesToWrite() > maxUnsentBytes) {
            socket_->abort();
            return;
        }
        // The deadline runs from a request's first byte; bytes that start
        // none (blank lines) do not put the idle end off.
        if (scanner_.inRequest()) {
            // Restarted only for a new request: none was under way, or one just ended and the next
            // began. With 5 000 ms, a request begun at 0 s with more bytes at 4 s is still due at
            // 5 s.
            if (!wasInRequest || !requests.isEmpty())
                timer_.start(shared_->limits.requestMs);
        } else if (!requests.isEmpty()) {
            timer_.start(shared_->limits.idleMs);
        }
    }

    QByteArray answerTo(const HttpRequest& request)
    {
        const qint64 now = shared_->clock.elapsed();
        // The connection's own rate comes first; when it refuses, && skips the address's rates,
        // which other clients may share.
        const bool allowed = rate_.take(now) && shared_->rates.allow(peer_, now);
        QByteArray answer = allowed ? shared_->answer(request.path) : shared_->tooMany;
        if (request.head)
            answer = headOnly(answer);
        // HTTP/1.1 keeps connections open unless told otherwise, so only closing, or keeping an
        // HTTP/1.0 connection, needs a header.
        if (!request.keepAlive)
            answer = withConnection(answer, "close");
        else if (request.http10)
            answer = withConnection(answer, "keep-alive");
        return answer;
    }

    void close()
    {
        // Set first, so that read() and the bytesWritten handler leave the closing deadline alone.
        // disconnectFromHost() still sends what is already written.
        closing_ = true;
        socket_->disconnectFromHost();
        // A client that reads nothing keeps the socket from closing.
        timer_.start(shared_->limits.requestMs);
    }

    void timeUp()
    {
        // An unfinished request gets a 408 and an orderly close. An idle connection, or one whose
        // close ran out of time, is cut without a word.
        if (scanner_.inRequest() && !closing_) {
            socket_->write(shared_->tooSlow);
            close();
            return;
        }
        socket_->abort();
        // Also when the socket never reported its end.
        socket_->deleteLater();
    }

    QTcpSocket* socket_;
    // Copied at the start because the socket forgets its peer once disconnected, and the
    // destructor needs the same key.
    QHostAddress peer_;
    // Must stay declared before scanner_ and rate_: members are initialised in this order, and
    // both read their limits through it.
    std::shared_ptr<BoardListener::Shared> shared_;
    RequestScanner scanner_;
    TokenBucket rate_;
    QTimer timer_;
    bool closing_ = false;
};

} // namespace

BoardListener::BoardListener(const BoardLimits& limits, Answer answer, QObject* parent)
    : QTcpServer(parent), shared_(std::make_shared<Shared>())
{
    shared_->limits = limits;
    // Shared built its rates from the default limits, so they are made again from the ones given.
    shared_->rates = AddressRates(limits.requestsPerMinute);
    shared_->answer = std::move(answer);
    shared_->clock.start();
    // Out of file descriptors (a flood of connections, or the rest of the
    // program), Qt stops accepting for good; try again once some have closed.
    connect(this, &QTcpServer::acceptError, this,
            [this] { QTimer::singleShot(100, this, [this] { resumeAccepting(); }); });
}

BoardListener::~BoardListener() = default;

int BoardListener::openConnections() const
{
    return shared_->open;
}

void BoardListener::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const BoardLimits& limits = shared_->limits;
    // The new connection is not counted yet, hence >=: with 600 allowed, the 601st is refused.
    // value() gives 0 for an unknown address without adding it.
    if (shared_->open >= limits.maxConnections ||
        shared_->openFrom.value(socket->peerAddress()) >= limits.maxConnectionsPerAddress) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(shared_->full);
        socket->disconnectFromHost();
        return;
    }
    new BoardConnection(socket, shared_);
}

} // namespace tarvelon
