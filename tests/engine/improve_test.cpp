#include "engine/planning/improve.h"
#include "engine/improve/meeting_state.h"
#include "engine/planning/order.h"
#include "engine/planning/planner.h"
#include "engine/planning/score.h"
#include "engine/planning/search.h"
#include "engine/search/fill.h"
#include "tests/engine/table_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace tarvelon {
namespace {

using testing::seatingFault;
using testing::tableOf;
using testing::nameOf;
using testing::Shape;

std::unique_ptr<HeatTable> randomGrid(const GridParams& params, std::uint64_t seed)
{
    auto grid = std::make_unique<HeatTable>();
    Random random(seed);
    EXPECT_TRUE(fillRandom(params, *grid, random));
    return grid;
}

using testing::sameRectangle;

// Runs that end on the bound, the move limit or at once, not on the clock.
ImproveOptions withSeed(std::uint64_t seed, std::uint64_t maxMoves)
{
    ImproveOptions options;
    options.seconds = 60;
    options.seed = seed;
    options.maxMoves = maxMoves;
    return options;
}

TEST(ScoreLowerBound, CountsMeetingsAgainstPairs)
{
    struct Case {
        Shape shape;
        std::int64_t bound;
    };
    const Case cases[] = {
        {{16, 4, 16}, 120}, {{16, 4, 20}, 0},  {{16, 4, 32}, 72},  {{24, 6, 24}, 84},
        {{40, 8, 40}, 340}, {{32, 8, 40}, 624}, {{20, 5, 20}, 10}, {{32, 4, 80}, 80},
        {{49, 7, 56}, 0},   {{16, 0, 16}, 600}, {{1, 1, 2}, 0},    {{5, 5, 5}, 40},
    };
    for (const auto& c : cases) {
        const GridParams params = makeParams(c.shape.peoples, c.shape.cars, c.shape.heats, 1);
        EXPECT_EQ(scoreLowerBound(params), c.bound) << nameOf(c.shape);
    }
}

// Many random starts of many shapes: one car cap and two, uneven spreads that
// leave seats empty, and swaps that share members between the two heats.
TEST(ImproveGrid, KeepsTheSeatingRulesAndNeverWorsens)
{
    const Shape shapes[] = {{16, 4, 16}, {16, 4, 20}, {16, 4, 32}, {6, 4, 3},  {6, 4, 12}, {7, 4, 14},
                            {9, 3, 12},  {10, 4, 15}, {24, 6, 24}, {20, 5, 20}, {7, 3, 5},  {10, 4, 7},
                            {9, 6, 12},  {8, 2, 20}};
    for (const Shape& shape : shapes) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            auto grid = randomGrid(params, seed);
            const std::int64_t before = scoreGrid(params, *grid);
            const ImproveResult result = improveGrid(params, *grid, withSeed(seed, 300));
            SCOPED_TRACE(nameOf(shape) + " seed " + std::to_string(seed));
            ASSERT_EQ(seatingFault(params, *grid), "");
            EXPECT_FALSE(result.failure.has_value());
            EXPECT_EQ(result.startScore, before);
            EXPECT_EQ(result.bestScore, scoreGrid(params, *grid));
            EXPECT_LE(result.bestScore, result.startScore);
            EXPECT_GE(result.bestScore, result.lowerBound);
            EXPECT_EQ(result.reachedBound, result.bestScore == result.lowerBound);
        }
    }
}

TEST(ImproveGrid, RunningScoreMatchesAFullRecountAfterEveryMove)
{
    // 20/5/20 never reaches its bound, so its runs also go through the shakes
    // after a stall; 16/4/32 removes misses rather than repeats; 7/3/5 has an
    // empty seat; the small heats of 8/3/8 often share members.
    const Shape shapes[] = {{20, 5, 20}, {16, 4, 32}, {16, 4, 16}, {10, 4, 15}, {7, 3, 5}, {8, 3, 8}};
    for (const Shape& shape : shapes) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            auto grid = randomGrid(params, seed);
            ImproveOptions options = withSeed(seed, shape.peoples == 20 ? 5000 : 500);
            options.checkEveryMove = true;
            options.constructions = false; // the swaps alone, from the random grid
            const ImproveResult result = improveGrid(params, *grid, options);
            SCOPED_TRACE(nameOf(shape) + " seed " + std::to_string(seed));
            EXPECT_FALSE(result.failure.has_value());
            EXPECT_GT(result.moves, 0u);
            EXPECT_EQ(seatingFault(params, *grid), "");
            EXPECT_EQ(result.bestScore, scoreGrid(params, *grid));
        }
    }
}

TEST(ImproveGrid, ReachesTheBoundOnSmallGrids)
{
    // Designs where every pair meets once (13/4/13, 21/5/21, 9/3/12, 7/3/7),
    // where no pair meets twice (16/4/16) or none is missed (16/4/32).
    const Shape shapes[] = {{13, 4, 13}, {16, 4, 16}, {16, 4, 20}, {16, 4, 32},
                            {21, 5, 21}, {9, 3, 12},  {7, 3, 7},   {24, 6, 24}};
    for (const Shape& shape : shapes) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            auto grid = randomGrid(params, seed);
            // Far more swaps than any of these needs, and a cap should one fail.
            const ImproveResult result = improveGrid(params, *grid, withSeed(seed, 100000));
            SCOPED_TRACE(nameOf(shape) + " seed " + std::to_string(seed));
            EXPECT_TRUE(result.reachedBound);
            EXPECT_EQ(result.bestScore, scoreLowerBound(params));
            EXPECT_EQ(scoreGrid(params, *grid), scoreLowerBound(params));
            EXPECT_EQ(seatingFault(params, *grid), "");
        }
    }
}

TEST(ImproveGrid, ReachesDesignsWhereEveryPairMeetsOnceWithoutTheCyclicSearch)
{
    // Out of easy reach of translates alone; built directly within a small
    // seeded budget of work, the same grid twice, and with rest in a restful order.
    const Shape shapes[] = {{49, 4, 196}, {52, 4, 221}, {64, 4, 336}, {65, 5, 208}, {85, 5, 357}};
    for (const Shape& shape : shapes) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        std::unique_ptr<HeatTable> grids[3];
        for (int run = 0; run < 3; ++run) {
            const bool rest = run == 2;
            SCOPED_TRACE(nameOf(shape) + (rest ? " with rest" : ""));
            grids[run] = randomGrid(params, 1);
            ImproveOptions options;
            options.seconds = 0.01;
            options.seed = 1;
            options.fixedWork = true;
            options.threads = 2;
            options.rest = rest;
            const ImproveResult result = improveGrid(params, *grids[run], options);
            EXPECT_FALSE(result.failure.has_value());
            EXPECT_EQ(result.bestScore, 0);
            EXPECT_EQ(scoreGrid(params, *grids[run]), 0);
            EXPECT_EQ(seatingFault(params, *grids[run]), "");
            if (rest) {
                EXPECT_EQ(result.backToBack, 0);
            }
        }
        EXPECT_TRUE(sameRectangle(*grids[0], *grids[1], shape.heats, shape.cars)) << nameOf(shape);
    }
}

TEST(ImproveGrid, IsRepeatableWithAFixedSeed)
{
    const GridParams params = makeParams(20, 5, 20, 1);
    auto first = randomGrid(params, 4);
    auto second = std::make_unique<HeatTable>(*first);
    const ImproveResult a = improveGrid(params, *first, withSeed(77, 800));
    const ImproveResult b = improveGrid(params, *second, withSeed(77, 800));
    EXPECT_EQ(a.bestScore, b.bestScore);
    EXPECT_EQ(a.moves, b.moves);
    EXPECT_TRUE(sameRectangle(*first, *second, 20, 5));
}

// Fewest and most meetings of a pair, counted from the table.
std::pair<int, int> meetingRange(const GridParams& params, const HeatTable& grid)
{
    std::vector<std::vector<int>> heats(static_cast<std::size_t>(params.heats));
    for (int h = 1; h <= params.heats; ++h)
        for (int c = 1; c <= params.cars; ++c)
            if (grid.at(h, c) != 0)
                heats[h - 1].push_back(grid.at(h, c) - 1);
    const MeetingState state(params.peoples, heats, MeetingState::Focus::Repeats);
    return {state.fewestMeetings(), state.mostMeetings()};
}

TEST(ImproveGrid, ASeedAndAThreadCountRepeatWhateverTheClock)
{
    // The work, not the clock, ends these runs; seed 0 is a seed like any other.
    // 20/5/20 never reaches its bound, so every run uses its whole budget.
    const GridParams params = makeParams(20, 5, 20, 1);
    for (const int threads : {1, 2, 3}) {
        auto first = randomGrid(params, 4);
        auto second = std::make_unique<HeatTable>(*first);
        ImproveOptions options;
        options.seconds = 0.01;
        options.seed = 0;
        options.fixedWork = true;
        options.threads = threads;
        const ImproveResult a = improveGrid(params, *first, options);
        const ImproveResult b = improveGrid(params, *second, options);
        SCOPED_TRACE(std::to_string(threads) + " threads");
        EXPECT_GT(a.moves, 0u);
        EXPECT_EQ(a.bestScore, b.bestScore);
        EXPECT_EQ(a.moves, b.moves);
        EXPECT_TRUE(sameRectangle(*first, *second, 20, 5));
    }

    // Through the planner: its fixed seed, even 0, makes the improvement repeat.
    const auto improvedOnce = [] {
        MeetingPlanner planner;
        planner.useFixedSeed(0);
        NullProgress sink;
        const GridParams run = makeParams(22, 5, 22, 3);
        const Meeting searched = planner.findBestGrid(run, sink).meeting;
        ImproveOptions options;
        options.seconds = 0.01;
        options.threads = 2;
        const Planned<ImproveResult> improved = planner.improve(searched, options);
        EXPECT_FALSE(improved.result.failure.has_value());
        return tableOf(improved.meeting);
    };
    EXPECT_TRUE(sameRectangle(*improvedOnce(), *improvedOnce(), 22, 5));
}

TEST(ImproveGrid, PrefersEvenMeetingsAmongGridsAtTheBound)
{
    // Every pair can meet once or twice in the first two; the score alone
    // left a pair meeting five or six times. In the third every pair meets
    // exactly twice. With and without the planes and cyclic grids.
    struct Case {
        Shape shape;
        int fewest, most;
    };
    const Case cases[] = {{{16, 4, 32}, 1, 2}, {{24, 6, 24}, 1, 2}, {{10, 4, 15}, 2, 2}};
    for (const auto& [shape, fewest, most] : cases) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        for (const bool constructions : {false, true}) {
            auto grid = randomGrid(params, 3);
            ImproveOptions options = withSeed(3, 200000);
            options.constructions = constructions;
            const ImproveResult result = improveGrid(params, *grid, options);
            SCOPED_TRACE(nameOf(shape) + (constructions ? " with constructions" : " swaps alone"));
            EXPECT_TRUE(result.reachedBound);
            EXPECT_EQ(seatingFault(params, *grid), "");
            EXPECT_EQ(result.fewestMeetings, fewest);
            EXPECT_EQ(result.mostMeetings, most);
            EXPECT_EQ(meetingRange(params, *grid), std::pair(fewest, most));
        }
    }
}

// With rest the grid comes back in an order where nobody drives two heats in
// a row: at the bound where such grids reach it (16/4/16, 10/4/15), above it
// where they cannot: in the planes 13/4/13, 9/3/12 and 16/4/20 every two
// heats share a driver but for parallel ones, and no order runs through the
// parallel classes. From the swaps alone and with the constructions, whose
// grids have no order of their own.
TEST(ImproveGrid, WithRestHandsBackAGridInAnOrderWithoutBackToBackDrives)
{
    struct Case {
        Shape shape;
        bool atBound;
    };
    const Case cases[] = {{{16, 4, 16}, true}, {{9, 3, 12}, false}, {{16, 4, 20}, false}, {{13, 4, 13}, false},
                          {{10, 4, 15}, true}};
    for (const auto& [shape, atBound] : cases) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        for (const bool constructions : {false, true}) {
            auto grid = randomGrid(params, 5);
            ImproveOptions options = withSeed(5, atBound ? 20000 : 4000);
            options.rest = true;
            options.constructions = constructions;
            options.checkEveryMove = !constructions && shape.peoples < 16;
            const ImproveResult result = improveGrid(params, *grid, options);
            SCOPED_TRACE(nameOf(shape) + (constructions ? " with constructions" : " swaps alone"));
            EXPECT_FALSE(result.failure.has_value());
            EXPECT_EQ(seatingFault(params, *grid), "");
            EXPECT_EQ(result.bestScore, scoreGrid(params, *grid));
            EXPECT_LE(result.bestScore, result.startScore);
            EXPECT_EQ(result.backToBack, 0);
            EXPECT_EQ(measureHeatOrder(params, *grid).backToBack, 0);
            EXPECT_FALSE(result.restGivenUp);
            EXPECT_FALSE(result.restImpossible);
            EXPECT_EQ(result.reachedBound, atBound);
        }
    }
}

// Where every two heats share a driver (6/4/12: 2 of them at least), rest
// is out of reach: the fewest drives back to back, (K - 1) (2 M - N), and it
// says so. In 8/4/16 everyone drives every second heat: the two halves of the
// field take turns, and that is what rest costs.
TEST(ImproveGrid, WithRestOutOfReachGivesTheFewestBackToBackDrives)
{
    struct Case {
        Shape shape;
        std::int64_t backToBack;
        bool impossible;
    };
    const Case cases[] = {{{6, 4, 12}, 22, true}, {{7, 4, 7}, 6, true}, {{8, 4, 16}, 0, false}};
    for (const auto& [shape, backToBack, impossible] : cases) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        auto grid = randomGrid(params, 2);
        ImproveOptions options = withSeed(2, 20000);
        options.rest = true;
        const ImproveResult result = improveGrid(params, *grid, options);
        SCOPED_TRACE(nameOf(shape));
        EXPECT_EQ(seatingFault(params, *grid), "");
        EXPECT_EQ(result.backToBack, backToBack);
        EXPECT_EQ(measureHeatOrder(params, *grid).backToBack, backToBack);
        EXPECT_EQ(result.restImpossible, impossible);
        EXPECT_EQ(result.restGivenUp, backToBack > 0);
    }
}

// The planner hands back the order it counts, with rest and without; without,
// a near perfect 24/6/24 has a driver in nearly every two heats in a row.
TEST(PlannerImprove, CountsTheBackToBackDrivesOfTheOrderHandedBack)
{
    for (const bool rest : {false, true}) {
        MeetingPlanner planner;
        planner.useFixedSeed(1);
        NullProgress sink;
        const GridParams params = makeParams(24, 6, 24, 20);
        const Meeting searched = planner.findBestGrid(params, sink).meeting;
        ImproveOptions options;
        options.seconds = 0.2;
        options.threads = 2;
        options.rest = rest;
        const Planned<ImproveResult> improved = planner.improve(searched, options);
        const ImproveResult& result = improved.result;
        SCOPED_TRACE(rest ? "rest" : "no rest");
        EXPECT_FALSE(result.failure.has_value());
        EXPECT_EQ(result.backToBack, measureHeatOrder(params, *tableOf(improved.meeting)).backToBack);
        EXPECT_EQ(result.restGivenUp, rest && result.backToBack > 0);
        if (rest) {
            EXPECT_EQ(result.backToBack, 0);
        } else {
            EXPECT_GT(result.backToBack, 0);
        }
    }
}

TEST(ImproveGrid, StartsFromABentPlaneNearAPlanesSize)
{
    // 56/8/56 is one participant short of PG(2, 7): a handful of moves from the
    // bent plane land far below what the swaps alone reach from a random grid.
    const GridParams params = makeParams(56, 8, 56, 1);
    std::int64_t gaps[2] = {};
    for (const bool constructions : {false, true}) {
        auto grid = randomGrid(params, 4);
        ImproveOptions options = withSeed(4, 50);
        options.threads = 1;
        options.constructions = constructions;
        const ImproveResult result = improveGrid(params, *grid, options);
        EXPECT_EQ(seatingFault(params, *grid), "");
        EXPECT_EQ(result.bestScore, scoreGrid(params, *grid));
        gaps[constructions ? 1 : 0] = result.bestScore - result.lowerBound;
    }
    EXPECT_LT(4 * gaps[1], gaps[0]);
}

TEST(ImproveGrid, LeavesDegenerateGridsAsTheyAre)
{
    struct Case {
        const char* name;
        GridParams params;
        HeatTable grid;
        std::int64_t score;
    };
    const Case cases[] = {
        {"no cars", makeParams(16, 0, 16, 1), HeatTable{}, 600},
        {"a single participant", makeParams(1, 1, 2, 1), tableOf({{1}, {1}}), 0},
        {"everybody in every heat", makeParams(4, 4, 3, 1), tableOf({{1, 2, 3, 4}, {2, 3, 4, 1}, {3, 4, 1, 2}}), 12},
        {"no heats", makeParams(5, 2, 0, 1), HeatTable{}, 50},
    };
    for (const auto& c : cases) {
        HeatTable grid = c.grid;
        const ImproveResult result = improveGrid(c.params, grid, withSeed(1, 1000));
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(result.failure.has_value());
        EXPECT_TRUE(result.reachedBound);
        EXPECT_EQ(result.startScore, c.score);
        EXPECT_EQ(result.bestScore, c.score);
        EXPECT_EQ(result.moves, 0u);
        EXPECT_TRUE(sameRectangle(grid, c.grid, c.params.heats, c.params.cars));
    }
}

TEST(ImproveGrid, RefusesAGridThatBreaksTheSeatingRules)
{
    const GridParams params = makeParams(4, 2, 6, 1); // R = 3, C = 2
    struct Case {
        const char* name;
        HeatTable grid;
    };
    const Case cases[] = {
        {"twice in one heat", tableOf({{1, 1}, {3, 4}, {1, 3}, {2, 4}, {2, 4}, {2, 3}})},
        {"too few seats", tableOf({{1, 2}, {3, 4}, {1, 3}, {2, 4}, {1, 4}, {2, 0}})},
        {"over the car cap", tableOf({{1, 2}, {1, 3}, {1, 4}, {3, 2}, {4, 3}, {2, 4}})},
        {"unknown participant", tableOf({{1, 2}, {3, 4}, {1, 3}, {2, 4}, {1, 4}, {2, 5}})},
    };
    for (const auto& c : cases) {
        HeatTable grid = c.grid;
        const ImproveResult result = improveGrid(params, grid, withSeed(1, 0));
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(result.failure.has_value());
        EXPECT_EQ(result.failure->kind, Failure::Kind::BrokenEntry);
        EXPECT_EQ(result.startScore, scoreGrid(params, c.grid));
        EXPECT_EQ(result.bestScore, result.startScore);
        EXPECT_TRUE(sameRectangle(grid, c.grid, 6, 2));
    }
}

TEST(ImproveGrid, EndsAtOnceWithoutTimeOrWhenAlreadyStopped)
{
    const GridParams params = makeParams(41, 7, 41, 1);
    auto grid = randomGrid(params, 9);
    const HeatTable start = *grid;

    ImproveOptions noTime = withSeed(1, 0);
    noTime.seconds = 0;
    const ImproveResult timedOut = improveGrid(params, *grid, noTime);
    EXPECT_EQ(timedOut.moves, 0u);
    EXPECT_FALSE(timedOut.stopped);

    std::atomic<bool> stop{true};
    const ImproveResult stopped = improveGrid(params, *grid, withSeed(1, 0), &stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.moves, 0u);
    EXPECT_EQ(stopped.bestScore, stopped.startScore);
    EXPECT_TRUE(sameRectangle(*grid, start, 41, 7));
}

// Records what the run reports.
class RecordingProgress final : public ProgressSink {
public:
    std::int32_t position() const override { return positions.empty() ? 0 : positions.back(); }
    void setPosition(std::int32_t value) override { positions.push_back(value); }
    void setBestScore(std::int64_t score) override { scores.push_back(score); }

    std::vector<std::int32_t> positions;
    std::vector<std::int64_t> scores;
};

TEST(ImproveGrid, StopsOnRequestWithTheBestSoFarAndReportsProgress)
{
    // The bound 41 here is out of reach, and no plane is near: only the stop ends the run.
    const GridParams params = makeParams(41, 7, 41, 1);
    auto grid = randomGrid(params, 5);
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    RecordingProgress progress;
    ImproveOptions options = withSeed(5, 0);
    options.seconds = 120;
    const ImproveResult result = improveGrid(params, *grid, options, &stop, &progress);
    stopper.join();

    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.reachedBound);
    EXPECT_LT(result.bestScore, result.startScore);
    EXPECT_EQ(result.bestScore, scoreGrid(params, *grid));
    EXPECT_EQ(seatingFault(params, *grid), "");

    ASSERT_GE(progress.positions.size(), 2u);
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
    EXPECT_LT(progress.positions.back(), 1000) << "a stopped run is not shown as complete";
    EXPECT_TRUE(std::is_sorted(progress.scores.rbegin(), progress.scores.rend()));
    EXPECT_EQ(progress.scores.front(), result.startScore);
    EXPECT_EQ(progress.scores.back(), result.bestScore);
}

TEST(ImproveGrid, ShowsACompletedRunAsFull)
{
    const GridParams params = makeParams(16, 4, 16, 1);
    auto grid = randomGrid(params, 2);
    RecordingProgress progress;
    const ImproveResult result = improveGrid(params, *grid, withSeed(2, 100000), nullptr, &progress);
    ASSERT_TRUE(result.reachedBound);
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.back(), 1000);
    EXPECT_EQ(progress.scores.back(), 120);
}

} // namespace
} // namespace tarvelon
