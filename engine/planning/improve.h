#pragma once

#include "engine/failure.h"
#include "engine/planning/grid.h"
#include "engine/progress.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace tarvelon {

// Units of search work that stand for one second when the work, not the
// clock, ends an improvement: about what one thread of a desktop processor does in a second.
inline constexpr double WorkPerSecond = 4.0e8;

struct ImproveOptions {
    double seconds = 10.0;
    std::optional<std::uint64_t> seed; // none: a fresh seed
    // Ends each search thread after seconds * WorkPerSecond units of work
    // instead of on the clock: with a seed and the same number of threads the
    // same grid comes back on any machine, however fast.
    bool fixedWork = false;
    int threads = 0; // search threads; 0 for every hardware thread
    // Starts from finite planes or other designs built directly and searches
    // cyclic grids where they fit; off, only the swaps between heats run
    // (tests of the local search).
    bool constructions = true;
    // Ends each search thread after this many moves (0: no limit).
    std::uint64_t maxMoves = 0;
    // Recounts the whole score after every swap and ends the run with a fault
    // on the first disagreement. Slow; for tests.
    bool checkEveryMove = false;
    // Looks for the lowest score among grids whose heats can be run so that
    // nobody drives two heats in a row, and hands the grid back in that order;
    // where none can be, for the fewest such drives first.
    bool rest = false;
};

// A seed promises the same grid again on any machine: with one, the amount
// of work, not the clock, ends the run.
ImproveOptions withSeedRule(ImproveOptions options);

struct ImproveResult {
    std::int64_t startScore = 0;
    std::int64_t bestScore = 0;  // the score of the grid handed back
    std::int64_t lowerBound = 0; // no grid of these heats scores lower
    bool reachedBound = false;
    bool stopped = false;        // the stop request ended the run
    double seconds = 0.0;
    std::uint64_t moves = 0;     // moves made (swaps, changes of cyclic base heats), over all search threads
    // Fewest and most meetings of one pair in the grid handed back.
    std::int32_t fewestMeetings = 0;
    std::int32_t mostMeetings = 0;
    // Pairs of participants who drive the same heats (twinPairs) in the grid handed back.
    std::int64_t twinPairs = 0;
    // Drives in two heats in a row by one participant, in the order handed back.
    std::int64_t backToBack = 0;
    // With rest: drives back to back remain (the search found no way round
    // them), and none of these heat sizes and drive counts allows avoiding them.
    bool restGivenUp = false;
    bool restImpossible = false;
    // Why the grid was handed back as it came.
    std::optional<Failure> failure;
};

// No grid scores below Tm + 5P - 6 min(P, Tm), with Tm = K M (M - 1) / 2
// meetings in all and P = N (N - 1) / 2 pairs: at best each meeting is a
// pair's first, and a pair left out costs 5 while a second meeting costs 1.
std::int64_t scoreLowerBound(const GridParams& params);

// Lowers the score of rows 1..K, columns 1..M of `grid` in place, until the
// time (or work) limit, the stop request, or a grid that cannot be bettered:
// at the lower bound with pairs meeting as evenly as they can (counts that
// differ by at most one). Where a finite plane fits N, M and K it starts from
// it; otherwise independent local searches run on the threads, with a search
// over cyclic grids where their shape fits, and the best is kept (among equal
// scores, the most even). The grid must keep the seating rules on entry
// (otherwise it is left alone) and keeps them on return; it is never worse
// than on entry, but with rest, which may cost score. `progress` is told,
// from the calling thread and a few dozen times a second at most, the share
// of the limit used and the best score so far.
ImproveResult improveGrid(const GridParams& params, HeatTable& grid, const ImproveOptions& options,
                          const std::atomic<bool>* stop = nullptr, ProgressSink* progress = nullptr);

} // namespace tarvelon
