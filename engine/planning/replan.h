#pragma once

#include "engine/failure.h"
#include "engine/planning/grid.h"
#include "engine/planning/improve.h"
#include "engine/progress.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarvelon {

// What changed on the day of a meeting.
struct LineupChange {
    std::int32_t heatsRun = 0;          // heats 1..h have been raced and stay as they are
    std::vector<std::int32_t> leaving;  // participants who leave (numbers of the grid)
    std::int32_t joining = 0;           // newcomers, numbered N + 1, N + 2, ...
};

// One count of new heats the change can be planned with.
struct ReplanCount {
    std::int32_t newHeats = 0;
    // Drives each newcomer gets over the meeting (all of them when equal).
    std::int32_t lateDrivesFewest = 0;
    std::int32_t lateDrivesMost = 0;
    // Every participant present reaches the meeting's number of drives.
    bool everyoneReaches = false;
    // No car is wanted in more new heats than there are, so that nobody need
    // drive one car past their fair share.
    bool fairCars = true;
};

struct ReplanChoices {
    std::int32_t seatsEach = 0;      // R: the meeting's number of drives
    std::vector<ReplanCount> counts; // by ascending count; never empty
    // The smallest that lets everyone reach R with fair cars (or else without),
    // or else the one that gives newcomers most.
    std::size_t preselected = 0;
};

// Why the change cannot be planned on this grid (heats run outside 0..K, a
// leaver who is no participant, more participants or heats than the table
// holds, too few left before the first heat for any heat), or nothing.
std::optional<Failure> checkLineupChange(const GridParams& params, const HeatTable& grid, const LineupChange& change);

// The counts of new heats that can be laid out: every heat with at least two
// participants (one with a single car), full heats first. The change must pass checkLineupChange.
ReplanChoices replanChoices(const GridParams& params, const HeatTable& grid, const LineupChange& change);

// Exchanges a re-plan tries per second asked for when a seed makes it end on
// its amount of work instead of the clock.
inline constexpr double ReplanMovesPerSecond = 5e6;

struct ReplanOptions {
    std::int32_t newHeats = -1;         // -1: the preselected count
    double seconds = 1.0;
    std::optional<std::uint64_t> seed;  // none: a fresh seed
    std::uint64_t maxMoves = 0;         // 0: no limit; with a seed, makes a run repeatable
    // Nobody drives two heats in a row in the new heats, nor the last raced
    // heat and the first new one, before the lowest score; where that cannot
    // be had, as few such drives as the search finds.
    bool rest = false;
};

// A seed promises the same plan again on any machine: with one and no move
// limit of its own, seconds * ReplanMovesPerSecond moves end the run, not the clock.
ReplanOptions withSeedRule(ReplanOptions options);

struct ReplanResult {
    GridParams params;                // the meeting after the change: N + joining, h + new heats
    std::int32_t newHeats = 0;
    std::int32_t seatsEach = 0;       // R: the meeting's number of drives
    std::int32_t lateDrivesFewest = 0;
    std::int32_t lateDrivesMost = 0;
    bool everyoneReaches = false;     // every participant present reaches R
    std::int64_t bestScore = 0;       // of the whole meeting, raced heats included
    std::int64_t lowerBound = 0;      // no plan of these new heats scores lower
    bool reachedBound = false;
    bool stopped = false;
    double seconds = 0.0;
    std::uint64_t moves = 0;
    // Drives past a car's fair share that the search could not remove (0
    // but for meetings whose raced heats leave no way round).
    long long carExcess = 0;
    // Drives in two heats in a row in the new heats and across the seam with
    // the raced ones, in the order handed back.
    std::int64_t backToBack = 0;
    // With rest: no plan of these new heats' sizes and drives can do without them.
    bool restImpossible = false;
    std::optional<Failure> failure;   // the grid was left as it came
};

// Plans heats h + 1.. of `grid` anew for the changed lineup; rows 1..h stay
// byte for byte. In the new heats nobody sits twice in a heat, nobody who
// left drives, everyone present gets up to the meeting's number of drives
// (newcomers as many as the heats allow), heats are full but for the last
// ones, none holds a single participant unless there is one car, and nobody drives one car more
// than ceil(drives / M) times over the whole meeting where the raced heats
// allow it. The memberships are chosen by local search for the lowest score
// of the whole meeting until the time, the moves, the bound or the stop.
ReplanResult replanGrid(const GridParams& params, HeatTable& grid, const LineupChange& change,
                        const ReplanOptions& options, const std::atomic<bool>* stop = nullptr,
                        ProgressSink* progress = nullptr);

// Lowers the score of heats fixedHeats + 1..K by the same local search,
// keeping how often each participant drives in them and how full each heat
// is: the improvement of a grid that is no plain run (a re-planned meeting).
// With rest, drives in two heats in a row after the raced heats go first.
ImproveResult improveAfterFixedHeats(const GridParams& params, HeatTable& grid, std::int32_t fixedHeats,
                                     const ImproveOptions& options, const std::atomic<bool>* stop = nullptr,
                                     ProgressSink* progress = nullptr);

} // namespace tarvelon
