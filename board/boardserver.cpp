/*
 * Keeps the board's answers ready in memory and runs the listener that hands them out. show()
 * stores the meeting, builds its view and the board's JSON and empties the participants' answers,
 * which are then made at the first request for each. start() gives a BoardListener a callback into
 * State::answerTo, which picks an answer by path. The constructor calls show() with an empty
 * meeting, so there is something to serve before the first real one.
 */
#include "board/boardserver.h"

#include "base/uierror.h"
#include "board/boardjson.h"
#include "board/boardpages.h"
#include "board/boardlistener.h"
#include "board/httpanswer.h"
#include "board/listenerror.h"
#include "engine/day/boardview.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QUrl>

#include <vector>

namespace tarvelon {

namespace {

// 1..999999 written plainly, without sign or leading zero; 0 otherwise.
int numberIn(QByteArrayView text)
{
    // The length limit also keeps toInt() below from overflowing. 0 can stand for "no number"
    // because participants count from 1.
    if (text.isEmpty() || text.size() > 6 || text.front() == '0')
        return 0;
    // toInt() alone would accept more than digits, such as "+7"; refusing that leaves one path for
    // each participant.
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
    }
    return text.toInt();
}

} // namespace

// Everything the answers are made from. The listener's callback holds a reference to it, so it
// must outlive the listener.
struct BoardServer::State {
    Limits limits;
    std::unique_ptr<BoardListener> tcp;
    QHostAddress address;

    Meeting meeting;
    int cursor = 0;
    BoardView view;
    // This run's mark and a count of the changes shown.
    const QString run = QString::number(QRandomGenerator::global()->generate(), 36);
    // Raised before use: the constructor's show() makes the serial end in "-1", the next call in
    // "-2".
    quint64 changes = 0;
    QString serial;
    // Whole answers, made when the meeting changes (participants' on demand).
    QByteArray boardAnswer;
    // Participant n is at index n - 1; an empty entry means not made since the last show().
    std::vector<QByteArray> participantAnswers;

    // The fixed pages are wrapped in their headers once, when State is made, and do not depend on
    // the meeting.
    const QByteArray nowPage = httpAnswer(200, BodyKind::Html, boardPageHtml(BoardPage::Now));
    const QByteArray standingsPage = httpAnswer(200, BodyKind::Html, boardPageHtml(BoardPage::Standings));
    const QByteArray participantsPage = httpAnswer(200, BodyKind::Html, boardPageHtml(BoardPage::Participants));
    const QByteArray participantPage = httpAnswer(200, BodyKind::Html, boardPageHtml(BoardPage::Participant));
    const QByteArray tvPage = httpAnswer(200, BodyKind::Html, tvPageHtml());
    const QByteArray css = httpAnswer(200, BodyKind::Css, boardCss());
    const QByteArray tvCss = httpAnswer(200, BodyKind::Css, tvStyle());
    const QByteArray tvScript = httpAnswer(200, BodyKind::Script, tvCode());
    const QByteArray script = httpAnswer(200, BodyKind::Script, boardScript());
    const QByteArray icon = httpAnswer(200, BodyKind::Svg, boardIcon());
    const QByteArray notFound = httpAnswer(404, BodyKind::Html, notFoundHtml());
    const QByteArray noParticipant =
        httpAnswer(404, BodyKind::Json, R"({"error":"Участника с таким номером в гонке нет."})");

    QByteArray answerTo(const QByteArray& path);
    const QByteArray& participantAnswer(int participant);
};

// Needs a number from 1 to meeting.peoples, which answerTo checks. The reference points into
// participantAnswers and holds only until the next show() refills it.
const QByteArray& BoardServer::State::participantAnswer(int participant)
{
    QByteArray& answer = participantAnswers[static_cast<std::size_t>(participant) - 1];
    if (answer.isEmpty()) {
        // A participant without a view gets the 404 stored as well, so the search is not repeated
        // at every poll.
        if (const auto own = participantViewOf(meeting, view, participant))
            answer = httpAnswer(200, BodyKind::Json, participantJson(view, *own, serial));
        else
            answer = noParticipant;
    }
    return answer;
}

// Paths are compared whole, so "/tv/" is not "/tv" and ends as not found. Returning by value is
// cheap: QByteArray shares its bytes until one copy is changed.
QByteArray BoardServer::State::answerTo(const QByteArray& path)
{
    if (path == "/")
        return nowPage;
    if (path == "/standings")
        return standingsPage;
    if (path == "/participants")
        return participantsPage;
    if (path == "/tv")
        return tvPage;
    if (path == "/board.css")
        return css;
    if (path == "/tv.css")
        return tvCss;
    if (path == "/tv.js")
        return tvScript;
    if (path == "/board.js")
        return script;
    if (path == "/board.svg")
        return icon;
    if (path == "/api/board")
        return boardAnswer;
    // Also turns away numberIn's 0, and every number when the meeting has no participants.
    const auto inRange = [&](int n) { return n >= 1 && n <= meeting.peoples; };
    if (path.startsWith("/participant/")) {
        // 13 is the length of "/participant/": "/participant/12" leaves "12", and the bare prefix
        // leaves nothing, which gives 0 and the 404 page.
        const int n = numberIn(QByteArrayView(path).sliced(13));
        return inRange(n) ? participantPage : notFound;
    }
    if (path.startsWith("/api/participant/")) {
        const int n = numberIn(QByteArrayView(path).sliced(17));
        // 17 is the length of "/api/participant/". A bad number is answered in JSON here, not with
        // the HTML page.
        return inRange(n) ? participantAnswer(n) : noParticipant;
    }
    return notFound;
}

BoardServer::BoardServer(QObject* parent) : BoardServer(Limits{}, parent) {}

BoardServer::BoardServer(Limits limits, QObject* parent) : QObject(parent), state_(std::make_unique<State>())
{
    state_->limits = limits;
    show(Meeting{}, 0);
}

BoardServer::~BoardServer()
{
    // Ends the listener while State is still whole; its callback reaches into State.
    stop();
}

std::optional<UiError> BoardServer::start(quint16 port)
{
    // IPv4 only: the addresses the board gives phones, and no others.
    return start(port, QHostAddress(QHostAddress::AnyIPv4), {});
}

std::optional<UiError> BoardServer::start(quint16 port, const QHostAddress& address, const QString& advice)
{
    // Stopping first frees the port, so the board can restart on the one it holds. It also means
    // that a failed start leaves a running board off.
    stop();
    State& s = *state_;
    auto tcp =
        std::make_unique<BoardListener>(s.limits, [&s](const QByteArray& path) { return s.answerTo(path); }, this);
    // The listener goes into State only once it listens, so isRunning() cannot be true after a
    // failure. Empty advice selects the overload's default text.
    if (!tcp->listen(address, port))
        return UiError(advice.isEmpty() ? listenErrorMessage(tcp->serverError(), port)
                                        : listenErrorMessage(tcp->serverError(), port, advice));
    s.tcp = std::move(tcp);
    s.address = address;
    return std::nullopt;
}

void BoardServer::stop()
{
    // The listening socket and every open connection go with it.
    state_->tcp.reset();
}

bool BoardServer::isRunning() const
{
    return state_->tcp != nullptr;
}

quint16 BoardServer::port() const
{
    // Asked of the socket, not remembered from start(), so that port 0 gives the port the system
    // picked.
    return state_->tcp ? state_->tcp->serverPort() : 0;
}

QStringList BoardServer::addresses() const
{
    if (!isRunning())
        return {};
    const QString port = QString::number(this->port());
    const QHostAddress& bound = state_->address;
    // Bound to one address, the board is reachable only there. QUrl builds the text because an
    // IPv6 host needs brackets.
    if (bound != QHostAddress::AnyIPv4 && bound != QHostAddress::Any) {
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(bound.toString());
        url.setPort(this->port());
        url.setPath(QStringLiteral("/"));
        return {url.toString()};
    }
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
    // Every call gives a new serial, with no comparison to the last meeting. It must be set before
    // the JSON below, which carries it.
    s.serial = s.run + u'-' + QString::number(++s.changes);
    s.boardAnswer = httpAnswer(200, BodyKind::Json, boardJson(meeting, s.view, s.serial));
    // Old answers hold the old view and serial, so all are dropped. The size matches answerTo's
    // range check, and max() keeps a negative count from becoming a huge size.
    s.participantAnswers.assign(static_cast<std::size_t>(std::max(0, meeting.peoples)), QByteArray());
}

} // namespace tarvelon
