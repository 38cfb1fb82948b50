/*
 * Runs the planner's search and improvement from end to end and checks what they hand back: the
 * number of grids made, the best score, the meeting and the progress sent. A meeting goes in by
 * pointer and another comes back in the result, so a run with no new grid to offer can be held to
 * returning the one it was given. A fixed seed lets one test replay the search's own grids beside
 * it. Stop flags and tiny, zero or huge numbers of tries bring about the early ends.
 */
#include "engine/planning/planner.h"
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
    // Keeps repeated values too, so a position sent twice shows up as an extra element.
    std::vector<std::int32_t> sent;

private:
    std::int32_t position_ = 0;
};

using testing::sameRectangle;

// Progress is grids made divided by the tries asked for, times 1000. With 1.5 tries two grids are
// made, and they send 1 / 1.5 = 667 and 2 / 1.5 = 1333, so the last value may pass 1000. Zero or
// negative tries make no grid, send nothing and leave the best score empty, without counting as
// stopped.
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
        MeetingPlanner planner;
        planner.useFixedSeed(1);
        RecordingSink sink;
        const SearchResult result = planner.findBestGrid(makeParams(6, 2, 9, c.tries), sink).result;
        EXPECT_EQ(result.gridsMade, c.made) << c.tries;
        EXPECT_EQ(sink.sent, c.sent) << c.tries;
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.bestScore.has_value(), c.made > 0);
    }
}

TEST(FindBestGrid, MovesTheBarOnlyWhenTheRoundedValueChanges)
{
    MeetingPlanner planner;
    planner.useFixedSeed(2);
    RecordingSink sink;
    // 100000 tries over 1000 positions is 100 grids a step, so a search that sent a value for each
    // grid would record 100000 of them. The starting position 0 is not sent.
    planner.findBestGrid(makeParams(2, 1, 2, 100000), sink);
    ASSERT_EQ(sink.sent.size(), 1000u);
    // 0.5 at grid 50 rounds to 0, 1.5 at grid 150 to 2, 2.5 at grid 250 to 2.
    EXPECT_EQ(sink.sent[0], 1);
    EXPECT_EQ(sink.sent[1], 2);
    EXPECT_EQ(sink.sent[2], 3);
    EXPECT_EQ(sink.sent.back(), 1000);

    // Halves round to the even neighbour, so the steps are not evenly spaced: 0.5 stays at 0 until
    // grid 51, 1.5 goes up to 2 at grid 150, and 2.5 stays at 2 until grid 251.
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
        // Strictly less, so a later grid with an equal score does not replace the first one. That
        // is the rule the search is compared with.
        if (score < best) {
            best = score;
            // The candidate is filled again in the next round, so the winner has to be copied out
            // of it.
            expected.copyFrom(candidate, 9, 3);
            ++winners;
        }
    }
    // If the first grid were already the best, a search that never replaced its grid would pass as
    // well.
    ASSERT_GT(winners, 1) << "the fixture should have several improvements";

    // The comparison holds only while the planner draws from its generator in the same order as
    // the replay above, one fill for each try.
    MeetingPlanner planner;
    planner.useFixedSeed(seed);
    NullProgress sink;
    const Planned<SearchResult> planned =
        planner.findBestGrid(params, sink, nullptr, SearchOptions{.reference = true});
    EXPECT_EQ(planned.result.bestScore, best);
    EXPECT_TRUE(sameRectangle(*tableOf(planned.meeting), expected, 9, 3));
}

// A run with zero or negative tries can only show a grid that already exists, and only when
// participants, cars and heats all match it. Otherwise it is refused, and checkRun gives the same
// answer without a run.
TEST(FindBestGrid, WithoutTriesShowsTheCurrentMeetingOnlyForItsOwnCounts)
{
    MeetingPlanner planner;
    NullProgress sink;
    const Failure refusal{Failure::Kind::Refused, NoGridForTheseCounts};
    // Without a meeting there is nothing to show: no all-zero grid.
    const Planned<SearchResult> none = planner.findBestGrid(makeParams(16, 4, 16, 0), sink);
    EXPECT_EQ(none.result.failure, refusal);
    EXPECT_EQ(MeetingPlanner::checkRun(makeParams(16, 4, 16, 0), nullptr), refusal);
    EXPECT_EQ(none.meeting, Meeting{});

    const Meeting earlier = planner.findBestGrid(makeParams(16, 4, 16, 10), sink).meeting;
    ASSERT_EQ(earlier.heatCount(), 16);
    // Other participants, cars or heats: the meeting holds no grid of theirs.
    for (const GridParams& other : {makeParams(16, 4, 20, 0), makeParams(20, 4, 16, -1), makeParams(16, 2, 16, 0)}) {
        const Planned<SearchResult> refused = planner.findBestGrid(other, sink, nullptr, {}, &earlier);
        EXPECT_EQ(refused.result.failure, refusal) << other.peoples << " " << other.cars;
        EXPECT_EQ(refused.meeting, earlier) << "a refused run changes nothing";
    }

    const Planned<SearchResult> shown = planner.findBestGrid(makeParams(16, 4, 16, -1), sink, nullptr, {}, &earlier);
    EXPECT_FALSE(shown.result.failure.has_value());
    EXPECT_EQ(shown.result.gridsMade, 0);
    EXPECT_EQ(shown.meeting, earlier);
    EXPECT_FALSE(MeetingPlanner::checkRun(makeParams(16, 4, 16, 0), &earlier).has_value());
    EXPECT_FALSE(MeetingPlanner::checkRun(makeParams(16, 4, 20, 1), nullptr).has_value())
        << "tries make their own grid";
}

TEST(FindBestGrid, KeepsTheFirstGridEvenWithAHugeScore)
{
    // 700 participants without cars miss every pair: 5 * 244650, past the old cap of 1000000.
    MeetingPlanner planner;
    NullProgress sink;
    // 700 * 699 / 2 gives the 244650 pairs. The first grid has to be accepted however high it
    // scores, or the best score would be empty.
    const SearchResult result = planner.findBestGrid(makeParams(700, 0, 1, 2), sink).result;
    EXPECT_EQ(result.bestScore, 1223250);
}

// The tries round up to one grid, and its progress is 1 / 1e-17 * 1000 = 1e20, past the largest
// 64-bit integer of about 9.2e18. The failure therefore comes after a grid is made, which is why
// gridsMade is 1.
TEST(FindBestGrid, FailsOnAProgressValueBeyondSixtyFourBits)
{
    MeetingPlanner planner;
    NullProgress sink;
    const Meeting before = planner.findBestGrid(makeParams(16, 4, 16, 3), sink).meeting;

    // The grid made before the failure goes nowhere: the meeting stays as it was.
    const Planned<SearchResult> failed =
        planner.findBestGrid(makeParams(16, 4, 16, 1e-17), sink, nullptr, {}, &before);
    EXPECT_EQ(failed.result.failure, (Failure{Failure::Kind::FloatingPoint, "Invalid floating point operation"}));
    EXPECT_EQ(failed.result.gridsMade, 1);
    EXPECT_EQ(failed.meeting, before);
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
        MeetingPlanner planner;
        NullProgress sink;
        std::atomic<bool> stop{false};
        // The search runs on this thread and returns only after the flag is set, so another thread
        // has to set it. The lambda refers to the local flag and must be joined before the flag
        // goes out of scope.
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stop = true;
        });
        // The fast path has its own stop test; this one keeps the reference honest.
        const Planned<SearchResult> planned =
            planner.findBestGrid(c.params, sink, &stop, SearchOptions{.reference = true});
        stopper.join();
        const SearchResult& result = planned.result;
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.gridsMade > 0, c.expectGrids);
        // With no grid made and no meeting passed in, the meeting that comes back has no heats.
        EXPECT_EQ(planned.meeting.heatCount(), c.expectGrids ? c.params.heats : 0);
        if (c.expectGrids) {
            const auto grid = tableOf(planned.meeting);
            EXPECT_EQ(result.bestScore, scoreGrid(c.params, *grid));
            EXPECT_EQ(testing::seatingFault(c.params, *grid), "");
        }
    }
}

TEST(FindBestGrid, ARunThatMakesNoGridHandsBackTheMeetingItWasGiven)
{
    MeetingPlanner planner;
    planner.useFixedSeed(3);
    NullProgress sink;
    const Meeting made = planner.findBestGrid(makeParams(16, 4, 16, 20), sink).meeting;
    ASSERT_EQ(made.heatCount(), 16);

    // Stopped before its first grid, failed, or without tries: the meeting as it was.
    const GridParams runs[] = {makeParams(16, 4, 20, 20), makeParams(16, 4, 8, 1e-17), makeParams(16, 4, 16, 0)};
    for (const GridParams& run : runs) {
        // The heat count tells the three runs apart: the flag is already set for the run of 20
        // heats, and the run of 8 makes one grid before its progress value fails.
        std::atomic<bool> stop{run.heats == 20};
        const Planned<SearchResult> planned =
            planner.findBestGrid(run, sink, &stop, SearchOptions{.reference = true}, &made);
        EXPECT_EQ(planned.result.gridsMade, run.heats == 8 ? 1 : 0) << run.heats;
        EXPECT_EQ(planned.meeting, made) << run.heats;
    }
}

// 120 is the lowest score these counts allow. Sixteen heats of four hold 16 * 6 = 96 meetings for
// 120 pairs, so at least 24 pairs miss each other, and 24 * 5 = 120 is reached only without a
// repeat. The improved meeting keeps the id of the one it came from.
TEST(MeetingPlanner, ImprovesAMeetingsGridAndARunWithoutTriesShowsItAgain)
{
    MeetingPlanner planner;
    NullProgress sink;
    ImproveOptions options;
    options.seed = 4;
    options.maxMoves = 100000;
    const Planned<ImproveResult> nothing = planner.improve(Meeting{}, options);
    ASSERT_TRUE(nothing.result.failure.has_value());
    EXPECT_EQ(nothing.result.failure->kind, Failure::Kind::NoGrid);

    const GridParams params = makeParams(16, 4, 16, 50);
    const Planned<SearchResult> run = planner.findBestGrid(params, sink);
    const Planned<ImproveResult> improved = planner.improve(run.meeting, options);
    EXPECT_FALSE(improved.result.failure.has_value());
    EXPECT_EQ(improved.result.startScore, run.result.bestScore);
    EXPECT_EQ(improved.result.bestScore, 120);
    EXPECT_EQ(improved.meeting.id, run.meeting.id);
    const auto grid = tableOf(improved.meeting);
    EXPECT_EQ(scoreGrid(params, *grid), 120);
    EXPECT_EQ(testing::seatingFault(params, *grid), "");

    // A run without tries shows the improved grid again.
    const Planned<SearchResult> shown =
        planner.findBestGrid(makeParams(16, 4, 16, 0), sink, nullptr, {}, &improved.meeting);
    EXPECT_EQ(scoreGrid(params, *tableOf(shown.meeting)), 120);
}

} // namespace
} // namespace tarvelon
