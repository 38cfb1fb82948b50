/*
 * Drives the board's server over real loopback sockets and checks what comes back byte by byte:
 * pages, JSON, refusals, limits and timeouts. Server and client share one thread, so waiting is
 * done by running the event loop; a blocking wait would stop the server from answering. Most tests
 * start a `Running` board, check that it listens, send raw request text through `talk` or `fetch`
 * and compare the parsed replies. The request scanner, the token bucket and the QR code are also
 * tested directly, without a socket.
 */
#include "base/uierror.h"
#include "board/boardpages.h"
#include "board/boardserver.h"
#include "board/listenerror.h"
#include "board/qrcode.h"
#include "board/ratelimit.h"
#include "board/requestguard.h"
#include "tests/board/boardmeeting.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include <sys/resource.h>

using namespace tarvelon;

namespace {

// Has to equal the name boardMeeting() gives participant 1, since the JSON test compares the two.
const QByteArray hostile = "<script>alert(1)</script>";

// A default Reply has status 0, which no real answer carries, so a lookup that finds no reply
// fails the status check instead of crashing.
struct Reply {
    int status = 0;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// Every complete answer in what a connection received.
QList<Reply> repliesIn(QByteArray bytes)
{
    // Works on its own copy of the bytes and cuts each complete answer off the front. It can
    // therefore be called again and again on a growing buffer; an answer whose head or body has
    // not fully come is left out until a later call.
    QList<Reply> replies;
    for (;;) {
        const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return replies;
        // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes from the header
        // values. The status is the second word of the first line: "HTTP/1.1 404 ..." gives 404.
        const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
        Reply reply;
        reply.status = lines[0].split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            reply.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing Content-Length reads as 0, so such an answer ends at its empty line. An answer
        // to HEAD announces a length but sends no body, and this parser would take whatever
        // follows as that body; the HEAD test cuts its first answer out by hand for this reason.
        const qsizetype length = reply.headers.value("content-length").toLongLong();
        // The 4 is the empty line "\r\n\r\n" itself: with the head ending at 100 and a length of
        // 20, at least 124 bytes must be there.
        if (bytes.size() < headEnd + 4 + length)
            return replies;
        reply.body = bytes.mid(headEnd + 4, length);
        bytes.remove(0, headEnd + 4 + length);
        replies.append(reply);
    }
}

struct Exchange {
    QList<Reply> replies;
    QByteArray bytes; // all that arrived
    bool closed = false; // by the server
    bool connected = false;
};

// Answers stops at the wanted number of replies or at a close, whichever comes first. Closed
// ignores the number and waits for the server to hang up, so that surplus replies would be seen
// too.
enum class Until { Answers, Closed };

// Sends `request` on a new connection from `from` and waits (on the event
// loop, which runs the server too) for `answers` answers, or for the server
// to close the connection.
Exchange talk(quint16 port, const QByteArray& request, int answers = 1, Until until = Until::Answers,
              const QHostAddress& from = QHostAddress::LocalHost)
{
    QTcpSocket socket;
    socket.bind(from);
    socket.connectToHost(QHostAddress::LocalHost, port);
    Exchange exchange;
    // If no connection comes about, the caller gets an Exchange with no replies and `connected`
    // false.
    exchange.connected = QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10'000);
    if (!exchange.connected)
        return exchange;
    socket.write(request);
    QByteArray got;
    // Waited for by the callers' checks; a hang ends here.
    (void)QTest::qWaitFor(
        [&] {
            // Replies are parsed again from all the bytes so far on each look, because one may
            // arrive in several pieces.
            got += socket.readAll();
            exchange.closed = socket.state() == QAbstractSocket::UnconnectedState;
            return exchange.closed || (until == Until::Answers && repliesIn(got).size() >= answers);
        },
        10'000);
    // Takes in what arrived after the last look, including when the wait ended by running out of
    // time.
    got += socket.readAll();
    exchange.replies = repliesIn(got);
    exchange.bytes = got;
    return exchange;
}

QByteArray get(const QByteArray& path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: board\r\n\r\n";
}

Reply fetch(quint16 port, const QByteArray& path)
{
    return talk(port, get(path)).replies.value(0);
}

QJsonObject jsonAt(quint16 port, const QByteArray& path)
{
    // A body that is not a JSON object gives an empty one, whose fields read as 0, "" or null, so
    // the caller's comparisons fail without a crash.
    return QJsonDocument::fromJson(fetch(port, path).body).object();
}

// A server with the board's meeting, listening on a free port.
struct Running {
    explicit Running(BoardServer::Limits limits = {}) : server(limits)
    {
        // The meeting is shown before the server listens, so the first request already finds it.
        server.show(meeting, 0);
        // Port 0 lets the system choose a free port, and port() tells which. A constructor cannot
        // fail a test, so the error is kept and the tests check `failure` before they use the
        // port.
        failure = server.start(0);
    }
    // Kept beside the server so that a test can change the meeting and show it again.
    Meeting meeting = boardMeeting();
    BoardServer server;
    std::optional<UiError> failure;
    quint16 port() const { return server.port(); }
};

} // namespace

class BoardServerTest : public QObject {
    Q_OBJECT
private slots:
    void routesAnswerWithTheirTypeAndTheSafetyHeaders_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("content");
        const QByteArray html = "text/html; charset=utf-8";
        const QByteArray json = "application/json; charset=utf-8";
        QTest::newRow("now") << QByteArray("/") << 200 << html << QByteArray("data-page=\"now\"");
        QTest::newRow("standings") << QByteArray("/standings") << 200 << html << QByteArray("data-page=\"standings\"");
        QTest::newRow("participants") << QByteArray("/participants") << 200 << html
                                      << QByteArray("data-page=\"participants\"");
        QTest::newRow("participant") << QByteArray("/participant/12") << 200 << html
                                     << QByteArray("data-page=\"participant\"");
        QTest::newRow("tv") << QByteArray("/tv") << 200 << html << QByteArray("src=\"/tv.js\"");
        QTest::newRow("tv script") << QByteArray("/tv.js") << 200 << QByteArray("text/javascript; charset=utf-8")
                                   << QByteArray("textContent");
        QTest::newRow("tv style") << QByteArray("/tv.css") << 200 << QByteArray("text/css; charset=utf-8")
                                  << QByteArray("font-size");
        // Routes match exactly: a trailing slash makes another, unknown address, though a query
        // after the path is ignored, as the "/board.js?v=2" row shows.
        QTest::newRow("tv with a slash") << QByteArray("/tv/") << 404 << html << QByteArray("</html>");
        QTest::newRow("script") << QByteArray("/board.js") << 200 << QByteArray("text/javascript; charset=utf-8")
                                << QByteArray("textContent");
        QTest::newRow("query ignored") << QByteArray("/board.js?v=2") << 200
                                       << QByteArray("text/javascript; charset=utf-8") << QByteArray("fetch(");
        QTest::newRow("style") << QByteArray("/board.css") << 200 << QByteArray("text/css; charset=utf-8")
                               << QByteArray("font-family");
        QTest::newRow("icon") << QByteArray("/board.svg") << 200 << QByteArray("image/svg+xml; charset=utf-8")
                              << QByteArray("<svg");
        QTest::newRow("board json") << QByteArray("/api/board") << 200 << json << QByteArray("\"serial\"");
        QTest::newRow("participant json") << QByteArray("/api/participant/3") << 200 << json
                                          << QByteArray("\"number\":3");
        // The meeting has 12 participants, so 12 is the last number that answers. In the rows
        // below, 0, "01" and "-1" are refused too: a number counts only in its plain decimal form.
        QTest::newRow("participant past N") << QByteArray("/participant/13") << 404 << html
                                            << QByteArray("Такой страницы на табло нет.");
        QTest::newRow("participant 0") << QByteArray("/participant/0") << 404 << html << QByteArray("</html>");
        QTest::newRow("participant 01") << QByteArray("/participant/01") << 404 << html << QByteArray("</html>");
        QTest::newRow("participant -1") << QByteArray("/participant/-1") << 404 << html << QByteArray("</html>");
        // Refusals under /api/participant/ come as JSON, so a script that asked for JSON can read
        // them, while the other unknown paths get the HTML page.
        QTest::newRow("json past N") << QByteArray("/api/participant/13") << 404 << json << QByteArray("\"error\"");
        QTest::newRow("json not a number") << QByteArray("/api/participant/x") << 404 << json << QByteArray("\"error\"");
        QTest::newRow("unknown") << QByteArray("/results.csv") << 404 << html << QByteArray("Такой страницы на табло нет.");
        QTest::newRow("trailing slash") << QByteArray("/api/board/") << 404 << html << QByteArray("</html>");
        QTest::newRow("a file's path") << QByteArray("/../../etc/passwd") << 404 << html << QByteArray("</html>");
        QTest::newRow("encoded path") << QByteArray("/%2e%2e/%2e%2e/etc/passwd") << 404 << html << QByteArray("</html>");
        // The path spells a script in percent codes. The leak check in the test looks for "alert"
        // and "script" in the refusal, so a page that repeated its path would fail here.
        QTest::newRow("script in the path") << QByteArray("/%3Cscript%3Ealert(1)%3C/script%3E") << 404 << html
                                            << QByteArray("</html>");
    }

    void routesAnswerWithTheirTypeAndTheSafetyHeaders()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, content);
        Running board;
        QVERIFY(!board.failure);
        const Reply reply = fetch(board.port(), path);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.headers.value("content-type"), type);
        QVERIFY2(reply.body.contains(content), reply.body.left(300).constData());
        QCOMPARE(reply.headers.value("cache-control"), QByteArray("no-store"));
        QCOMPARE(reply.headers.value("x-content-type-options"), QByteArray("nosniff"));
        QCOMPARE(reply.headers.value("referrer-policy"), QByteArray("no-referrer"));
        const QByteArray policy = reply.headers.value("content-security-policy");
        // Each directive is looked for on its own, so their order in the header and any further
        // ones do not matter. Page scripts need 'self' for connect-src as well, or their fetches
        // of the JSON would be blocked by the browser.
        for (const char* rule : {"default-src 'none'", "script-src 'self'", "style-src 'self'", "connect-src 'self'"})
            QVERIFY2(policy.contains(rule), policy.constData());
        // Nothing of the request, the machine or Qt comes back in a refusal.
        for (const char* leak : {"alert", "passwd", "script", "/home", "/usr", "/work", "Qt", ".cpp"})
            QVERIFY2(status == 200 || !reply.body.contains(leak), leak);
    }

    void routesServeTheCompiledPages_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("file");
        // The last three columns stay empty for files that are served exactly as compiled in.
        QTest::addColumn<QByteArray>("page");    // data-page, for the filled pages
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("current"); // the link marked as the current page
        QTest::newRow("now") << QByteArray("/") << "board.html" << QByteArray("now")
                             << QByteArray("Табло: сейчас едут") << QByteArray("/");
        QTest::newRow("standings") << QByteArray("/standings") << "board.html" << QByteArray("standings")
                                   << QByteArray("Табло: итоги") << QByteArray("/standings");
        QTest::newRow("participants") << QByteArray("/participants") << "board.html" << QByteArray("participants")
                                      << QByteArray("Табло: участники") << QByteArray("/participants");
        // One participant's page has no link of its own, so the link to the list of participants
        // is the one marked.
        QTest::newRow("participant") << QByteArray("/participant/3") << "board.html" << QByteArray("participant")
                                     << QByteArray("Табло: мои заезды") << QByteArray("/participants");
        QTest::newRow("missing") << QByteArray("/results.csv") << "missing.html" << QByteArray() << QByteArray()
                                 << QByteArray();
        QTest::newRow("tv") << QByteArray("/tv") << "tv.html" << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("tv style") << QByteArray("/tv.css") << "tv.css" << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("tv script") << QByteArray("/tv.js") << "tv.js" << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("style") << QByteArray("/board.css") << "board.css" << QByteArray() << QByteArray()
                               << QByteArray();
        QTest::newRow("script") << QByteArray("/board.js") << "board.js" << QByteArray() << QByteArray()
                                << QByteArray();
        QTest::newRow("icon") << QByteArray("/board.svg") << "board.svg" << QByteArray() << QByteArray()
                              << QByteArray();
    }

    void routesServeTheCompiledPages()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, file);
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, current);
        // A path starting with ":/" is read from the resources built into the program, so the
        // expected bytes do not depend on the folder the test runs in.
        QFile compiled(":/board/" + file);
        QVERIFY(compiled.open(QIODevice::ReadOnly));
        QByteArray expected = compiled.readAll();
        // An empty resource would equal an empty answer and let the comparison below pass for
        // nothing.
        QVERIFY(!expected.isEmpty());
        Running board;
        QVERIFY(!board.failure);
        QByteArray body = fetch(board.port(), path).body;
        if (!current.isEmpty()) {
            // One link, the page's own, is marked; all else is the file with its blanks filled.
            const QByteArray mark = " aria-current=\"page\"";
            // The page and the file are brought to the same form from both sides: the mark is
            // counted, checked to sit on the right link and taken out of the page, while the title
            // and page name are filled into the file. What is left must then agree byte for byte.
            QCOMPARE(body.count(mark), 1);
            QVERIFY(body.contains("<a href=\"" + current + "\"" + mark + ">"));
            body.replace(mark, "");
            expected.replace("{{title}}", title).replace("{{page}}", page);
        }
        QVERIFY(!body.contains("{{"));
        QCOMPARE(body, expected);
    }

    void pagesCarryNoNamesAndTheScriptSetsTextOnly()
    {
        // Names reach a page only through the JSON, and the script puts them
        // in as text; the browser test sees the script-like name on screen.
        for (BoardPage page : {BoardPage::Now, BoardPage::Standings, BoardPage::Participants, BoardPage::Participant})
            QVERIFY(!boardPageHtml(page).contains("alert"));
        // These are the browser calls that turn a string into markup or run it as code. The search
        // is over the source text, so merely mentioning one in a comment of the script would fail
        // as well.
        for (const QByteArray& script : {boardScript(), tvCode()}) {
            for (const char* markup : {"innerHTML", "outerHTML", "insertAdjacentHTML", "document.write", "eval("})
                QVERIFY2(!script.contains(markup), markup);
        }
    }

    void theJsonFollowsTheMeetingAndKeepsNamesAsData()
    {
        Running board;
        QVERIFY(!board.failure);
        QJsonObject json = jsonAt(board.port(), "/api/board");
        QCOMPARE(json["state"].toString(), QString("running"));
        // Shown with cursor 0, the board takes the current heat from the results: heat 1 while
        // none is stored, and heat 2 once heat 1 has a result.
        QCOMPARE(json["nowHeat"].toInt(), 1);
        const QJsonObject now = json["now"].toObject();
        QCOMPARE(now["heat"].toInt(), 1);
        const QJsonObject first = now["drivers"].toArray()[0].toObject();
        QCOMPARE(first["car"].toInt(), 1);
        QCOMPARE(first["number"].toInt(), 1);
        QCOMPARE(first["name"].toString(), QString::fromUtf8(hostile));
        // The two heats after the current one, here 2 and 3.
        QCOMPARE(json["next"].toArray().size(), 2);
        QCOMPARE(json["next"].toArray()[1].toObject()["heat"].toInt(), 3);
        QVERIFY(json["last"].isNull());
        QCOMPARE(json["anyResult"].toBool(), false);
        QCOMPARE(json["participants"].toArray().size(), 12);
        // Participant 12 has no name and is still listed, with an empty string.
        QCOMPARE(json["participants"].toArray()[11].toObject()["name"].toString(), QString());
        const QString serial = json["serial"].toString();

        // The text lists cars in finishing order: car 3 wins, car 2 comes last. An empty string
        // back means the result was stored.
        QCOMPARE(QString::fromStdString(storeTyped(board.meeting, 1, "3 1 4 2")), QString());
        board.server.show(board.meeting, 0);
        json = jsonAt(board.port(), "/api/board");
        // Once the new result is shown, the serial must differ from the one read before it.
        // Further down, the participant's JSON must carry the same serial as the board's.
        QVERIFY(json["serial"].toString() != serial);
        QCOMPARE(json["now"].toObject()["heat"].toInt(), 2);
        const QJsonObject last = json["last"].toObject();
        QCOMPARE(last["heat"].toInt(), 1);
        const QJsonObject winner = last["places"].toArray()[0].toObject();
        QCOMPARE(winner["place"].toInt(), 1);
        QCOMPARE(winner["number"].toInt(), 7);
        QCOMPARE(winner["car"].toInt(), 3);
        // With four cars in the heat, first place earns 4 points and fourth place 1, as the check
        // on driver 4 below shows from the other end.
        QCOMPARE(winner["points"].toInt(), 4);
        QCOMPARE(last["corrected"].toBool(), false);
        const QJsonObject leader = json["standings"].toArray()[0].toObject();
        QCOMPARE(leader["number"].toInt(), 7);
        QCOMPARE(leader["points"].toInt(), 4);
        QVERIFY(leader.contains("meetingPoints"));

        // Driver 4 finished fourth in car 2 and drives heat 4 next.
        const QJsonObject own = jsonAt(board.port(), "/api/participant/4");
        // Counted from the current heat: heat 2 is on and the next drive is heat 4, so 4 - 2 = 2.
        QCOMPARE(own["nextText"].toString(), QString("ваш следующий заезд — через 2 заезда"));
        QCOMPARE(own["nextHeat"].toInt(), 4);
        QCOMPARE(own["drives"].toArray().size(), 4);
        const QJsonObject drove = own["drives"].toArray()[0].toObject();
        QCOMPARE(drove["heat"].toInt(), 1);
        QCOMPARE(drove["car"].toInt(), 2);
        QCOMPARE(drove["place"].toInt(), 4);
        QCOMPARE(drove["points"].toInt(), 1);
        QCOMPARE(own["serial"].toString(), json["serial"].toString());

        // A corrected result says so for as long as it is the one shown.
        Meeting corrected = board.meeting;
        // The correction swaps the first two cars and is made on a copy, so board.meeting keeps
        // the first result. Heat 1 already has a result, and it is recordResult, given a time,
        // that leaves the mark of a correction.
        const auto parsed = parseResult("1 3 4 2", heatSeatsOf(corrected, 1));
        QVERIFY(!recordResult(corrected, 1, std::get<ParsedResult>(parsed).result, "2026-12-18 10:00:00"));
        board.server.show(corrected, 0);
        QCOMPARE(jsonAt(board.port(), "/api/board")["last"].toObject()["corrected"].toBool(), true);
        // Back to the uncorrected meeting, so that the next change differs from the state in
        // `json` by the current heat alone.
        board.server.show(board.meeting, 0);

        // Moving "now" on is a change too, and the participant's page follows it.
        board.server.show(board.meeting, 4);
        QVERIFY(jsonAt(board.port(), "/api/board")["serial"].toString() != json["serial"].toString());
        QCOMPARE(jsonAt(board.port(), "/api/participant/4")["nextText"].toString(), QString("вы едете сейчас"));
    }

    void theStateSaysNoMeetingRunningOrOver_data()
    {
        QTest::addColumn<bool>("meeting");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("nowHeat");
        QTest::newRow("no meeting yet") << false << 0 << "none" << 0;
        QTest::newRow("running") << true << 0 << "running" << 1;
        QTest::newRow("moved on") << true << 12 << "running" << 12;
        // The meeting has 12 heats. Cursor 12 is still the last of them, and 13, one past the end,
        // means the meeting is over: `now` is then null, as it is with no meeting.
        QTest::newRow("over") << true << 13 << "over" << 13;
    }

    void theStateSaysNoMeetingRunningOrOver()
    {
        QFETCH(bool, meeting);
        QFETCH(int, cursor);
        QFETCH(QString, state);
        QFETCH(int, nowHeat);
        BoardServer server; // shows no meeting until told
        if (meeting)
            server.show(boardMeeting(), cursor);
        QVERIFY(!server.start(0));
        const QJsonObject json = jsonAt(server.port(), "/api/board");
        QCOMPARE(json["state"].toString(), state);
        QCOMPARE(json["nowHeat"].toInt(), nowHeat);
        QCOMPARE(json["now"].isNull(), state != "running");
    }

    void everyMethodButGetIsRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("POST") << QByteArray("POST / HTTP/1.1\r\nHost: b\r\nContent-Length: 3\r\n\r\nx=1");
        QTest::newRow("PUT") << QByteArray("PUT /api/board HTTP/1.1\r\nHost: b\r\nContent-Length: 2\r\n\r\n{}");
        QTest::newRow("DELETE") << QByteArray("DELETE /api/participant/1 HTTP/1.1\r\nHost: b\r\n\r\n");
        // The replace turns the target "*" into "/", so the row tests the method alone and not an
        // unusual target.
        QTest::newRow("OPTIONS") << QByteArray("OPTIONS * HTTP/1.1\r\nHost: b\r\n\r\n").replace("*", "/");
        QTest::newRow("PATCH") << QByteArray("PATCH / HTTP/1.1\r\nHost: b\r\n\r\n");
        QTest::newRow("unknown method") << QByteArray("BREW /pot HTTP/1.1\r\nHost: b\r\n\r\n");
        // HTTP methods are case-sensitive, so "get" is an unknown method and not a sloppy GET.
        QTest::newRow("lower-case get") << QByteArray("get / HTTP/1.1\r\nHost: b\r\n\r\n");
    }

    void everyMethodButGetIsRefused()
    {
        QFETCH(QByteArray, request);
        Running board;
        QVERIFY(!board.failure);
        const Exchange refused = talk(board.port(), request);
        QCOMPARE(refused.replies.value(0).status, 405);
        // An answer with status 405 has to name the methods that are allowed, and HEAD is one of
        // them.
        QCOMPARE(refused.replies.value(0).headers.value("allow"), QByteArray("GET, HEAD"));
        QCOMPARE(refused.replies.value(0).headers.value("content-type"), QByteArray("text/plain; charset=utf-8"));
        // Asked on a new connection, to show that the refusal did not disturb the server.
        QCOMPARE(fetch(board.port(), "/").status, 200);
    }

    void malformedRequestsGetABadRequestAndTheServerGoesOn_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("no request line") << QByteArray("garbage\r\n\r\n");
        QTest::newRow("no version") << QByteArray("GET /\r\n\r\n");
        QTest::newRow("unknown version") << QByteArray("GET / HTTP/9.9\r\n\r\n");
        QTest::newRow("two spaces") << QByteArray("GET  / HTTP/1.1\r\n\r\n");
        QTest::newRow("not a path") << QByteArray("GET x/ HTTP/1.1\r\n\r\n");
        QTest::newRow("another scheme") << QByteArray("GET ftp://x/ HTTP/1.1\r\n\r\n");
        QTest::newRow("absolute without a host") << QByteArray("GET http:///api/board HTTP/1.1\r\n\r\n");
        QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nHost board\r\n\r\n");
        QTest::newRow("control byte in a header") << QByteArray("GET / HTTP/1.1\r\nHost: b\x01x\r\n\r\n", 29);
        // The length is given because a NUL would otherwise end the string after "Host: b", and
        // the server would be left waiting for the rest of the head. It counts 16 bytes of request
        // line, 9 of header and 4 of line ends, 29 in all.
        QTest::newRow("NUL in a header") << QByteArray("GET / HTTP/1.1\r\nHost: b\0x\r\n\r\n", 29);
        QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nHost: b\r\n x\r\n\r\n");
        QTest::newRow("chunked body") << QByteArray("GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n");
        // Two lengths that disagree leave it unclear where the next request begins, so the request
        // is refused rather than one of them chosen.
        QTest::newRow("two lengths") << QByteArray("GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab");
        QTest::newRow("negative length") << QByteArray("GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n");
        // Also built with its length, 11 bytes and the 4 of the empty line, because there are zero
        // bytes among them.
        QTest::newRow("binary") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15);
    }

    void malformedRequestsGetABadRequestAndTheServerGoesOn()
    {
        QFETCH(QByteArray, request);
        Running board;
        QVERIFY(!board.failure);
        // Waiting for the close and then asking for exactly one reply shows both that the server
        // hangs up after the 400 and that it sends nothing further.
        const Exchange refused = talk(board.port(), request, 1, Until::Closed);
        QVERIFY(refused.closed);
        QCOMPARE(refused.replies.size(), 1);
        QCOMPARE(refused.replies[0].status, 400);
        QCOMPARE(fetch(board.port(), "/api/board").status, 200);
    }

    void oversizedRequestsAreCutOffAndOthersStillServed_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray padding(2000, 'a');
        QTest::newRow("long header") << "GET / HTTP/1.1\r\nX-Pad: " + padding + "\r\n\r\n" << 431;
        QTest::newRow("long path") << "GET /" + padding + " HTTP/1.1\r\n\r\n" << 431;
        // There is no line end anywhere, so the server has to refuse by the number of bytes and
        // cannot wait for the head to finish.
        QTest::newRow("endless head") << QByteArray(100'000, 'G') << 431;
        // No byte of the body is sent: the declared length alone is enough for the refusal, before
        // anything is stored.
        QTest::newRow("declared body") << QByteArray("GET / HTTP/1.1\r\nContent-Length: 100000000\r\n\r\n") << 413;
        QTest::newRow("sent body") << "GET / HTTP/1.1\r\nContent-Length: 2000\r\n\r\n" + padding << 413;
    }

    void oversizedRequestsAreCutOffAndOthersStillServed()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        BoardServer::Limits limits;
        // The padding of 2000 bytes is well past this limit, while the plain request at the end of
        // the test stays far below it.
        limits.maxRequestBytes = 1024;
        Running board(limits);
        QVERIFY(!board.failure);
        const Exchange cut = talk(board.port(), request, 1, Until::Closed);
        QVERIFY(cut.closed);
        // The answer may be lost when the connection is cut mid-request; if
        // it arrives, it says why.
        if (!cut.replies.isEmpty())
            QCOMPARE(cut.replies[0].status, status);
        QCOMPARE(fetch(board.port(), "/").status, 200);
    }

    void theLimitHoldsPerRequestOnAKeptConnection()
    {
        BoardServer::Limits limits;
        limits.maxRequestBytes = 1024;
        Running board(limits);
        QVERIFY(!board.failure);
        // Ten pipelined requests of about 400 bytes, four times the limit in all,
        // one with a small body; a head split anywhere is scanned the same.
        QByteArray requests;
        // Each of these is 395 bytes: 41 before the padding, 350 of padding and 4 of line ends.
        // One alone fits into 1024, three together would not, so a count that is not started
        // afresh for each request fails on the third.
        for (int i = 0; i < 10; ++i)
            requests += "GET /api/board HTTP/1.1\r\nHost: b\r\nX-Pad: " + QByteArray(350, 'p') + "\r\n\r\n";
        requests += "GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello";
        // Ten padded requests and the one with a body make 11 answers.
        const Exchange kept = talk(board.port(), requests, 11);
        QVERIFY(!kept.closed);
        QCOMPARE(kept.replies.size(), 11);
        for (const Reply& reply : kept.replies)
            QCOMPARE(reply.status, 200);
    }

    void theScannerReadsRequestsSplitAnywhere_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("verdict");
        using V = RequestScanner::Verdict;
        QTest::newRow("two requests") << QByteArray("GET / HTTP/1.1\r\nA: b\r\n\r\nGET /x HTTP/1.0\r\n\r\n")
                                      << int(V::Fine);
        // Lines ending in a bare LF are taken as well as those ending in CR LF.
        QTest::newRow("LF only") << QByteArray("GET / HTTP/1.1\nA: b\n\n") << int(V::Fine);
        // The four body bytes are themselves "\r\n\r\n". They have to be skipped by count; read as
        // text they would look like blank lines or the end of a head. The POST behind them shows
        // that the scanner found the right place to go on.
        QTest::newRow("body then a bad request")
            << QByteArray("GET / HTTP/1.1\r\nContent-Length: 4\r\n\r\n\r\n\r\nPOST / HTTP/1.1\r\n\r\n") << int(V::NotAllowed);
        QTest::newRow("blank lines between") << QByteArray("\r\n\r\nGET / HTTP/1.1\r\n\r\n\r\n") << int(V::Fine);
        // 16 bytes of request line, 3 of "X: ", 97 of value and 4 of line ends make exactly 120,
        // the test's limit. One more byte is too many.
        QTest::newRow("head at the limit") << "GET / HTTP/1.1\r\nX: " + QByteArray(97, 'a') + "\r\n\r\n" << int(V::Fine);
        QTest::newRow("head one past") << "GET / HTTP/1.1\r\nX: " + QByteArray(98, 'a') + "\r\n\r\n"
                                       << int(V::HeadTooLarge);
        // The limit covers head and body together: this head is 38 bytes long and 38 + 82 = 120,
        // so a body of 83 goes over.
        QTest::newRow("body at the limit") << "GET / HTTP/1.1\r\nContent-Length: 82\r\n\r\n" + QByteArray(82, 'a')
                                           << int(V::Fine);
        QTest::newRow("body one past") << "GET / HTTP/1.1\r\nContent-Length: 83\r\n\r\n" + QByteArray(83, 'a')
                                       << int(V::BodyTooLarge);
        QTest::newRow("HEAD and absolute form") << QByteArray("HEAD http://b:80/x HTTP/1.1\r\n\r\n") << int(V::Fine);
    }

    void theScannerReadsRequestsSplitAnywhere()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, verdict);
        // A limit of 120 bytes a request.
        RequestScanner whole(120);
        QCOMPARE(int(whole.feed(bytes)), verdict);
        // The same bytes one at a time have to lead to the same verdict, since TCP may split a
        // request anywhere. The loop stops at the first verdict other than Fine, and a fine input
        // is fed to its end.
        RequestScanner byByte(120);
        int seen = int(RequestScanner::Verdict::Fine);
        for (qsizetype i = 0; i < bytes.size() && seen == int(RequestScanner::Verdict::Fine); ++i)
            seen = int(byByte.feed(QByteArrayView(bytes).sliced(i, 1)));
        QCOMPARE(seen, verdict);
    }

    void theScannerGivesEachRequestsPathAndWhetherToKeepTheConnection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("head");
        QTest::addColumn<bool>("keepAlive");
        // The query and the fragment are cut off, but the percent code stays as sent: the path is
        // passed on undecoded.
        QTest::newRow("plain") << QByteArray("GET /a%20b?x=1#y HTTP/1.1\r\n\r\n") << QByteArray("/a%20b") << false << true;
        QTest::newRow("head, close") << QByteArray("HEAD / HTTP/1.1\r\nConnection: close\r\n\r\n") << QByteArray("/")
                                     << true << false;
        // The colons within the brackets belong to the IPv6 host, so the path has to be sought
        // after the whole authority.
        QTest::newRow("absolute") << QByteArray("GET http://[::1]:8080/api/board HTTP/1.1\r\n\r\n")
                                  << QByteArray("/api/board") << false << true;
        // HTTP/1.0 closes unless keep-alive is asked for, and HTTP/1.1 keeps the connection unless
        // close is asked for.
        QTest::newRow("1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << QByteArray("/") << false << false;
        QTest::newRow("1.0 keep-alive") << QByteArray("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n")
                                        << QByteArray("/") << false << true;
        QTest::newRow("with a body") << QByteArray("GET /b HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc")
                                     << QByteArray("/b") << false << true;
    }

    void theScannerGivesEachRequestsPathAndWhetherToKeepTheConnection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, path);
        QFETCH(bool, head);
        QFETCH(bool, keepAlive);
        RequestScanner scanner(1024);
        // Not passed until its last byte has come.
        QCOMPARE(int(scanner.feed(bytes.chopped(1))), int(RequestScanner::Verdict::Fine));
        QVERIFY(scanner.takeRequests().isEmpty());
        QVERIFY(scanner.inRequest());
        QCOMPARE(int(scanner.feed(bytes.right(1))), int(RequestScanner::Verdict::Fine));
        QVERIFY(!scanner.inRequest());
        const QList<HttpRequest> requests = scanner.takeRequests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].path, path);
        QCOMPARE(requests[0].head, head);
        QCOMPARE(requests[0].keepAlive, keepAlive);
    }

    void aBucketTakesABurstAndRefillsEvenly()
    {
        TokenBucket bucket(60); // one a second
        // The bucket starts full with 60 tokens, all taken at time 0. The arguments are points in
        // time in milliseconds, not waiting times.
        for (int i = 0; i < 60; ++i)
            QVERIFY(bucket.take(0));
        QVERIFY(!bucket.take(0));
        // After 999 ms there is 0.999 of a token, which is not enough. The refused take must not
        // throw that part away, or there would be no whole token at 1500.
        QVERIFY(!bucket.take(999));
        // 1.5 tokens have come by now; taking one leaves 0.5, so the next take at the same moment
        // is refused.
        QVERIFY(bucket.take(1'500));
        QVERIFY(!bucket.take(1'500));
        // From 0.5 tokens at 1500 ms the bucket has 59 at 60'000 and the full 60 at 61'000.
        QVERIFY(!bucket.fullAt(60'000));
        QVERIFY(bucket.fullAt(61'000));
    }

    void tooManyRequestsFromOneAddressGet429()
    {
        BoardServer::Limits limits;
        // Three a minute refills one token in 20 seconds, far longer than the test should take, so
        // no refill gets in between the requests.
        limits.requestsPerMinute = 3;
        Running board(limits);
        QVERIFY(!board.failure);
        const QByteArray four = get("/") + get("/api/board") + get("/board.css") + get("/api/board");
        const Exchange burst = talk(board.port(), four, 4);
        QCOMPARE(burst.replies.size(), 4);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(burst.replies[i].status, 200);
        QCOMPARE(burst.replies[3].status, 429);
        QCOMPARE(burst.replies[3].headers.value("retry-after"), QByteArray("60"));
        // A new connection from the same address is refused too: this limit follows the address,
        // not the connection.
        QCOMPARE(fetch(board.port(), "/").status, 429);
        // Another phone on the network is counted on its own.
        const Exchange other = talk(board.port(), get("/"), 1, Until::Answers, QHostAddress("127.0.0.2"));
        QVERIFY(other.connected);
        QCOMPARE(other.replies.value(0).status, 200);
    }

    void connectionsPastTheLimitAreTurnedAway()
    {
        BoardServer::Limits limits;
        limits.maxConnections = 2;
        Running board(limits);
        QVERIFY(!board.failure);
        // The sockets are kept here because destroying one closes it, and the test needs both to
        // go on holding their places.
        std::vector<std::unique_ptr<QTcpSocket>> open;
        for (int i = 0; i < 2; ++i) {
            open.push_back(std::make_unique<QTcpSocket>());
            QTcpSocket& socket = *open.back();
            socket.connectToHost(QHostAddress::LocalHost, board.port());
            // Written before the connection is up: the socket keeps the bytes and sends them once
            // connected.
            socket.write(get("/api/board"));
            QByteArray got;
            // Answered, so the server holds it open.
            QVERIFY(QTest::qWaitFor([&] { return repliesIn(got += socket.readAll()).size() == 1; }, 10'000));
        }
        const Exchange third = talk(board.port(), get("/"), 1, Until::Closed);
        QVERIFY(third.closed);
        // The connection over the limit is accepted just long enough to be told 503, and is then
        // closed.
        QCOMPARE(third.replies.value(0).status, 503);

        open.front()->disconnectFromHost();
        open.erase(open.begin());
        // Once the server has seen it close, there is room again.
        int status = 0;
        // The server learns of the close in its own time, so early attempts may still be turned
        // away. One of the first two sockets stays open, so a successful fetch takes the second of
        // the two places.
        for (int attempt = 0; attempt < 100 && status != 200; ++attempt)
            status = fetch(board.port(), "/").status;
        QCOMPARE(status, 200);
    }

    void anIdleConnectionIsClosed()
    {
        BoardServer::Limits limits;
        limits.idleMs = 50;
        Running board(limits);
        QVERIFY(!board.failure);
        // Nothing is sent at all. As no request was begun, the server closes without an answer; a
        // request begun and not finished in time gets a 408 instead, as a later test shows.
        const Exchange idle = talk(board.port(), "", 1, Until::Closed);
        QVERIFY(idle.closed);
        QVERIFY(idle.replies.isEmpty());
    }

    void theConnectionStaysOpenOnlyWhenTheVersionSaysSo_data()
    {
        // The rows leave out the empty line that ends a head; the test adds it.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QByteArray>("header"); // the answer's Connection
        // A kept HTTP/1.1 connection is the default and gets no Connection header in the answer.
        QTest::newRow("1.1") << QByteArray("GET / HTTP/1.1\r\n") << true << QByteArray();
        QTest::newRow("1.1 close") << QByteArray("GET / HTTP/1.1\r\nConnection: close\r\n") << false
                                   << QByteArray("close");
        // The header is a list, and its words are compared without regard to case: "Close" counts
        // even after "TE".
        QTest::newRow("1.1 close among others") << QByteArray("GET / HTTP/1.1\r\nConnection: TE, Close\r\n")
                                                << false << QByteArray("close");
        QTest::newRow("1.0") << QByteArray("GET / HTTP/1.0\r\n") << false << QByteArray("close");
        QTest::newRow("1.0 keep-alive") << QByteArray("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n") << true
                                        << QByteArray("keep-alive");
    }

    void theConnectionStaysOpenOnlyWhenTheVersionSaysSo()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, kept);
        QFETCH(QByteArray, header);
        Running board;
        QVERIFY(!board.failure);
        // A second request right behind: answered only on a kept connection.
        const QByteArray twice = head + "\r\n" + head + "\r\n";
        // For a connection that should end, waiting for the close proves that the second request
        // was dropped and not merely late.
        const Exchange exchange = talk(board.port(), twice, 2, kept ? Until::Answers : Until::Closed);
        QCOMPARE(exchange.closed, !kept);
        QCOMPARE(exchange.replies.size(), kept ? 2 : 1);
        QCOMPARE(exchange.replies[0].status, 200);
        QCOMPARE(exchange.replies[0].headers.value("connection"), header);
    }

    void pipelinedRequestsAreAnsweredInOrderUntilARefusal_data()
    {
        QTest::addColumn<QByteArray>("requests");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<bool>("closed");
        const QByteArray post = "POST /api/board HTTP/1.1\r\nHost: b\r\nContent-Length: 2\r\n\r\n{}";
        // Three requests but two statuses: the 405 ends the connection, so the GET behind it is
        // never answered.
        QTest::newRow("GET POST GET") << get("/api/board") + post + get("/") << QList<int>{200, 405} << true;
        // A 404 is an ordinary answer and the connection goes on; the malformed request then gets
        // a 400 and is the last one answered.
        QTest::newRow("GET GET malformed GET") << get("/standings") + get("/x") + "GET /\r\n\r\n" + get("/")
                                               << QList<int>{200, 404, 400} << true;
        QTest::newRow("three GETs") << get("/api/board") + get("/nothing") + get("/api/participant/2")
                                    << QList<int>{200, 404, 200} << false;
    }

    void pipelinedRequestsAreAnsweredInOrderUntilARefusal()
    {
        QFETCH(QByteArray, requests);
        QFETCH(QList<int>, statuses);
        QFETCH(bool, closed);
        Running board;
        QVERIFY(!board.failure);
        // The number of statuses expected is also the number of answers to wait for when the
        // connection stays open.
        const Exchange exchange = talk(board.port(), requests, int(statuses.size()), closed ? Until::Closed : Until::Answers);
        QCOMPARE(exchange.closed, closed);
        QList<int> got;
        for (const Reply& reply : exchange.replies)
            got.append(reply.status);
        QCOMPARE(got, statuses);
    }

    void headIsAnsweredAsGetWithoutTheBody()
    {
        Running board;
        QVERIFY(!board.failure);
        // The GET's body gives the length that the answer to HEAD has to announce.
        const Reply full = fetch(board.port(), "/api/board");
        // HEAD, GET and HEAD on one connection: the GET's answer starts right
        // after the HEAD's empty line.
        const QByteArray head = "HEAD /api/board HTTP/1.1\r\nHost: b\r\n\r\n";
        const QByteArray last = "HEAD /x HTTP/1.1\r\nConnection: close\r\n\r\n";
        const Exchange exchange = talk(board.port(), head + get("/api/board") + last, 3, Until::Closed);
        // Cut at the first empty line by hand, since the announced length is not followed by a
        // body. If the server did send one, the rest would not begin with the GET's answer and the
        // checks below would fail.
        const qsizetype firstEnd = exchange.bytes.indexOf("\r\n\r\n") + 4;
        QVERIFY(exchange.bytes.left(firstEnd).startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(exchange.bytes.left(firstEnd).contains("Content-Length: " + QByteArray::number(full.body.size())));
        QVERIFY(exchange.bytes.left(firstEnd).contains("X-Content-Type-Options: nosniff"));
        // Begins with the GET's complete answer, the only one compared here; the last HEAD's
        // answer is looked at in the raw bytes below.
        const QList<Reply> rest = repliesIn(exchange.bytes.mid(firstEnd));
        QCOMPARE(rest.value(0).status, 200);
        QCOMPARE(rest.value(0).body, full.body);
        // The last HEAD's answer has no body either.
        const qsizetype lastStart = exchange.bytes.lastIndexOf("HTTP/1.1 ");
        QVERIFY(exchange.bytes.sliced(lastStart).startsWith("HTTP/1.1 404 "));
        // The empty line of the last answer has to be the very end of what arrived.
        QCOMPARE(exchange.bytes.indexOf("\r\n\r\n", lastStart) + 4, exchange.bytes.size());
    }

    void theAbsoluteFormOfATargetIsTaken_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("content");
        // The port named here is not taken from the running server and the request's Host header
        // says "board", yet the page is served: the host part of the target is cut off and not
        // compared.
        QTest::newRow("with port") << QByteArray("http://127.0.0.1:8080/api/board") << QByteArray("\"serial\"");
        QTest::newRow("scheme in capitals, query") << QByteArray("HTTP://board/participant/3?x=1")
                                                   << QByteArray("data-page=\"participant\"");
        // With no path after the host the target means "/", also when a query follows directly.
        QTest::newRow("no path") << QByteArray("http://board") << QByteArray("data-page=\"now\"");
        QTest::newRow("query only") << QByteArray("http://board?x") << QByteArray("data-page=\"now\"");
    }

    void theAbsoluteFormOfATargetIsTaken()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, content);
        Running board;
        QVERIFY(!board.failure);
        const Reply reply = fetch(board.port(), target);
        QCOMPARE(reply.status, 200);
        QVERIFY2(reply.body.contains(content), reply.body.left(200).constData());
    }

    void aRequestSentTooSlowlyIsCutOff_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("trickle"); // sent again and again
        QTest::addColumn<int>("requestMs");
        QTest::addColumn<int>("idleMs");
        // In each row one of the two deadlines is 200 ms and the other ten minutes, so the close
        // can come only from the one being tested.
        QTest::newRow("a header a byte at a time")
            << QByteArray("GET / HTTP/1.1\r\nX-Slow: ") << QByteArray("a") << 200 << 600'000;
        QTest::newRow("after an answer") << get("/") + "GET / HTTP/1.1\r\nX-Slow: " << QByteArray("a") << 200 << 600'000;
        // Blank lines do not begin a request, so it is the idle deadline that has to end this
        // connection, and it must not start over with each line received.
        QTest::newRow("blank lines only") << QByteArray() << QByteArray("\r\n") << 600'000 << 200;
    }

    void aRequestSentTooSlowlyIsCutOff()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, trickle);
        QFETCH(int, requestMs);
        QFETCH(int, idleMs);
        BoardServer::Limits limits;
        limits.requestMs = requestMs;
        limits.idleMs = idleMs;
        Running board(limits);
        QVERIFY(!board.failure);
        QTcpSocket slow;
        slow.connectToHost(QHostAddress::LocalHost, board.port());
        QVERIFY(QTest::qWaitFor([&] { return slow.state() == QAbstractSocket::ConnectedState; }, 10'000));
        slow.write(start);
        // The number of complete requests in `start`, and so of answers due before the cut: 1 in
        // the row after an answer, 0 in the others.
        const qsizetype answered = start.count("\r\n\r\n");
        // Each byte would have put an idle end off; the deadline holds.
        QByteArray got;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The server may close between two looks, and reading from a closed device only
                // gives a warning, so isOpen() is asked first.
                if (slow.isOpen())
                    got += slow.readAll();
                // One more piece goes out each time the condition is looked at, which keeps the
                // connection from ever falling silent. It starts after the due answers have come
                // and stops once a further one, the refusal, arrives.
                if (slow.state() == QAbstractSocket::ConnectedState && repliesIn(got).size() == answered)
                    slow.write(trickle);
                return slow.state() == QAbstractSocket::UnconnectedState;
            },
            10'000));
        if (slow.isOpen())
            got += slow.readAll();
        const QList<Reply> replies = repliesIn(got);
        QVERIFY(replies.size() >= answered);
        // Trickled bytes may cut the last answer off; if it arrives, it says why.
        if (replies.size() > answered)
            QCOMPARE(replies.last().status, 408);
    }

    void slowConnectionsFromOneAddressLeaveRoomForOthers()
    {
        BoardServer::Limits limits;
        // Four places for each address out of ten leave six free, enough for the two other
        // addresses below even while the slow ones hold on.
        limits.maxConnections = 10;
        limits.maxConnectionsPerAddress = 4;
        limits.requestMs = 600'000; // held for the whole test
        Running board(limits);
        QVERIFY(!board.failure);
        // Twelve trickling requests from one address: four are held, the others turned away.
        std::vector<std::unique_ptr<QTcpSocket>> slow;
        for (int i = 0; i < 12; ++i) {
            slow.push_back(std::make_unique<QTcpSocket>());
            slow.back()->connectToHost(QHostAddress::LocalHost, board.port());
            // A head that never ends, so each accepted connection keeps its place until a
            // deadline, here set ten minutes away.
            slow.back()->write("GET / HTTP/1.1\r\nX-Slow: a");
        }
        const auto closed = [&] {
            return std::count_if(slow.begin(), slow.end(), [](const auto& socket) {
                return socket->state() == QAbstractSocket::UnconnectedState;
            });
        };
        // Twelve less the four allowed for one address makes 8 closed.
        QVERIFY(QTest::qWaitFor([&] { return closed() == 8; }, 10'000));
        // Closed with the request unread, the server may lose its answer to a
        // reset; if it arrives, it says why.
        for (const auto& socket : slow) {
            if (socket->state() == QAbstractSocket::UnconnectedState && socket->isOpen()) {
                const QList<Reply> replies = repliesIn(socket->readAll());
                QVERIFY(replies.isEmpty() || replies[0].status == 503);
            }
        }
        for (const QHostAddress& other : {QHostAddress("127.0.0.2"), QHostAddress("127.0.0.3")}) {
            const Exchange exchange = talk(board.port(), get("/api/board"), 1, Until::Answers, other);
            QVERIFY(exchange.connected);
            QCOMPARE(exchange.replies.value(0).status, 200);
        }
        // Still 8, so serving the others was not paid for by dropping one of the four held
        // connections.
        QCOMPARE(closed(), 8);
    }

    void aFloodOnOneConnectionIsStoppedWhileItsNeighboursGoOn()
    {
        BoardServer::Limits limits;
        limits.requestsPerMinuteOnAConnection = 3;
        Running board(limits);
        QVERIFY(!board.failure);
        const Exchange flood = talk(board.port(), get("/api/board").repeated(5), 5);
        QList<int> statuses;
        for (const Reply& reply : flood.replies)
            statuses.append(reply.status);
        // The limit refuses the surplus requests but leaves the connection open, so all five are
        // answered.
        QCOMPARE(statuses, (QList<int>{200, 200, 200, 429, 429}));
        // Another phone behind the same address.
        QCOMPARE(fetch(board.port(), "/api/board").status, 200);
    }

    void aCrowdBehindOneAddressIsServed()
    {
        // With the limits as shipped: more in a burst from one address than
        // the old 600 a minute, as a hundred phones behind one router polling
        // their JSON make, carried on a few connections to keep the test quick.
        Running board;
        QVERIFY(!board.failure);
        // Eight requests; repeated 12 times they make 96 on a connection and 768 over the eight
        // connections, all from one address.
        const QByteArray page = get("/api/board") + get("/api/participant/3") + get("/board.svg") +
                                get("/api/board") + get("/api/participant/7") + get("/api/participant/12") +
                                get("/api/board") + get("/api/participant/1");
        int answered = 0;
        for (int connection = 0; connection < 8; ++connection) {
            const Exchange exchange = talk(board.port(), page.repeated(12), 96);
            answered += int(std::count_if(exchange.replies.begin(), exchange.replies.end(),
                                          [](const Reply& reply) { return reply.status == 200; }));
        }
        // Only answers with status 200 are counted, so a single 429 or a lost reply makes the sum
        // fall short.
        QCOMPARE(answered, 8 * 96);
    }

    void runningOutOfFileDescriptorsDoesNotStopTheBoard()
    {
        Running board;
        QVERIFY(!board.failure);
        // The listening socket is found among the server's child objects, which lets the test see
        // its accept errors from outside.
        QTcpServer* listener = board.server.findChild<QTcpServer*>();
        QVERIFY(listener);
        bool failed = false;
        connect(listener, &QTcpServer::acceptError, this, [&] { failed = true; });
        rlimit was{};
        QVERIFY(getrlimit(RLIMIT_NOFILE, &was) == 0);
        // Room for a few more files only: the clients below take them, and
        // the server's accept fails.
        const auto open = static_cast<rlim_t>(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
        // Only the soft limit is lowered. The hard one stays, so the process may raise the soft
        // limit again without special rights.
        rlimit tight = was;
        // Both ends of each connection live in this process and need a descriptor each. Six
        // clients can use up the six free places, and nothing is left for the accepted ends.
        tight.rlim_cur = open + 6;
        QVERIFY(setrlimit(RLIMIT_NOFILE, &tight) == 0);
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 0; i < 6; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress::LocalHost, board.port());
        }
        // The outcome is stored and checked only after the old limit is back: QVERIFY returns at
        // once on failure and would leave the tests that follow short of descriptors.
        const bool full = QTest::qWaitFor([&] { return failed; }, 10'000);
        clients.clear();
        QVERIFY(setrlimit(RLIMIT_NOFILE, &was) == 0);
        QVERIFY(full);
        // The board has to accept again after the error, once descriptors are free.
        QCOMPARE(fetch(board.port(), "/api/board").status, 200);
    }

    void addressesNameThisMachineForPhonesAndItListensOnThoseOnly()
    {
        Running board;
        QVERIFY(!board.failure);
        // IPv4 only, as listed: the IPv6 loopback finds nothing (or no IPv6 at all).
        QTcpSocket six;
        // The end state alone would not tell a refused connection from one that was made and then
        // dropped, so the signal sets a flag.
        bool reached = false;
        connect(&six, &QTcpSocket::connected, this, [&] { reached = true; });
        six.connectToHost(QHostAddress::LocalHostIPv6, board.port());
        QVERIFY(QTest::qWaitFor([&] { return six.state() == QAbstractSocket::UnconnectedState; }, 10'000));
        QVERIFY(!reached);
        const QStringList addresses = board.server.addresses();
        QVERIFY(!addresses.isEmpty());
        // Each address is a full link with the port actually in use and a closing slash, ready to
        // be typed or put into a QR code.
        const QRegularExpression shape(QStringLiteral("^http://\\d+\\.\\d+\\.\\d+\\.\\d+:%1/$").arg(board.port()));
        for (const QString& address : addresses) {
            QVERIFY2(shape.match(address).hasMatch(), qPrintable(address));
            // The loopback address only when there is nothing else.
            QVERIFY(!address.startsWith("http://127.") || addresses.size() == 1);
        }
    }

    void qrModulesMakeASquareCode_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("size");
        // Level M in 8-bit mode: up to 14 bytes fit version 1, 26 version 2, 2331 version 40.
        QTest::newRow("short") << QByteArray("http://a.b/") << 21;
        // A code of version v is 17 + 4v modules wide. This text has 28 bytes, too many for
        // version 2, so it needs version 3: 17 + 12 = 29. Likewise version 1 gives 21 and version
        // 40 gives 177.
        QTest::newRow("an address") << QByteArray("http://192.168.100.200:8080/") << 29;
        // The length is passed so that the NUL and the "b" after it belong to the text.
        QTest::newRow("with a NUL") << QByteArray("a\0b", 3) << 21;
        QTest::newRow("largest") << QByteArray(2331, 'x') << 177;
        // One byte more than the largest code can hold gives no modules at all, as an empty text
        // does.
        QTest::newRow("too long") << QByteArray(2332, 'x') << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }

    void qrModulesMakeASquareCode()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, size);
        const auto modules = qrModules(text);
        QCOMPARE(int(modules.size()), size);
        for (const auto& row : modules)
            QCOMPARE(int(row.size()), size);
        // There is no corner to look at when no code was made, and indexing the empty result would
        // run out of bounds.
        if (size == 0)
            return;
        // The finder pattern in the top left corner: a dark ring, a light
        // ring, a dark 3×3 core, and the light separator after it.
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The distance from the pattern's centre (3, 3), counted in square rings: 0 and 1
                // are the core, 2 the light ring, 3 the dark one, 4 the separator. Thus (0, 0) is
                // ring 3 and dark, (1, 1) ring 2 and light, (7, 0) ring 4 and light.
                const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
                const bool dark = ring != 2 && ring != 4;
                QCOMPARE(bool(modules[y][x]), dark);
            }
        }
    }
};

// Starts a QCoreApplication without a display; the event loop it provides is what the sockets,
// timers and waits above run on.
QTEST_GUILESS_MAIN(BoardServerTest)
#include "board_server_test.moc"
