#pragma once

#include <QDateTime>
#include <QString>

namespace tarvelon {

// When a result changed, as the results' history keeps it: the local time,
// "2026-12-18 10:42:05", which sorts as it reads.
QString changeTimeOf(const QDateTime& time);
QString changeTimeNow();

} // namespace tarvelon
