#include "board/requestguard.h"

#include "board/httpanswer.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace tarvelon {

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Visible ASCII only: a request target is sent percent-encoded.
bool isTarget(QByteArrayView text)
{
    return text.startsWith('/') &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

bool isFieldValue(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == '\t' || (u >= 0x20 && u != 0x7f);
    });
}

// Where the head ends (just past its empty line), or -1.
qsizetype headEnd(const QByteArray& head, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(from, 1); i < head.size(); ++i) {
        if (head[i] != '\n')
            continue;
        if (head[i - 1] == '\n')
            return i + 1;
        if (i >= 2 && head[i - 1] == '\r' && head[i - 2] == '\n')
            return i + 1;
    }
    return -1;
}

class ConnectionGuard : public QObject {
public:
    ConnectionGuard(QTcpSocket* socket, int maxRequestBytes, int idleMs, QObject* httpServer,
                    std::shared_ptr<int> open)
        : QObject(socket), socket_(socket), scanner_(maxRequestBytes), httpServer_(httpServer), open_(std::move(open))
    {
        ++*open_;
        idle_.setSingleShot(true);
        idle_.setInterval(idleMs);
        connect(&idle_, &QTimer::timeout, this, &ConnectionGuard::dropIdle);
        // Made before Qt's own handler (it connects on newConnection), so
        // every byte is scanned before Qt reads it.
        connect(socket_, &QTcpSocket::readyRead, this, &ConnectionGuard::scan);
        idle_.start();
    }
    ~ConnectionGuard() override { --*open_; }

private:
    void scan()
    {
        if (refused_) {
            socket_->readAll();
            return;
        }
        idle_.start();
        const RequestScanner::Verdict verdict = scanner_.feed(socket_->peek(socket_->bytesAvailable()));
        if (verdict != RequestScanner::Verdict::Fine)
            refuse(verdict);
    }

    void refuse(RequestScanner::Verdict verdict)
    {
        refused_ = true;
        // Qt's handler, still to come in this emission, never sees the request.
        QObject::disconnect(socket_, &QTcpSocket::readyRead, httpServer_, nullptr);
        if (socket_->isTransactionStarted())
            socket_->commitTransaction();
        socket_->readAll();
        socket_->write(refusalAnswer(verdict));
        socket_->disconnectFromHost();
    }

    void dropIdle()
    {
        socket_->abort();
        // Also when Qt gave the socket up and no longer deletes it.
        socket_->deleteLater();
    }

    QTcpSocket* socket_;
    RequestScanner scanner_;
    QObject* httpServer_;
    std::shared_ptr<int> open_;
    QTimer idle_;
    bool refused_ = false;
};

} // namespace

RequestScanner::Verdict RequestScanner::feed(QByteArrayView data)
{
    while (!data.isEmpty()) {
        if (bodyLeft_ > 0) {
            const qsizetype skip = static_cast<qsizetype>(std::min<qint64>(bodyLeft_, data.size()));
            bodyLeft_ -= skip;
            data = data.sliced(skip);
            continue;
        }
        if (head_.isEmpty()) {
            // Empty lines between requests are allowed.
            qsizetype blank = 0;
            while (blank < data.size() && (data[blank] == '\r' || data[blank] == '\n'))
                ++blank;
            data = data.sliced(blank);
            if (data.isEmpty())
                break;
        }
        const qsizetype before = head_.size();
        head_.append(data.first(std::min<qsizetype>(data.size(), max_ + 1 - before)));
        const qsizetype end = headEnd(head_, std::max<qsizetype>(0, before - 3));
        if (end < 0) {
            if (head_.size() > max_)
                return Verdict::HeadTooLarge;
            break;
        }
        if (end > max_)
            return Verdict::HeadTooLarge;
        head_.truncate(end);
        data = data.sliced(end - before);
        const Verdict verdict = headDone();
        head_.clear();
        if (verdict != Verdict::Fine)
            return verdict;
    }
    return Verdict::Fine;
}

RequestScanner::Verdict RequestScanner::headDone()
{
    QList<QByteArrayView> lines;
    for (QByteArrayView rest(head_); !rest.isEmpty();) {
        const qsizetype newline = rest.indexOf('\n');
        QByteArrayView line = rest.first(newline);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
        rest = rest.sliced(newline + 1);
    }
    const QByteArrayView first = lines.value(0);
    const qsizetype space1 = first.indexOf(' ');
    const qsizetype space2 = space1 < 0 ? -1 : first.indexOf(' ', space1 + 1);
    if (space2 < 0 || first.indexOf(' ', space2 + 1) >= 0)
        return Verdict::Malformed;
    const QByteArrayView method = first.first(space1);
    const QByteArrayView target = first.sliced(space1 + 1, space2 - space1 - 1);
    const QByteArrayView version = first.sliced(space2 + 1);
    if (!isToken(method) || !isTarget(target) || (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return Verdict::Malformed;

    qint64 length = 0;
    bool hasLength = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.first(colon)) || !isFieldValue(line.sliced(colon + 1)))
            return Verdict::Malformed;
        const QByteArray name = line.first(colon).toByteArray().toLower();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (name == "transfer-encoding")
            return Verdict::Malformed; // no request of the board has a chunked body
        if (name == "content-length") {
            bool ok = false;
            const qint64 given = value.size() <= 15 && !value.isEmpty() &&
                                         std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })
                                     ? value.toLongLong(&ok)
                                     : -1;
            if (!ok || (hasLength && given != length))
                return Verdict::Malformed;
            length = given;
            hasLength = true;
        }
    }
    if (method != "GET")
        return Verdict::NotAllowed;
    if (head_.size() + length > max_)
        return Verdict::BodyTooLarge;
    bodyLeft_ = length;
    return Verdict::Fine;
}

QByteArray refusalAnswer(RequestScanner::Verdict verdict)
{
    switch (verdict) {
    case RequestScanner::Verdict::NotAllowed:
        return methodNotAllowedAnswer(true);
    case RequestScanner::Verdict::HeadTooLarge:
        return httpAnswer(431, BodyKind::Text, "Слишком длинный запрос.\n", {}, true);
    case RequestScanner::Verdict::BodyTooLarge:
        return httpAnswer(413, BodyKind::Text, "Слишком большой запрос.\n", {}, true);
    case RequestScanner::Verdict::Malformed:
    case RequestScanner::Verdict::Fine:
        break;
    }
    return httpAnswer(400, BodyKind::Text, "Непонятный запрос.\n", {}, true);
}

RateLimiter::RateLimiter(int perMinute) : perMinute_(perMinute)
{
    clock_.start();
}

bool RateLimiter::allow(const QHostAddress& address)
{
    constexpr qint64 minute = 60'000;
    const qint64 now = clock_.elapsed();
    // Addresses quiet for a minute are forgotten, so the table stays small.
    if (seen_.size() > 1024) {
        for (auto it = seen_.begin(); it != seen_.end();)
            it = it->back() <= now - minute ? seen_.erase(it) : std::next(it);
    }
    std::deque<qint64>& times = seen_[address];
    while (!times.empty() && times.front() <= now - minute)
        times.pop_front();
    if (static_cast<int>(times.size()) >= perMinute_)
        return false;
    times.push_back(now);
    return true;
}

GuardedTcpServer::GuardedTcpServer(int maxRequestBytes, int maxConnections, int idleMs, QObject* httpServer,
                                   QObject* parent)
    : QTcpServer(parent), maxRequestBytes_(maxRequestBytes), maxConnections_(maxConnections), idleMs_(idleMs),
      httpServer_(httpServer)
{
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (*open_ >= maxConnections_) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(httpAnswer(503, BodyKind::Text, "Слишком много подключений к табло. Попробуйте позже.\n", {},
                                 true));
        socket->disconnectFromHost();
        return;
    }
    new ConnectionGuard(socket, maxRequestBytes_, idleMs_, httpServer_, open_);
    addPendingConnection(socket);
}

} // namespace tarvelon
