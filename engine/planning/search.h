#pragma once

#include "engine/failure.h"

#include <cstdint>
#include <optional>

namespace tarvelon {

inline constexpr const char* InvalidFloatingPointOperation = "Invalid floating point operation";
// A run without tries only shows the current meeting again; this is its
// refusal when that meeting has other counts, or there is none.
inline constexpr const char* NoGridForTheseCounts = "Нет расстановки для этих чисел: задайте перебор не меньше 1.";

struct SearchResult {
    bool stopped = false;
    // The first fill gave up so often that the set counts as never completing;
    // the one grid made is built from shuffled orders instead (buildShuffledGrid).
    bool constructed = false;
    double gridsMade = 0.0;                // complete grids generated and scored
    std::optional<std::int64_t> bestScore; // of this run's winner; none when no grid was made
    std::optional<Failure> failure;        // the search ended early on this
};

struct SearchOptions {
    int threads = 0;        // worker threads of the fast search; 0 for every hardware thread
    bool reference = false; // the one-thread search with fillRandom and scoreGrid, drawing from Random(seed)
};

// The progress value after `made` of `tries` grids: made * 1000 / tries in
// extended precision, rounded half to even; none when it does not fit 64 bits.
std::optional<std::int64_t> progressValue(double made, double tries);

} // namespace tarvelon
