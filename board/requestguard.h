#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace tarvelon {

// One request the scanner passed, as the board needs it.
struct HttpRequest {
    bool head = false;       // HEAD: the GET answer without its body
    QByteArray path;         // percent-encoded as sent, query cut off; "/" at least
    bool keepAlive = true;   // the connection stays open after the answer
    bool http10 = false;     // an HTTP/1.0 client keeps it open only when told so
};

// Follows the bytes of one connection request by request: the board reads
// HTTP itself, since Qt 6.4's parser reads a body of any length into memory,
// answers only the last of pipelined requests and leaves a socket open on
// input it refuses. What the scanner passes is a GET or HEAD whose head and
// body fit the limit.
class RequestScanner {
public:
    enum class Verdict { Fine, HeadTooLarge, BodyTooLarge, NotAllowed, Malformed };

    explicit RequestScanner(int maxRequestBytes) : max_(maxRequestBytes) {}

    // The bytes that arrived since the last call; the first request that
    // breaks a rule gives its verdict, and nothing after it is looked at.
    // The requests before it wait in takeRequests().
    Verdict feed(QByteArrayView data);
    // The requests passed since the last call, in the order sent.
    QList<HttpRequest> takeRequests();
    // Some of a request has arrived, but not all of it.
    bool inRequest() const { return !head_.isEmpty() || bodyLeft_ > 0; }

private:
    Verdict headDone();

    int max_;
    QByteArray head_;
    qint64 bodyLeft_ = 0;
    HttpRequest bodied_; // passed once its body is skipped
    QList<HttpRequest> passed_;
};

// The status and answer for a verdict that refuses the request.
QByteArray refusalAnswer(RequestScanner::Verdict verdict);

} // namespace tarvelon
