#include "board/listenerror.h"

namespace tarvelon {

QString listenErrorMessage(QAbstractSocket::SocketError error, quint16 port)
{
    const QString number = QString::number(port);
    switch (error) {
    case QAbstractSocket::AddressInUseError:
        return QStringLiteral("Порт %1 занят другой программой. Выберите другой порт в окне «Табло в сети».").arg(number);
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("Порт %1 недоступен: система не разрешает программе открыть его%2. "
                              "Выберите другой порт в окне «Табло в сети».")
            .arg(number, port < 1024 ? QStringLiteral(" (порты ниже 1024 — только для администратора)") : QString());
    default:
        return QStringLiteral("Не удалось открыть порт %1 для табло. Выберите другой порт в окне «Табло в сети».")
            .arg(number);
    }
}

} // namespace tarvelon
