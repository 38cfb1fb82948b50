#include "engine/planning/score.h"
#include "engine/planning/search.h"
#include "engine/search/fill.h"
#include "tests/engine/table_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace tarvelon {
namespace {

// Records every position the search sends.
class RecordingSink final : public ProgressSink {
public:
    std::int32_t position() const override { return position_; }
    void setPosition(std::int32_t value) override
    {
        position_ = value;
        sent.push_back(value);
    }
    std::vector<std::int32_t> sent;

private:
    std::int32_t position_ = 0;
};

using testing::sameRectangle;

TEST(FindBestGrid, MakesTheRoundedUpNumberOfGridsAndReportsProgress)
{
    struct Case {
        double tries;
        double made;
        std::vector<std::int32_t> sent;
    };
    const Case cases[] = {
        {1, 1, {1000}},
        {1.5, 2, {667, 1333}},
        {4, 4, {250, 500, 750, 1000}},
        {0, 0, {}},
        {-3, 0, {}},
    };
    for (const auto& c : cases) {
        GridEngine engine;
        engine.useFixedSeed(1);
        RecordingSink sink;
        const SearchResult result = engine.findBestGrid(makeParams(6, 2, 9, c.tries), sink);
        EXPECT_EQ(result.gridsMade, c.made) << c.tries;
        EXPECT_EQ(sink.sent, c.sent) << c.tries;
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.bestScore.has_value(), c.made > 0);
    }
}

TEST(FindBestGrid, MovesTheBarOnlyWhenTheRoundedValueChanges)
{
    GridEngine engine;
    engine.useFixedSeed(2);
    RecordingSink sink;
    engine.findBestGrid(makeParams(2, 1, 2, 100000), sink);
    ASSERT_EQ(sink.sent.size(), 1000u);
    // 0.5 at grid 50 rounds to 0, 1.5 at grid 150 to 2, 2.5 at grid 250 to 2.
    EXPECT_EQ(sink.sent[0], 1);
    EXPECT_EQ(sink.sent[1], 2);
    EXPECT_EQ(sink.sent[2], 3);
    EXPECT_EQ(sink.sent.back(), 1000);

    std::vector<int> gridOfStep;
    for (int made = 1; made <= 300; ++made) {
        const auto now = progressValue(made, 100000);
        const auto before = progressValue(made - 1, 100000);
        if (*now != *before)
            gridOfStep.push_back(made);
    }
    EXPECT_EQ(gridOfStep, (std::vector<int>{51, 150, 251}));
}

TEST(FindBestGrid, KeepsTheFirstGridOfTheLowestScore)
{
    const GridParams params = makeParams(9, 3, 9, 60);
    const std::uint64_t seed = 42;

    // Replay the same generator to know every grid the search will make.
    Random replay(seed);
    HeatTable candidate;
    HeatTable expected;
    std::int64_t best = NoLimit;
    int winners = 0;
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(fillRandom(params, candidate, replay));
        const std::int64_t score = scoreGrid(params, candidate);
        if (score < best) {
            best = score;
            expected.copyFrom(candidate, 9, 3);
            ++winners;
        }
    }
    ASSERT_GT(winners, 1) << "the fixture should have several improvements";

    GridEngine engine;
    engine.useFixedSeed(seed);
    NullProgress sink;
    const SearchResult result = engine.findBestGrid(params, sink, nullptr, SearchOptions{.reference = true});
    EXPECT_EQ(result.bestScore, best);
    EXPECT_TRUE(sameRectangle(engine.grid(), expected, 9, 3));
    EXPECT_TRUE(sameRectangle(engine.bestGrid(), expected, 9, 3));
}

TEST(FindBestGrid, WithoutTriesShowsTheBestTableOnlyForItsOwnCounts)
{
    GridEngine engine;
    NullProgress sink;
    const Failure refusal{Failure::Kind::Refused, NoGridForTheseCounts};
    // Before any run there is no table to show: no all-zero grid.
    engine.grid().at(1, 1) = 7;
    SearchResult result = engine.findBestGrid(makeParams(16, 4, 16, 0), sink);
    EXPECT_EQ(result.failure, refusal);
    EXPECT_EQ(engine.checkRun(makeParams(16, 4, 16, 0)), refusal);
    EXPECT_EQ(engine.grid().at(1, 1), 7) << "a refused run changes nothing";

    engine.findBestGrid(makeParams(16, 4, 16, 10), sink);
    const HeatTable earlier = engine.bestGrid();
    // Other participants, cars or heats: the table is no grid of theirs.
    for (const GridParams& other : {makeParams(16, 4, 20, 0), makeParams(20, 4, 16, -1), makeParams(16, 2, 16, 0)}) {
        EXPECT_EQ(engine.findBestGrid(other, sink).failure, refusal) << other.peoples << " " << other.cars;
        EXPECT_EQ(engine.lastRun()->heats, 16);
    }

    engine.grid().clear(16, 4);
    result = engine.findBestGrid(makeParams(16, 4, 16, -1), sink);
    EXPECT_FALSE(result.failure.has_value());
    EXPECT_EQ(result.gridsMade, 0);
    EXPECT_TRUE(sameRectangle(engine.grid(), earlier, 16, 4));
    EXPECT_FALSE(engine.checkRun(makeParams(16, 4, 16, 0)).has_value());
    EXPECT_FALSE(engine.checkRun(makeParams(16, 4, 20, 1)).has_value()) << "tries make their own grid";
}

TEST(FindBestGrid, KeepsTheFirstGridEvenWithAHugeScore)
{
    // 700 participants without cars miss every pair: 5 * 244650, past the old cap of 1000000.
    GridEngine engine;
    NullProgress sink;
    const SearchResult result = engine.findBestGrid(makeParams(700, 0, 1, 2), sink);
    EXPECT_EQ(result.bestScore, 1223250);
}

TEST(FindBestGrid, FailsOnAProgressValueBeyondSixtyFourBits)
{
    GridEngine engine; // fresh seeds, so the two runs' first grids differ
    NullProgress sink;
    engine.findBestGrid(makeParams(16, 4, 16, 3), sink);
    const HeatTable before = engine.bestGrid();

    const SearchResult result = engine.findBestGrid(makeParams(16, 4, 16, 1e-17), sink);
    EXPECT_EQ(result.failure, (Failure{Failure::Kind::FloatingPoint, "Invalid floating point operation"}));
    EXPECT_EQ(result.gridsMade, 1);
    EXPECT_TRUE(sameRectangle(engine.bestGrid(), before, 16, 4));
    EXPECT_FALSE(sameRectangle(engine.grid(), before, 16, 4)) << "the failed run's first fill stays in grid";
}

TEST(FindBestGrid, StopsOnRequestAndHandsBackTheBestSoFar)
{
    struct Case {
        GridParams params;
        bool expectGrids;
    };
    // A run that would take for ever, and one whose every fill dead-ends.
    const Case cases[] = {{makeParams(16, 4, 16, 1e15), true}, {makeParams(16, 16, 32, 1e9), false}};
    for (const auto& c : cases) {
        GridEngine engine;
        NullProgress sink;
        std::atomic<bool> stop{false};
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stop = true;
        });
        // The fast path has its own stop test; this one keeps the reference honest.
        const SearchResult result = engine.findBestGrid(c.params, sink, &stop, SearchOptions{.reference = true});
        stopper.join();
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.gridsMade > 0, c.expectGrids);
        if (c.expectGrids) {
            EXPECT_EQ(result.bestScore, scoreGrid(c.params, engine.grid()));
            EXPECT_EQ(testing::seatingFault(c.params, engine.grid()), "");
        }
    }
}

TEST(GridEngine, RemembersTheRunWhoseGridItHolds)
{
    GridEngine engine;
    engine.useFixedSeed(3);
    NullProgress sink;
    EXPECT_FALSE(engine.lastRun().has_value());

    const GridParams made = makeParams(16, 4, 16, 20);
    engine.findBestGrid(made, sink);
    ASSERT_TRUE(engine.lastRun().has_value());
    EXPECT_EQ(engine.lastRun()->heats, 16);

    // Stopped before its first grid, or failed: the tables still hold the earlier run's grid.
    std::atomic<bool> stop{true};
    engine.findBestGrid(makeParams(16, 4, 20, 20), sink, &stop, SearchOptions{.reference = true});
    EXPECT_EQ(engine.lastRun()->heats, 16);
    engine.findBestGrid(makeParams(16, 4, 8, 1e-17), sink);
    EXPECT_EQ(engine.lastRun()->heats, 16);

    // Without tries the table is only shown again, and still belongs to the run that made it.
    engine.findBestGrid(makeParams(16, 4, 16, 0), sink);
    EXPECT_EQ(engine.lastRun()->heats, 16);
    EXPECT_EQ(engine.lastRun()->tries, 20);
}

TEST(GridEngine, ImprovesTheLastRunsGridAndKeepsItAsTheBest)
{
    GridEngine engine;
    NullProgress sink;
    ImproveOptions options;
    options.seed = 4;
    options.maxMoves = 100000;
    const ImproveResult nothing = engine.improve(options);
    ASSERT_TRUE(nothing.failure.has_value());
    EXPECT_EQ(nothing.failure->kind, Failure::Kind::NoGrid);

    const GridParams params = makeParams(16, 4, 16, 50);
    const SearchResult run = engine.findBestGrid(params, sink);
    // A later failed run leaves its fill in grid; the improvement starts from the run's best table.
    engine.findBestGrid(makeParams(16, 4, 16, 1e-17), sink);
    const ImproveResult improved = engine.improve(options);
    EXPECT_FALSE(improved.failure.has_value());
    EXPECT_EQ(improved.startScore, run.bestScore);
    EXPECT_EQ(improved.bestScore, 120);
    EXPECT_EQ(scoreGrid(params, engine.grid()), 120);
    EXPECT_TRUE(sameRectangle(engine.grid(), engine.bestGrid(), 16, 4));
    EXPECT_EQ(testing::seatingFault(params, engine.grid()), "");

    // A run without tries shows the improved grid again.
    engine.findBestGrid(makeParams(16, 4, 16, 0), sink);
    EXPECT_EQ(scoreGrid(params, engine.grid()), 120);
}

} // namespace
} // namespace tarvelon
