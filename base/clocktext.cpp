/*
 * Formats a duration in seconds as clock text, with hours only from one hour up.
 */
#include "base/clocktext.h"

#include <algorithm>
#include <cmath>

namespace tarvelon {

QString clockText(double seconds)
{
    // Rounding comes before splitting, so 59.6 gives "1:00", not "0:60"; negative durations count
    // as zero.
    const auto total = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
    const long long h = total / 3600;
    const long long m = total / 60 % 60;
    const long long s = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QChar(u'0'));
}

} // namespace tarvelon
