#include "engine/planning/order.h"

#include "engine/planning/improve.h"
#include "engine/planning/planner.h"
#include "engine/planning/random.h"
#include "engine/planning/score.h"
#include "engine/planning/search.h"
#include "engine/search/fill.h"
#include "table_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace tarvelon {
namespace {

using testing::seatingFault;
using testing::tableOf;

std::vector<std::vector<std::int32_t>> rowsOf(const GridParams& params, const HeatTable& grid)
{
    std::vector<std::vector<std::int32_t>> rows;
    for (int h = 1; h <= params.heats; ++h)
        rows.emplace_back(grid.row(h) + 1, grid.row(h) + 1 + params.cars);
    return rows;
}

std::unique_ptr<HeatTable> randomGrid(const GridParams& params, std::uint64_t seed)
{
    auto grid = std::make_unique<HeatTable>();
    Random random(seed);
    fillRandom(params, *grid, random);
    return grid;
}

int sharedBetween(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b)
{
    int shared = 0;
    for (const std::int32_t p : a)
        if (p != 0 && std::find(b.begin(), b.end(), p) != b.end())
            ++shared;
    return shared;
}

// The fewest back-to-back drives of any order, by dynamic programming over
// subsets of heats (Held and Karp): a shortest Hamiltonian path.
std::int64_t fewestBackToBack(const std::vector<std::vector<std::int32_t>>& rows)
{
    const int k = static_cast<int>(rows.size());
    constexpr int Unset = std::numeric_limits<int>::max();
    std::vector<int> cost(static_cast<std::size_t>(k) << k, Unset);
    for (int h = 0; h < k; ++h)
        cost[(static_cast<std::size_t>(1u << h) * k) + h] = 0;
    for (unsigned set = 1; set < (1u << k); ++set) {
        for (int last = 0; last < k; ++last) {
            const int here = cost[static_cast<std::size_t>(set) * k + last];
            if (here == Unset)
                continue;
            for (int next = 0; next < k; ++next) {
                if (set & (1u << next))
                    continue;
                int& there = cost[static_cast<std::size_t>(set | (1u << next)) * k + next];
                there = std::min(there, here + sharedBetween(rows[last], rows[next]));
            }
        }
    }
    const unsigned all = (1u << k) - 1;
    return *std::min_element(cost.begin() + static_cast<std::ptrdiff_t>(all) * k, cost.end());
}

// On random grids of many shapes, with and without fixed heats: the same
// heats (cars included) in another order, the fixed ones in place, the score
// and the seating rules kept, and never a worse order than on entry.
TEST(HeatOrder, KeepsHeatsScoreAndRules)
{
    struct Shape {
        int peoples, cars, heats, fixed;
    };
    for (const Shape shape : {Shape{16, 4, 16, 0}, Shape{16, 4, 32, 5}, Shape{8, 4, 16, 0}, Shape{7, 4, 14, 3},
                              Shape{40, 8, 40, 0}, Shape{10, 3, 10, 9}, Shape{5, 5, 4, 0}, Shape{40, 40, 3, 0},
                              Shape{100, 12, 50, 20}}) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(::testing::Message() << shape.peoples << "/" << shape.cars << "/" << shape.heats
                                            << " fixed " << shape.fixed << " seed " << seed);
            auto grid = randomGrid(params, seed);
            const auto rowsBefore = rowsOf(params, *grid);
            const std::int64_t scoreBefore = scoreGrid(params, *grid);
            const HeatOrderQuality before = measureHeatOrder(params, *grid);

            orderHeats(params, *grid, shape.fixed);

            auto rowsAfter = rowsOf(params, *grid);
            for (int h = 0; h < shape.fixed; ++h)
                EXPECT_EQ(rowsAfter[h], rowsBefore[h]);
            auto sortedBefore = rowsBefore;
            std::sort(sortedBefore.begin(), sortedBefore.end());
            std::sort(rowsAfter.begin(), rowsAfter.end());
            EXPECT_EQ(rowsAfter, sortedBefore);
            EXPECT_EQ(scoreGrid(params, *grid), scoreBefore);
            EXPECT_EQ(seatingFault(params, *grid), "");
            if (shape.fixed == 0) {
                EXPECT_LE(measureHeatOrder(params, *grid).backToBack, before.backToBack);
            }
        }
    }
}

// Meetings where everyone can rest between drives get no back-to-back drive,
// and one where everyone drives every second heat gets the fewest possible.
// (Grids improved to their best score leave few heats without a shared
// driver, and often no order without back-to-back drives at all.)
TEST(HeatOrder, ReachesFewestBackToBack)
{
    for (const auto& [peoples, cars, heats] : {std::tuple{16, 4, 16}, std::tuple{24, 6, 24}, std::tuple{40, 8, 40}}) {
        const GridParams params = makeParams(peoples, cars, heats, 1);
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            auto grid = randomGrid(params, seed);
            EXPECT_EQ(orderHeats(params, *grid).backToBack, 0) << peoples << "/" << cars << "/" << heats << " seed " << seed;
            EXPECT_EQ(measureHeatOrder(params, *grid).backToBack, 0);
        }
    }
    const GridParams everySecond = makeParams(8, 4, 16, 1);
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        auto grid = randomGrid(everySecond, seed);
        if (seed > 3) {
            ImproveOptions options;
            options.seed = seed;
            options.maxMoves = 5000;
            improveGrid(everySecond, *grid, options);
        }
        const std::int64_t fewest = fewestBackToBack(rowsOf(everySecond, *grid));
        EXPECT_EQ(orderHeats(everySecond, *grid).backToBack, fewest) << "seed " << seed;
    }
}

// With back-to-back drives gone, the rest comes next: three pairs that each
// drive twice can all rest two heats.
TEST(HeatOrder, LengthensTheShortestRest)
{
    const GridParams params = makeParams(6, 2, 6, 1);
    HeatTable grid = tableOf({{1, 2}, {1, 2}, {3, 4}, {3, 4}, {5, 6}, {5, 6}});
    const HeatOrderQuality before = measureHeatOrder(params, grid);
    EXPECT_EQ(before.backToBack, 6);
    EXPECT_EQ(before.shortestRest, 0);

    const HeatOrderQuality after = orderHeats(params, grid);
    EXPECT_EQ(after.backToBack, 0);
    EXPECT_EQ(after.shortestRest, 2);
    EXPECT_EQ(after.atShortestRest, 6);
    EXPECT_DOUBLE_EQ(after.spreadDeviation, 0.0);
}

// Fixed heats stay and count as driven: who drove last in them does not come
// first after them when someone else can.
TEST(HeatOrder, FixedHeatsCountAsDriven)
{
    const GridParams params = makeParams(6, 2, 4, 1);
    HeatTable grid = tableOf({{1, 2}, {1, 3}, {4, 5}, {6, 2}});
    const HeatOrderQuality quality = orderHeats(params, grid, 1);
    EXPECT_EQ(grid.at(1, 1), 1);
    EXPECT_EQ(grid.at(1, 2), 2);
    EXPECT_EQ(quality.backToBack, 0);
    EXPECT_EQ(grid.at(2, 1), 4);
    EXPECT_EQ(grid.at(2, 2), 5);
}

// The planner's improvement ends in this order, and ordering a meeting
// reorders its heats without changing its score.
TEST(HeatOrder, PlannerOrdersAMeetingsHeats)
{
    MeetingPlanner planner;
    NullProgress sink;
    EXPECT_FALSE(MeetingPlanner::order(Meeting{}).has_value());

    const GridParams params = makeParams(16, 4, 16, 20);
    planner.useFixedSeed(3);
    const Meeting searched = planner.findBestGrid(params, sink).meeting;
    const std::int64_t score = scoreGrid(params, *tableOf(searched));
    const auto ordered = MeetingPlanner::order(searched);
    ASSERT_TRUE(ordered.has_value());
    EXPECT_EQ(ordered->result.backToBack, 0);
    EXPECT_EQ(measureHeatOrder(params, *tableOf(ordered->meeting)).backToBack, 0);
    EXPECT_EQ(scoreGrid(params, *tableOf(ordered->meeting)), score);

    ImproveOptions options;
    options.maxMoves = 100000;
    const Planned<ImproveResult> improved = planner.improve(ordered->meeting, options);
    ASSERT_FALSE(improved.result.failure.has_value());
    const auto grid = tableOf(improved.meeting);
    EXPECT_EQ(scoreGrid(params, *grid), improved.result.bestScore);
    // Ordering the improved grid again finds nothing better: it is ordered.
    auto again = std::make_unique<HeatTable>();
    again->copyFrom(*grid, 16, 4);
    EXPECT_EQ(measureHeatOrder(params, *grid).backToBack, orderHeats(params, *again).backToBack);
}

TEST(HeatOrder, MeasuresTheOrderAsItStands)
{
    const GridParams params = makeParams(4, 2, 4, 1);
    // Participant 1 in heats 1, 2; 2 in 1, 4; 3 in 2, 3; 4 in 3, 4.
    const HeatTable grid = tableOf({{1, 2}, {1, 3}, {3, 4}, {4, 2}});
    const HeatOrderQuality quality = measureHeatOrder(params, grid);
    EXPECT_EQ(quality.backToBack, 3);
    EXPECT_EQ(quality.shortestRest, 0);
    EXPECT_EQ(quality.atShortestRest, 3);
    // Ideal gap 2: gaps 1, 3, 1, 1.
    EXPECT_DOUBLE_EQ(quality.spreadDeviation, 1.0);

    const GridParams once = makeParams(4, 2, 2, 1);
    const HeatTable single = tableOf({{1, 2}, {3, 4}});
    EXPECT_EQ(measureHeatOrder(once, single).shortestRest, -1);
    EXPECT_EQ(measureHeatOrder(once, single).backToBack, 0);
}

} // namespace
} // namespace tarvelon
