#pragma once

#include "base/clocktext.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tarvelon {

// The text on the progress bar: the share done and, on long runs, the time left.

// "42%", or "42% — осталось 1:05" when the time left is known. `position` is
// the bar's 0..1000 (above 1000 reads as done).
QString progressBarText(std::int32_t position, std::optional<double> secondsLeft);

// Guesses the time left from how fast the bar has moved since a run began.
// The bar starts where the previous run left it, so the pace is taken from
// the run's first value on.
class TimeLeftEstimate {
public:
    // Below this much time the guess jumps about too much to be shown.
    static constexpr double ShownAfterSeconds = 3.0;

    void restart() { first_.reset(); }
    // The time left after the bar reached `position` at `elapsedSeconds` since the run began.
    std::optional<double> update(std::int32_t position, double elapsedSeconds);

private:
    struct Mark {
        std::int32_t position;
        double seconds;
    };
    std::optional<Mark> first_;
};

} // namespace tarvelon
