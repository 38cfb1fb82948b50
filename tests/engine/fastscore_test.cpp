/*
 * Checks FastScorer::score against scoreGrid, which serves as the reference for each expected
 * value. The first test scores grids made by fillRandom, over shapes of many sizes and both
 * instruction sets. The second scores hand-written tables that break the seating rules, where a
 * shortcut that relies on those rules would give a different number.
 */
#include "engine/planning/score.h"
#include "engine/search/fastscore.h"
#include "engine/search/fill.h"
#include "tests/engine/table_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvelon {
namespace {

using testing::tableOf;

TEST(FastScorer, GivesTheReferenceScoreOnRandomGrids)
{
    struct Shape {
        std::int32_t peoples, cars, heats;
    };
    // One and several words per participant set (70, 130), empty seats left (7/4/3, 9/4/5),
    // no cars, a single participant.
    const Shape shapes[] = {{16, 4, 16}, {16, 4, 20}, {24, 6, 24}, {40, 8, 40}, {7, 4, 3},  {9, 4, 5},
                            {64, 8, 64}, {70, 7, 70}, {130, 5, 52}, {16, 0, 16}, {1, 1, 2}, {2, 2, 4}};
    for (const BitInstructions instructions : {BitInstructions::Portable, BitInstructions::Processor}) {
        for (const auto& shape : shapes) {
            const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
            // One scorer serves all 25 rounds of a shape, so counts left over from one grid would
            // show as a wrong score on the next.
            FastScorer scorer(params, instructions);
            Random random(31);
            HeatTable grid;
            for (int round = 0; round < 25; ++round) {
                ASSERT_TRUE(fillRandom(params, grid, random));
                ASSERT_EQ(scorer.score(grid), scoreGrid(params, grid))
                    << shape.peoples << "/" << shape.cars << "/" << shape.heats;
            }
        }
    }
}

TEST(FastScorer, CountsTablesThatNoFillWouldMake)
{
    struct Case {
        const char* name;
        GridParams params;
        HeatTable grid;
    };
    // The reference reads any table: a participant twice in one heat meets the
    // others there once, and numbers outside 1..N meet nobody.
    const Case cases[] = {
        {"repeats and misses", makeParams(4, 2, 5, 1), tableOf({{1, 2}, {3, 4}, {1, 2}, {1, 3}, {1, 2}})},
        {"twice in one heat", makeParams(4, 3, 3, 1), tableOf({{1, 1, 2}, {3, 3, 3}, {2, 4, 2}})},
        {"numbers outside the range", makeParams(3, 3, 2, 1), tableOf({{0, 4, -1}, {1, 2, 77}})},
        {"no cars: every pair missed", makeParams(5, 0, 3, 1), HeatTable{}},
    };
    // In the first table the pair 1-2 meets in heats 1, 3 and 5, while 1-4, 2-3 and 2-4 never
    // meet, so repeated and missed pairs are weighed together.
    for (const auto& c : cases) {
        FastScorer scorer(c.params);
        EXPECT_EQ(scorer.score(c.grid), scoreGrid(c.params, c.grid)) << c.name;
    }
}

} // namespace
} // namespace tarvelon
