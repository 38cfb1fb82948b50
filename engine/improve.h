#pragma once

#include "engine/failure.h"
#include "engine/grid.h"
#include "engine/progress.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace tarvelon {

struct ImproveOptions {
    double seconds = 10.0;
    std::uint64_t seed = 0; // 0: a fresh seed
    // Ends the run after this many swaps (0: no limit), which with a fixed seed
    // makes a run repeatable whatever the speed of the machine.
    std::uint64_t maxMoves = 0;
    // Recounts the whole score after every swap and ends the run with a fault
    // on the first disagreement. Slow; for tests.
    bool checkEveryMove = false;
};

struct ImproveResult {
    std::int64_t startScore = 0;
    std::int64_t bestScore = 0;  // the score of the grid handed back
    std::int64_t lowerBound = 0; // no grid of these heats scores lower
    bool reachedBound = false;
    bool stopped = false;        // the stop request ended the run
    double seconds = 0.0;
    std::uint64_t moves = 0;     // swaps made
    // Why the grid was handed back as it came.
    std::optional<Failure> failure;
};

// No grid scores below Tm + 5P - 6 min(P, Tm), with Tm = K M (M - 1) / 2
// meetings in all and P = N (N - 1) / 2 pairs: at best each meeting is a
// pair's first, and a pair left out costs 5 while a second meeting costs 1.
std::int64_t scoreLowerBound(const GridParams& params);

// Lowers the score of rows 1..K, columns 1..M of `grid` in place by local
// search, until the time limit, the stop request, or the lower bound. The grid
// must keep the seating rules on entry (otherwise it is left alone) and keeps
// them on return; it is the best found, never worse than on entry.
// `progress` is told, a few dozen times a second at most, the elapsed share
// of the time limit and the best score so far.
ImproveResult improveGrid(const GridParams& params, HeatTable& grid, const ImproveOptions& options,
                          const std::atomic<bool>* stop = nullptr, ProgressSink* progress = nullptr);

} // namespace tarvelon
