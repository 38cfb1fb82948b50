/*
 * Checks the scoring of a heat grid, first on small tables counted by hand and then on grids
 * filled at random. In the counted cases a repeated meeting costs 1 and a pair that never meets
 * costs 5. The random grids hold the scoring functions to one another: a score taken with a limit
 * against the full one, and the separate repeats and misses against the total.
 */
#include "engine/planning/score.h"
#include "engine/search/fill.h"
#include "tests/engine/table_helpers.h"

#include <gtest/gtest.h>

namespace tarvelon {
namespace {

using testing::tableOf;

// Four participants make 6 pairs. In the case with both repeats and misses, 1 and 2 meet three
// times, which is 2 repeats, and the pairs 1-4, 2-3 and 2-4 never meet, so the score is 2 + 3 * 5
// = 17.
TEST(ScoreGrid, CountsRepeatsAndMisses)
{
    struct Case {
        const char* name;
        GridParams params;
        HeatTable grid;
        std::int64_t score;
    };
    const Case cases[] = {
        {"two meet in all four heats", makeParams(2, 2, 4, 1), tableOf({{1, 2}, {2, 1}, {1, 2}, {2, 1}}), 3},
        {"every pair exactly once", makeParams(4, 2, 6, 1),
         tableOf({{1, 2}, {3, 4}, {1, 3}, {2, 4}, {1, 4}, {2, 3}}), 0},
        {"four misses", makeParams(4, 2, 2, 1), tableOf({{1, 2}, {3, 4}}), 20},
        {"repeats and misses", makeParams(4, 2, 5, 1), tableOf({{1, 2}, {3, 4}, {1, 2}, {1, 3}, {1, 2}}), 17},
        {"no cars: every pair missed", makeParams(5, 0, 3, 1), HeatTable{}, 50},
        {"a single participant has no pairs", makeParams(1, 1, 2, 1), tableOf({{1}, {1}}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scoreGrid(c.params, c.grid), c.score) << c.name;
}

// Twins drive the same heats, whatever the cars; somebody who drives no
// heat is nobody's twin, and three alike make three pairs.
TEST(TwinPairs, CountsPairsWithTheSameHeats)
{
    struct Case {
        const char* name;
        GridParams params;
        HeatTable grid;
        std::int64_t twins;
    };
    // Three alike in each of two heats make 3 + 3 = 6 pairs. In the last case 3 and 4 share an
    // empty set of heats, yet only the pair 1-2 counts.
    const Case cases[] = {
        {"two in every heat, cars swapped", makeParams(2, 2, 4, 1), tableOf({{1, 2}, {2, 1}, {1, 2}, {2, 1}}), 1},
        {"every pair exactly once", makeParams(4, 2, 6, 1),
         tableOf({{1, 2}, {3, 4}, {1, 3}, {2, 4}, {1, 4}, {2, 3}}), 0},
        {"two halves taking turns", makeParams(4, 2, 4, 1), tableOf({{1, 2}, {3, 4}, {1, 2}, {3, 4}}), 2},
        {"each meets two others once", makeParams(4, 2, 4, 1), tableOf({{1, 2}, {3, 4}, {1, 3}, {2, 4}}), 0},
        {"three alike twice over", makeParams(6, 3, 2, 1), tableOf({{1, 2, 3}, {4, 5, 6}}), 6},
        {"those who never drive are not twins", makeParams(4, 2, 1, 1), tableOf({{1, 2}}), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twinPairs(c.params, c.grid), c.twins) << c.name;
}

TEST(ScoreGrid, StopsEarlyOnlyOnceTheLimitIsReached)
{
    const GridParams params = makeParams(16, 4, 16, 1);
    Random random(3);
    HeatTable grid;
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(fillRandom(params, grid, random));
        const std::int64_t full = scoreGrid(params, grid);
        // A limit equal to the full score goes to the first branch, where the two bounds meet and
        // so demand the exact score. A limit above it must not change the result at all.
        for (std::int64_t limit : {std::int64_t{0}, std::int64_t{1}, full / 2, full, full + 1, full + 100}) {
            const std::int64_t partial = scoreGrid(params, grid, limit);
            if (limit <= full) {
                EXPECT_GE(partial, limit);
                EXPECT_LE(partial, full);
            } else {
                EXPECT_EQ(partial, full);
            }
        }
    }
}

TEST(MeetingTotals, SplitsTheScoreIntoRepeatsAndMisses)
{
    struct Case {
        const char* name;
        GridParams params;
        HeatTable grid;
        std::int64_t repeats;
        std::int64_t misses;
    };
    // In {1, 1, 2} the pair 1-2 meets once, which leaves 1-3 and 2-3 as the 2 misses. In {0, 7, 2}
    // only 2 is one of the three participants, so all 3 pairs are missed.
    const Case cases[] = {
        {"two meet in all four heats", makeParams(2, 2, 4, 1), tableOf({{1, 2}, {2, 1}, {1, 2}, {2, 1}}), 3, 0},
        {"repeats and misses", makeParams(4, 2, 5, 1), tableOf({{1, 2}, {3, 4}, {1, 2}, {1, 3}, {1, 2}}), 2, 3},
        {"no cars: every pair missed", makeParams(5, 0, 3, 1), HeatTable{}, 0, 10},
        {"a participant twice in a heat meets nobody twice", makeParams(3, 3, 1, 1), tableOf({{1, 1, 2}}), 0, 2},
        {"empty seats and strangers are nobody", makeParams(3, 3, 1, 1), tableOf({{0, 7, 2}}), 0, 3},
    };
    for (const auto& c : cases) {
        const MeetingTotals totals = meetingTotals(c.params, c.grid);
        EXPECT_EQ(totals.repeats, c.repeats) << c.name;
        EXPECT_EQ(totals.misses, c.misses) << c.name;
    }

    const GridParams params = makeParams(24, 6, 24, 1);
    Random random(5);
    HeatTable grid;
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(fillRandom(params, grid, random));
        // Ties the weights inside score() to those of scoreGrid, on grids too large to count by
        // hand.
        EXPECT_EQ(meetingTotals(params, grid).score(), scoreGrid(params, grid));
    }
}

} // namespace
} // namespace tarvelon
