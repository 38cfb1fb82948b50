/*
 * Turns a socket error from a failed listen into a Russian sentence for the user, naming the port
 * and ending with the advice.
 */
#include "board/listenerror.h"

namespace tarvelon {

QString listenErrorMessage(QAbstractSocket::SocketError error, quint16 port, const QString& advice)
{
    const QString number = QString::number(port);
    switch (error) {
    case QAbstractSocket::AddressInUseError:
        return QStringLiteral("Порт %1 занят другой программой. %2").arg(number, advice);
    case QAbstractSocket::SocketAccessError:
        // The note on low ports fills %2 only below 1024: port 80 gets it, 8080 an empty string.
        // Passing all values to one arg() call keeps a percent sign in the advice from being
        // replaced.
        return QStringLiteral("Порт %1 недоступен: система не разрешает программе открыть его%2. %3")
            .arg(number, port < 1024 ? QStringLiteral(" (порты ниже 1024 — только для администратора)") : QString(),
                 advice);
    case QAbstractSocket::SocketAddressNotAvailableError:
        return QStringLiteral("Не удалось открыть порт %1 для табло: у этого компьютера нет такого адреса. %2")
            .arg(number, advice);
    default:
        return QStringLiteral("Не удалось открыть порт %1 для табло. %2").arg(number, advice);
    }
}

} // namespace tarvelon
