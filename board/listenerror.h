#pragma once

#include <QAbstractSocket>
#include <QString>

namespace tarvelon {

// What the user reads when the board cannot listen on `port`, ending with
// `advice`: where to choose another port.
QString listenErrorMessage(QAbstractSocket::SocketError error, quint16 port,
                           const QString& advice = QStringLiteral("Выберите другой порт в окне «Табло в сети»."));

} // namespace tarvelon
