/*
 * Builds HTTP answers as single byte arrays and adapts finished ones. httpAnswer writes the
 * headers, a blank line and the body; headOnly and withConnection later find that first blank line
 * to cut or insert there. A stored answer can thus serve GET and HEAD, closing or not, without
 * being built again.
 */
#include "board/httpanswer.h"

namespace tarvelon {

namespace {

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

QByteArray typeOf(BodyKind kind)
{
    // Without a default, a compiler can warn when a new kind has no case; Text leaves the switch
    // for the plain type below.
    switch (kind) {
    case BodyKind::Html: return "text/html; charset=utf-8";
    case BodyKind::Css: return "text/css; charset=utf-8";
    case BodyKind::Script: return "text/javascript; charset=utf-8";
    case BodyKind::Json: return "application/json; charset=utf-8";
    case BodyKind::Svg: return "image/svg+xml; charset=utf-8";
    case BodyKind::Text: break;
    }
    return "text/plain; charset=utf-8";
}

} // namespace

QByteArray httpAnswer(int status, BodyKind kind, const QByteArray& body,
                      const QList<QPair<QByteArray, QByteArray>>& extraHeaders, bool close)
{
    QByteArray answer;
    answer.reserve(body.size() + 512);
    answer += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    answer += "Content-Type: " + typeOf(kind) + "\r\n";
    // Counts bytes, not letters: "Да" is 4 in UTF-8. On a connection kept open the client finds
    // the next answer by this number.
    answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    answer += "Cache-Control: no-store\r\n"
              "X-Content-Type-Options: nosniff\r\n"
              "Referrer-Policy: no-referrer\r\n"
              // Only the board's own script, style and JSON; no frames around it.
              "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; "
              "connect-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n";
    for (const auto& [name, value] : extraHeaders)
        answer += name + ": " + value + "\r\n";
    if (close)
        answer += "Connection: close\r\n";
    answer += "\r\n";
    answer += body;
    return answer;
}

QByteArray methodNotAllowedAnswer(bool close)
{
    return httpAnswer(405, BodyKind::Text, "Табло только показывает гонку: можно лишь открывать страницы.\n",
                      {{"Allow", "GET, HEAD"}}, close);
}

QByteArray headOnly(const QByteArray& answer)
{
    // The + 4 keeps the blank line that ends the headers. Content-Length still tells the size of
    // the body left out.
    return answer.left(answer.indexOf("\r\n\r\n") + 4);
}

QByteArray withConnection(const QByteArray& answer, const QByteArray& value)
{
    QByteArray changed = answer;
    // The + 2 steps past the last header's line end, so the new header lands before the blank
    // line. Use it on answers made without `close`, or they would carry two Connection headers.
    return changed.insert(answer.indexOf("\r\n\r\n") + 2, "Connection: " + value + "\r\n");
}

} // namespace tarvelon
