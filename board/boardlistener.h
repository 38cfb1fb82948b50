#pragma once

#include "board/boardlimits.h"

#include <QByteArray>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace tarvelon {

// The board's listening socket and its connections. Reads each connection's
// requests through RequestScanner and answers them in the order sent; keeps
// slow and greedy clients from taking the board from the others: a deadline
// for each request from its first byte, caps on the connections open in all
// and from one address, and request rates per address and per connection.
class BoardListener : public QTcpServer {
public:
    // The whole answer to GET `path` (percent-encoded, without the query).
    using Answer = std::function<QByteArray(const QByteArray& path)>;

    BoardListener(const BoardLimits& limits, Answer answer, QObject* parent = nullptr);
    ~BoardListener() override;
    int openConnections() const;

    // What the connections share: limits, rates and counts.
    struct Shared;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    // Shared with each connection, which may outlive this object's
    // destructor body while QObject deletes the children.
    std::shared_ptr<Shared> shared_;
};

} // namespace tarvelon
