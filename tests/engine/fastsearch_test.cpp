/*
 * Tests the search for the best grid from the progress feed up to whole runs on several threads.
 * The expected values come from slower replays made here: oneByOne lists the positions a sink
 * should receive, and a loop over the blocks of tries finds the grid that should win. The other
 * tests compare runs on different numbers of threads, or end a run early through a stop flag, a
 * throwing sink or a thread that fails to start. Fixed seeds make the compared runs repeatable.
 */
#include "engine/planning/score.h"
#include "engine/planning/planner.h"
#include "engine/planning/search.h"
#include "engine/search/fastscore.h"
#include "engine/search/parallel_search.h"
#include "engine/search/progressfeed.h"
#include "engine/search/seatsampler.h"
#include "tests/engine/table_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace tarvelon {
namespace {

using namespace std::chrono_literals;

// Records every position sent and whether any came from another thread.
class RecordingSink final : public ProgressSink {
public:
    std::int32_t position() const override { return position_; }
    void setPosition(std::int32_t value) override
    {
        position_ = value;
        sent.push_back(value);
        // Once set, the flag stays set, so a single call from another thread is still visible when
        // the run is over.
        fromOtherThread = fromOtherThread || std::this_thread::get_id() != owner_;
    }
    std::vector<std::int32_t> sent;
    bool fromOtherThread = false;

private:
    std::int32_t position_ = 0;
    // Taken when the sink is built, so the sink has to be created on the thread that then calls
    // the search.
    std::thread::id owner_ = std::this_thread::get_id();
};

using testing::sameRectangle;

// What a sink shows, step by step, when a search makes its grids one at a time.
std::vector<std::int32_t> oneByOne(double tries, std::int32_t startPosition)
{
    std::vector<std::int32_t> sent;
    // Starting from the sink's own position means a value equal to it is not listed as sent; only
    // changes count.
    std::int64_t shown = startPosition;
    for (std::uint64_t made = 1; made <= gridsFor(tries); ++made) {
        const std::int64_t value = *progressValue(static_cast<double>(made), tries);
        if (value != shown) {
            sent.push_back(static_cast<std::int32_t>(value));
            shown = value;
        }
    }
    return sent;
}

TEST(ProgressFeed, SendsWhatAOneByOneSearchSendsWhateverTheJumps)
{
    struct Case {
        double tries;
        std::int32_t startPosition;
        std::uint64_t jump; // grids between reports, growing by one each time
    };
    const Case cases[] = {{1.5, 0, 1}, {7, 1000, 2}, {1000, 0, 37}, {100000, 1000, 1}, {100000, 0, 997},
                          {333333, 500, 4096}, {2e6, 0, 300000}};
    for (const auto& c : cases) {
        RecordingSink sink;
        sink.setPosition(c.startPosition);
        // Setting the start position above was itself recorded, so the list is emptied to leave
        // only what the feed sends.
        sink.sent.clear();
        ProgressFeed feed(sink, c.tries);
        const std::uint64_t grids = gridsFor(c.tries);
        std::uint64_t made = 0;
        // The growing jump varies where reports fall between two positions: starting at 37, the
        // feed hears of 37, 75 and 114 grids. The minimum cuts the last jump so that it ends
        // exactly on the total.
        for (std::uint64_t jump = c.jump; made < grids; ++jump) {
            made = std::min(grids, made + jump);
            feed.advanceTo(made);
        }
        // The whole lists are compared, so a jump that passes several positions must still send
        // each one in between, in order.
        EXPECT_EQ(sink.sent, oneByOne(c.tries, c.startPosition)) << c.tries << " by " << c.jump;
    }
}

TEST(FastSearch, GivesTheSameResultOnAnyNumberOfThreads)
{
    struct Shape {
        std::int32_t peoples, cars, heats;
        double tries;
    };
    const Shape shapes[] = {{16, 4, 16, 5000}, {24, 6, 24, 1000}, {9, 3, 9, 3000}};
    for (const auto& shape : shapes) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, shape.tries);
        MeetingPlanner single;
        single.useFixedSeed(8);
        NullProgress sink;
        const Planned<SearchResult> one = single.findBestGrid(params, sink, nullptr, SearchOptions{.threads = 1});
        for (int threads : {2, 3}) {
            MeetingPlanner planner;
            planner.useFixedSeed(8);
            const Planned<SearchResult> many =
                planner.findBestGrid(params, sink, nullptr, SearchOptions{.threads = threads});
            EXPECT_EQ(many.result.bestScore, one.result.bestScore) << threads;
            EXPECT_EQ(many.result.gridsMade, one.result.gridsMade) << threads;
            // Equal scores can belong to different grids, so the seats are compared as well.
            EXPECT_TRUE(sameRectangle(*tableOf(many.meeting), *tableOf(one.meeting), params.heats, params.cars))
                << threads;
        }
    }
}

TEST(FastSearch, KeepsTheFirstTryOfTheLowestScore)
{
    // 9 participants, 3 cars, 9 heats: few scores, so the best one turns up
    // again and again and the tie rule decides.
    const GridParams params = makeParams(9, 3, 9, 1000);
    const std::uint64_t seed = 7;

    // Replay the tries in order: block b draws from its own stream.
    const SeatSamplerPlan plan(params);
    SeatSamplerFill fill(plan);
    FastScorer scorer(params);
    HeatTable candidate;
    HeatTable expected;
    std::int64_t best = NoLimit;
    std::uint64_t bestTry = 0;
    int ties = 0;
    for (std::uint64_t block = 0; block * TriesPerStream < 1000; ++block) {
        Random random(streamSeed(seed, block));
        // Grids still in progress from the block before would otherwise carry over, and a block's
        // grids would no longer depend on its own stream alone.
        fill.restart();
        const std::uint64_t end = std::min<std::uint64_t>(1000, (block + 1) * TriesPerStream);
        for (std::uint64_t t = block * TriesPerStream; t < end; ++t) {
            ASSERT_TRUE(fill.fill(candidate, random));
            const std::int64_t score = scorer.score(candidate);
            // Ties are counted before the best score is updated, so the try that sets a new best
            // is not a tie with itself. Scores of 9, 7, 7, 8, 7 end with a best of 7, bestTry 1
            // and two ties.
            ties = score == best ? ties + 1 : ties;
            if (score < best) {
                ties = 0;
                best = score;
                bestTry = t;
                // The next fill overwrites the candidate, so the winner has to be copied now. The
                // strict comparison above keeps the earliest try among equals.
                expected.copyFrom(candidate, params.heats, params.cars);
            }
        }
    }
    // Without later ties, a search that kept the last of several equal grids would pass too; with
    // a winner in the first block, the order between blocks would go untested.
    ASSERT_GT(ties, 5) << "the fixture's best score should turn up again later";
    ASSERT_GT(bestTry, TriesPerStream) << "the fixture's winner should not be in the first block";

    for (int threads : {1, 2}) {
        MeetingPlanner planner;
        planner.useFixedSeed(seed);
        NullProgress sink;
        const Planned<SearchResult> planned =
            planner.findBestGrid(params, sink, nullptr, SearchOptions{.threads = threads});
        EXPECT_EQ(planned.result.bestScore, best);
        EXPECT_TRUE(sameRectangle(*tableOf(planned.meeting), expected, params.heats, params.cars)) << threads;
    }
}

TEST(FastSearch, MovesTheSinkFromTheCallingThreadOnly)
{
    for (int threads : {1, 2}) {
        MeetingPlanner planner;
        planner.useFixedSeed(3);
        RecordingSink sink;
        const SearchResult result =
            planner.findBestGrid(makeParams(16, 4, 16, 200000), sink, nullptr, SearchOptions{.threads = threads})
                .result;
        EXPECT_FALSE(sink.fromOtherThread);
        EXPECT_EQ(result.gridsMade, 200000);
        // The positions must match a one-by-one search exactly, with two threads as with one, so
        // neither a skipped nor a repeated position passes.
        EXPECT_EQ(sink.sent, oneByOne(200000, 0));
    }
}

TEST(FastSearch, StopsOnRequestOnEveryThread)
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
        std::thread stopper([&] {
            std::this_thread::sleep_for(200ms);
            stop = true;
        });
        const Planned<SearchResult> planned = planner.findBestGrid(c.params, sink, &stop, SearchOptions{.threads = 2});
        // The stopper refers to the local flag, so it is joined before the flag goes out of scope.
        stopper.join();
        const SearchResult& result = planned.result;
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.gridsMade > 0, c.expectGrids);
        // A run stopped before its first complete grid hands back a meeting without heats, so the
        // grid is read only in the other case.
        EXPECT_EQ(planned.meeting.heatCount(), c.expectGrids ? c.params.heats : 0);
        if (c.expectGrids) {
            const auto grid = tableOf(planned.meeting);
            // Scoring the returned grid afresh shows that score and grid belong together even when
            // the run was cut short.
            EXPECT_EQ(result.bestScore, FastScorer(c.params).score(*grid));
            EXPECT_EQ(testing::seatingFault(c.params, *grid), "");
        }
    }
}

TEST(FastSearch, HandsOnAFailingSinkAfterItsThreadsHaveEnded)
{
    // A sink that fails (an interface gone away) must not leave threads running behind the failure.
    class FailingSink final : public ProgressSink {
    public:
        std::int32_t position() const override { return 0; }
        void setPosition(std::int32_t value) override
        {
            // Lower positions pass, so the failure comes once the search is under way and its
            // threads have been making grids.
            if (value >= 2)
                throw std::runtime_error("sink gone");
        }
    };
    MeetingPlanner planner;
    FailingSink sink;
    // Letting the exception unwind past a joinable std::thread would end the whole test program
    // through std::terminate, not just fail this check.
    EXPECT_THROW(planner.findBestGrid(makeParams(16, 4, 16, 1e7), sink, nullptr, SearchOptions{.threads = 2}),
                 std::runtime_error);
}

TEST(FastSearch, AThreadThatCannotStartLeavesNoThreadBehind)
{
    // No stop flag is passed to this run, so it can end in time only if the search itself stops
    // the threads already running.
    const GridParams endless = makeParams(16, 4, 16, 1e15);
    const GridParams small = makeParams(16, 4, 16, 5000);
    NullProgress sink;
    HeatTable single;
    HeatTable singleBest;
    ParallelSearch one;
    // The result on one thread is the yardstick for the case in which the search carries on with
    // fewer threads than it asked for.
    const SearchResult alone = one.run({small, 4, 1}, single, singleBest, sink, nullptr);

    struct Case {
        const char* fault;
        std::function<void()> fail;
        bool thrown;
    };
    const Case cases[] = {
        // No memory for the third thread: the two running are stopped and joined, then the failure goes on.
        {"no memory", [] { throw std::bad_alloc(); }, true},
        // The system gives no more threads: the two that started do all the tries.
        {"no more threads",
         [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); }, false},
    };
    for (const auto& c : cases) {
        std::atomic<int> ended{0};
        int started = 0;
        ParallelSearch search;
        search.useThreadStarter([&](std::function<void()> body) {
            // Both faults throw, so the third call creates no thread and exactly two are running
            // at that moment.
            if (++started == 3)
                c.fail();
            // The count goes up only after the body has returned, and it is atomic because the
            // threads add to it at the same time.
            return std::thread([&ended, body = std::move(body)] {
                body();
                ++ended;
            });
        });
        HeatTable grid;
        HeatTable best;
        if (c.thrown) {
            EXPECT_THROW(search.run({endless, 4, 4}, grid, best, sink, nullptr), std::bad_alloc) << c.fault;
        } else {
            const SearchResult result = search.run({small, 4, 4}, grid, best, sink, nullptr);
            EXPECT_EQ(result.gridsMade, alone.gridsMade) << c.fault;
            EXPECT_EQ(result.bestScore, alone.bestScore) << c.fault;
            EXPECT_TRUE(sameRectangle(grid, single, small.heats, small.cars)) << c.fault;
        }
        // Read straight after the run, a count of two means both threads had finished by then. It
        // also shows that no further thread was started after the failure.
        EXPECT_EQ(ended, 2) << c.fault;
    }
}

} // namespace
} // namespace tarvelon
