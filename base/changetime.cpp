/*
 * Converts moments to the local zone and formats them with zero-padded fields, dropping
 * milliseconds.
 */
#include "base/changetime.h"

namespace tarvelon {

QString changeTimeOf(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString changeTimeNow()
{
    return changeTimeOf(QDateTime::currentDateTime());
}

} // namespace tarvelon
