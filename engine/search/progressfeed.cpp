#include "engine/search/progressfeed.h"

#include "engine/planning/search.h"

#include <limits>

namespace tarvelon {

ProgressFeed::ProgressFeed(ProgressSink& sink, double tries)
    : sink_(sink)
    , tries_(tries)
{
}

std::int64_t ProgressFeed::valueAfter(std::uint64_t made) const
{
    // Only the first value can overflow (the caller checks it); later ones stay near 1000.
    return progressValue(static_cast<double>(made), tries_).value_or(std::numeric_limits<std::int64_t>::max());
}

void ProgressFeed::show(std::int64_t value)
{
    if (value != sink_.position())
        sink_.setPosition(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

void ProgressFeed::advanceTo(std::uint64_t made)
{
    if (made <= made_)
        return;
    if (made_ == 0) {
        made_ = 1;
        value_ = valueAfter(1);
        show(value_);
    }
    // The value never falls as grids are added, so the next change is found by
    // bisection, probing first where rounding says it should be.
    while (made_ < made) {
        if (valueAfter(made) == value_) {
            made_ = made;
            return;
        }
        std::uint64_t same = made_;
        std::uint64_t changed = made;
        const long double estimate = (static_cast<long double>(value_) + 0.5L) * tries_ / 1000.0L;
        if (estimate >= 0 && estimate < static_cast<long double>(changed)) {
            const auto guess = static_cast<std::uint64_t>(estimate);
            for (const std::uint64_t probe : {guess, guess + 1}) {
                if (probe > same && probe < changed)
                    (valueAfter(probe) == value_ ? same : changed) = probe;
            }
        }
        while (changed - same > 1) {
            const std::uint64_t middle = same + (changed - same) / 2;
            (valueAfter(middle) == value_ ? same : changed) = middle;
        }
        made_ = changed;
        value_ = valueAfter(changed);
        show(value_);
    }
}

} // namespace tarvelon
