#include "board/boardserver.h"

#include "base/uierror.h"
#include "board/boardjson.h"
#include "board/boardpages.h"
#include "board/httpanswer.h"
#include "board/listenerror.h"
#include "board/requestguard.h"
#include "engine/boardview.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <functional>
#include <vector>

namespace tarvelon {

namespace {

// One dispatcher for every request Qt has parsed.
class BoardHttp : public QAbstractHttpServer {
public:
    using Handler = std::function<void(const QHttpServerRequest&, QTcpSocket*)>;
    explicit BoardHttp(Handler handler) : handler_(std::move(handler)) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        handler_(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    Handler handler_;
};

// 1..999999 written plainly, without sign or leading zero; 0 otherwise.
int numberIn(QStringView text)
{
    if (text.isEmpty() || text.size() > 6 || text.front() == u'0')
        return 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    return text.toInt();
}

} // namespace

struct BoardServer::State {
    Limits limits;
    std::unique_ptr<BoardHttp> http;
    GuardedTcpServer* tcp = nullptr; // owned by http
    RateLimiter rate{600};

    Meeting meeting;
    int cursor = 0;
    BoardView view;
    // This run's mark and a count of the changes shown.
    const QString run = QString::number(QRandomGenerator::global()->generate(), 36);
    quint64 changes = 0;
    QString serial;
    // Whole answers, made when the meeting changes (participants' on demand).
    QByteArray boardAnswer;
    std::vector<QByteArray> participantAnswers;

    const QByteArray nowPage = httpAnswer(200, BodyKind::Html, boardPageHtml(BoardPage::Now));
    const QByteArray standingsPage = httpAnswer(200, BodyKind::Html, boardPageHtml(BoardPage::Standings));
    const QByteArray participantsPage = httpAnswer(200, BodyKind::Html, boardPageHtml(BoardPage::Participants));
    const QByteArray participantPage = httpAnswer(200, BodyKind::Html, boardPageHtml(BoardPage::Participant));
    const QByteArray css = httpAnswer(200, BodyKind::Css, boardCss());
    const QByteArray script = httpAnswer(200, BodyKind::Script, boardScript());
    const QByteArray icon = httpAnswer(200, BodyKind::Svg, boardIcon());
    const QByteArray notFound = httpAnswer(404, BodyKind::Html, notFoundHtml());
    const QByteArray noParticipant =
        httpAnswer(404, BodyKind::Json, R"({"error":"Участника с таким номером в гонке нет."})");
    const QByteArray tooMany =
        httpAnswer(429, BodyKind::Text, "Слишком много запросов. Подождите минуту.\n", {{"Retry-After", "60"}});

    QByteArray answerTo(const QHttpServerRequest& request);
    const QByteArray& participantAnswer(int participant);
};

const QByteArray& BoardServer::State::participantAnswer(int participant)
{
    QByteArray& answer = participantAnswers[static_cast<std::size_t>(participant) - 1];
    if (answer.isEmpty()) {
        if (const auto own = participantViewOf(meeting, view, participant))
            answer = httpAnswer(200, BodyKind::Json, participantJson(view, *own, serial));
        else
            answer = noParticipant;
    }
    return answer;
}

QByteArray BoardServer::State::answerTo(const QHttpServerRequest& request)
{
    if (request.method() != QHttpServerRequest::Method::Get)
        return methodNotAllowedAnswer(false);
    if (!rate.allow(request.remoteAddress()))
        return tooMany;
    const QString path = request.url().path(QUrl::FullyEncoded);
    if (path == u"/")
        return nowPage;
    if (path == u"/standings")
        return standingsPage;
    if (path == u"/participants")
        return participantsPage;
    if (path == u"/board.css")
        return css;
    if (path == u"/board.js")
        return script;
    if (path == u"/board.svg")
        return icon;
    if (path == u"/api/board")
        return boardAnswer;
    const auto inRange = [&](int n) { return n >= 1 && n <= meeting.peoples; };
    if (path.startsWith(u"/participant/")) {
        const int n = numberIn(QStringView(path).sliced(13));
        return inRange(n) ? participantPage : notFound;
    }
    if (path.startsWith(u"/api/participant/")) {
        const int n = numberIn(QStringView(path).sliced(17));
        return inRange(n) ? participantAnswer(n) : noParticipant;
    }
    return notFound;
}

BoardServer::BoardServer(QObject* parent) : BoardServer(Limits{}, parent) {}

BoardServer::BoardServer(Limits limits, QObject* parent) : QObject(parent), state_(std::make_unique<State>())
{
    state_->limits = limits;
    state_->rate = RateLimiter(limits.requestsPerMinute);
    show(Meeting{}, 0);
}

BoardServer::~BoardServer()
{
    stop();
}

std::optional<UiError> BoardServer::start(quint16 port)
{
    stop();
    State& s = *state_;
    s.http = std::make_unique<BoardHttp>([&s](const QHttpServerRequest& request, QTcpSocket* socket) {
        socket->write(s.answerTo(request));
        if (request.value("connection").compare("close", Qt::CaseInsensitive) == 0)
            socket->disconnectFromHost();
    });
    auto* tcp = new GuardedTcpServer(s.limits.maxRequestBytes, s.limits.maxConnections, s.limits.idleMs, s.http.get());
    if (!tcp->listen(QHostAddress::Any, port)) {
        const QAbstractSocket::SocketError error = tcp->serverError();
        delete tcp;
        s.http.reset();
        return UiError(listenErrorMessage(error, port));
    }
    s.http->bind(tcp);
    s.tcp = tcp;
    return std::nullopt;
}

void BoardServer::stop()
{
    // The listening socket and every open connection go with it.
    state_->tcp = nullptr;
    state_->http.reset();
}

bool BoardServer::isRunning() const
{
    return state_->tcp != nullptr;
}

quint16 BoardServer::port() const
{
    return state_->tcp ? state_->tcp->serverPort() : 0;
}

QStringList BoardServer::addresses() const
{
    if (!isRunning())
        return {};
    const QString port = QString::number(this->port());
    QStringList found;
    for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
        const auto flags = face.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : face.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                found.append(QStringLiteral("http://%1:%2/").arg(ip.toString(), port));
        }
    }
    if (found.isEmpty())
        found.append(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    return found;
}

void BoardServer::show(const Meeting& meeting, int cursor)
{
    State& s = *state_;
    s.meeting = meeting;
    s.cursor = cursor;
    s.view = boardViewOf(meeting, cursor);
    s.serial = s.run + u'-' + QString::number(++s.changes);
    s.boardAnswer = httpAnswer(200, BodyKind::Json, boardJson(meeting, s.view, s.serial));
    s.participantAnswers.assign(static_cast<std::size_t>(std::max(0, meeting.peoples)), QByteArray());
}

} // namespace tarvelon
