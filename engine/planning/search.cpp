#include "engine/planning/search.h"

#include <cmath>

namespace tarvelon {

std::optional<std::int64_t> progressValue(double made, double tries)
{
    const long double value = std::nearbyint(static_cast<long double>(made) * 1000.0L / tries);
    // 2^63 is exact in long double; anything at or past it does not fit.
    constexpr long double Limit = 9223372036854775808.0L;
    if (!(value < Limit && value >= -Limit))
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

} // namespace tarvelon
