#pragma once

#include <QAbstractSocket>
#include <QString>

namespace tarvelon {

// What the user reads when the board cannot listen on `port`.
QString listenErrorMessage(QAbstractSocket::SocketError error, quint16 port);

} // namespace tarvelon
