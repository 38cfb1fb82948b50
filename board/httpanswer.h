#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace tarvelon {

// What an answer's body is; it sets the Content-Type (always UTF-8).
enum class BodyKind { Html, Css, Script, Json, Svg, Text };

// A whole HTTP/1.1 answer: status line, the headers every answer of the
// board carries (type, length, no caching, no sniffing, no referrer, the
// content security policy) and the body. `close` asks the client to open a
// new connection for its next request.
QByteArray httpAnswer(int status, BodyKind kind, const QByteArray& body,
                      const QList<QPair<QByteArray, QByteArray>>& extraHeaders = {}, bool close = false);

// The answer to any method but GET and HEAD.
QByteArray methodNotAllowedAnswer(bool close);

// The answer to HEAD: that to GET without its body.
QByteArray headOnly(const QByteArray& answer);

// `answer` with "Connection: `value`" among its headers.
QByteArray withConnection(const QByteArray& answer, const QByteArray& value);

} // namespace tarvelon
