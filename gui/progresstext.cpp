#include "gui/progresstext.h"

#include <algorithm>
#include <cmath>

namespace tarvelon {
namespace {
constexpr std::int32_t Full = 1000;
}

QString clockText(double seconds)
{
    const auto total = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
    const long long h = total / 3600;
    const long long m = total / 60 % 60;
    const long long s = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QChar(u'0'));
}

QString progressBarText(std::int32_t position, std::optional<double> secondsLeft)
{
    // Whole percents, rounded down: the bar says 100% only when the run is done.
    const QString done = QStringLiteral("%1%").arg(std::clamp(position, 0, Full) / 10);
    if (!secondsLeft)
        return done;
    return done + QStringLiteral(" — осталось ") + clockText(*secondsLeft);
}

std::optional<double> TimeLeftEstimate::update(std::int32_t position, double elapsedSeconds)
{
    // A bar that went back belongs to a job that started afresh.
    if (!first_ || position < first_->position) {
        first_ = Mark{position, elapsedSeconds};
        return std::nullopt;
    }
    const double moved = position - first_->position;
    const double spent = elapsedSeconds - first_->seconds;
    if (elapsedSeconds < ShownAfterSeconds || moved <= 0 || spent <= 0 || position >= Full)
        return std::nullopt;
    return (Full - position) * spent / moved;
}

} // namespace tarvelon
