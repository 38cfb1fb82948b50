/*
 * Cuts the byte stream of one connection into requests, however the bytes are split between calls.
 * feed() gathers a head up to its empty line and headDone() parses it; a request without a body is
 * queued at once, one with a body waits in bodied_ until bodyLeft_ bytes have been skipped.
 * takeRequests() empties the queue. The first verdict other than Fine stops the scan, and
 * refusalAnswer() turns that verdict into an HTTP answer.
 */
#include "board/requestguard.h"

#include "board/httpanswer.h"

#include <algorithm>
#include <optional>
#include <utility>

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

// The path of a request target, or nothing for a target the board does not
// take. Visible ASCII only: a target is sent percent-encoded. Besides the
// usual "/path?query", the absolute form "http://host:port/path" that
// proxies and some tools send.
std::optional<QByteArray> pathOf(QByteArrayView target)
{
    // Bytes from 0x80 up fail on either kind of char: they are negative where char is signed and
    // above 0x7e where it is not.
    if (!std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
        return std::nullopt;
    if (target.size() > 7 && target.first(7).compare("http://", Qt::CaseInsensitive) == 0) {
        // The host and port are not looked at: the board answers the same whatever name it was reached by.
        target = target.sliced(7);
        qsizetype hostEnd = target.size();
        for (char stop : {'/', '?', '#'}) {
            const qsizetype at = target.indexOf(stop);
            if (at >= 0)
                hostEnd = std::min(hostEnd, at);
        }
        if (hostEnd == 0)
            return std::nullopt;
        target = target.sliced(hostEnd);
        if (!target.startsWith('/'))
            return QByteArray("/");
    }
    if (!target.startsWith('/'))
        return std::nullopt;
    qsizetype end = target.size();
    for (char stop : {'?', '#'}) {
        const qsizetype at = target.indexOf(stop);
        if (at >= 0)
            end = std::min(end, at);
    }
    return target.first(end).toByteArray();
}

// Whether the connection stays open after the answer: HTTP/1.1 unless the
// client says "close", HTTP/1.0 only when it says "keep-alive".
bool keepsAlive(bool http10, QByteArrayView connection)
{
    bool close = false;
    bool keep = false;
    for (QByteArrayView rest = connection; !rest.isEmpty();) {
        const qsizetype comma = rest.indexOf(',');
        const QByteArrayView token = (comma < 0 ? rest : rest.first(comma)).trimmed();
        rest = comma < 0 ? QByteArrayView() : rest.sliced(comma + 1);
        close = close || token.compare("close", Qt::CaseInsensitive) == 0;
        keep = keep || token.compare("keep-alive", Qt::CaseInsensitive) == 0;
    }
    return !close && (!http10 || keep);
}

bool isFieldValue(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        // Through unsigned, bytes from 0x80 up pass, so UTF-8 text in a header is accepted; a NUL
        // or a '\r' left inside the line is refused.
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
        // Bare "\n" line ends count as well as "\r\n", so both "\n\n" and "\n\r\n" close a head.
        if (head[i - 1] == '\n')
            return i + 1;
        if (i >= 2 && head[i - 1] == '\r' && head[i - 2] == '\n')
            return i + 1;
    }
    return -1;
}

} // namespace

RequestScanner::Verdict RequestScanner::feed(QByteArrayView data)
{
    while (!data.isEmpty()) {
        if (bodyLeft_ > 0) {
            const qsizetype skip = static_cast<qsizetype>(std::min<qint64>(bodyLeft_, data.size()));
            bodyLeft_ -= skip;
            data = data.sliced(skip);
            if (bodyLeft_ == 0)
                passed_.append(bodied_);
            continue;
        }
        if (head_.isEmpty()) {
            // Empty lines between requests are allowed.
            qsizetype blank = 0;
            // Dropped before they reach head_, so they leave inRequest() false and a head starts
            // with its request line.
            while (blank < data.size() && (data[blank] == '\r' || data[blank] == '\n'))
                ++blank;
            data = data.sliced(blank);
            if (data.isEmpty())
                break;
        }
        const qsizetype before = head_.size();
        // One byte past the limit is enough to tell a head that is too long, so head_ holds at
        // most max_ + 1 bytes however much arrives.
        head_.append(data.first(std::min<qsizetype>(data.size(), max_ + 1 - before)));
        // Resumes near the old end instead of rescanning from the start; headEnd() looks back, so
        // an empty line split between two calls is still found.
        const qsizetype end = headEnd(head_, std::max<qsizetype>(0, before - 3));
        if (end < 0) {
            if (head_.size() > max_)
                return Verdict::HeadTooLarge;
            break;
        }
        if (end > max_)
            return Verdict::HeadTooLarge;
        head_.truncate(end);
        // Only end - before bytes of data belonged to this head: with 30 held and the end at 50,
        // 20 are dropped and the rest is body or the next request.
        data = data.sliced(end - before);
        const Verdict verdict = headDone();
        head_.clear();
        if (verdict != Verdict::Fine)
            return verdict;
    }
    return Verdict::Fine;
}

QList<HttpRequest> RequestScanner::takeRequests()
{
    return std::exchange(passed_, {});
}

RequestScanner::Verdict RequestScanner::headDone()
{
    // These views point into head_, which feed() clears only after this returns; whatever the
    // request keeps is copied.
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
    const std::optional<QByteArray> path = pathOf(target);
    if (!isToken(method) || !path || (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return Verdict::Malformed;
    HttpRequest request;
    request.head = method == "HEAD";
    request.path = *path;
    request.http10 = version == "HTTP/1.0";
    QByteArrayView connection;

    qint64 length = 0;
    bool hasLength = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // A space before the colon fails the token test, and so does a folded line that begins
        // with a space.
        if (colon <= 0 || !isToken(line.first(colon)) || !isFieldValue(line.sliced(colon + 1)))
            return Verdict::Malformed;
        const QByteArray name = line.first(colon).toByteArray().toLower();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (name == "connection")
            connection = value;
        if (name == "transfer-encoding")
            return Verdict::Malformed; // no request of the board has a chunked body
        if (name == "content-length") {
            bool ok = false;
            // At most 15 digits cannot overflow a qint64, and the digit test refuses the "+5" or
            // "-5" that toLongLong() would take.
            const qint64 given = value.size() <= 15 && !value.isEmpty() &&
                                         std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })
                                     ? value.toLongLong(&ok)
                                     : -1;
            // The same length given twice passes; two different ones are refused, since the end of
            // the body would be unclear.
            if (!ok || (hasLength && given != length))
                return Verdict::Malformed;
            length = given;
            hasLength = true;
        }
    }
    if (method != "GET" && method != "HEAD")
        return Verdict::NotAllowed;
    // Head and body share the one limit: with max_ 8192 and a head of 200 bytes, a body of 7992
    // still fits. Refused on the stated length, before any of the body is skipped.
    if (head_.size() + length > max_)
        return Verdict::BodyTooLarge;
    request.keepAlive = keepsAlive(request.http10, connection);
    bodyLeft_ = length;
    if (length == 0)
        passed_.append(std::move(request));
    else
        bodied_ = std::move(request);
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

} // namespace tarvelon
