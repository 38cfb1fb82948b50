#pragma once

#include "engine/planning/grid.h"

#include <cstdint>
#include <limits>

namespace tarvelon {

inline constexpr std::int64_t MissPenalty = 5;
inline constexpr std::int64_t NoLimit = std::numeric_limits<std::int64_t>::max();

// Pairs among `peoples` participants; none for fewer than two.
constexpr std::int64_t pairsAmong(std::int64_t peoples)
{
    return peoples > 1 ? peoples * (peoples - 1) / 2 : 0;
}

// What one pair that meets k times adds to the score, and how that changes
// when it meets once more, or once less (k >= 1).
constexpr std::int64_t pairScore(int k)
{
    return k == 0 ? MissPenalty : k - 1;
}
constexpr std::int64_t joinScoreChange(int k)
{
    return k == 0 ? -MissPenalty : 1;
}
constexpr std::int64_t leaveScoreChange(int k)
{
    return k == 1 ? MissPenalty : -1;
}

// The score of a grid from its totals: `meetings` meetings of pairs in all,
// bringing together `metPairs` of the `pairs` pairs. A met pair's meetings
// beyond its first cost 1 each, a pair that never meets MissPenalty.
constexpr std::int64_t scoreFromMeetings(std::int64_t meetings, std::int64_t pairs, std::int64_t metPairs)
{
    return meetings + MissPenalty * pairs - (MissPenalty + 1) * metPairs;
}

// Distance from the ideal in which every pair meets in exactly one heat:
// each further meeting of a pair costs 1, a pair that never meets costs 5.
// Pair by pair, heat by heat; the reference for every faster scorer.
// Once the running total reaches `limit` it is returned as it stands, since
// the grid can no longer beat that score.
std::int64_t scoreGrid(const GridParams& params, const HeatTable& grid, std::int64_t limit = NoLimit);

// The two terms of a grid's score: meetings of a pair after its first, and
// pairs that never meet. repeats + MissPenalty * misses == scoreGrid.
struct MeetingTotals {
    std::int64_t repeats = 0;
    std::int64_t misses = 0;

    std::int64_t score() const { return repeats + MissPenalty * misses; }
};
MeetingTotals meetingTotals(const GridParams& params, const HeatTable& grid);

// Pairs of participants who drive exactly the same heats ("twins"): the
// score cannot see them, yet such a pair meets in every heat of theirs and
// each of them meets the rest of the field that much less.
std::int64_t twinPairs(const GridParams& params, const HeatTable& grid);

// Whether participant p drives in heat h (columns 1..M of row h).
bool drivesInHeat(const HeatTable& grid, int heat, int cars, std::int32_t participant);

} // namespace tarvelon
