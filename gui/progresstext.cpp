#include "gui/progresstext.h"

#include <algorithm>

namespace tarvelon {
namespace {
constexpr std::int32_t Full = 1000;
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
