/*
 * Runs the planner over a wide range of participant, car, heat and tries values and checks that
 * each set is either refused with a message or planned inside its own rectangle. Parameters go
 * from makeParams through checkParams, and the accepted ones run in MeetingPlanner::findBestGrid,
 * whose meeting is checked for its shape and for the seating rules. When grids were made, the same
 * parameters and seed run again in ParallelSearch on two tables marked with canaries. Long runs
 * are cut short by a Watchdog, which shares an atomic stop flag with the search and has to be
 * destroyed before that flag.
 */
#include "engine/planning/planner.h"
#include "engine/planning/search.h"
#include "engine/search/parallel_search.h"
#include "tests/engine/table_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace tarvelon {
namespace {

// Raises `stop` after a delay unless the run ends first.
class Watchdog {
public:
    // Keeps a reference to `stop`, so the flag has to be declared before the watchdog and outlive
    // it.
    Watchdog(std::atomic<bool>& stop, std::chrono::milliseconds delay)
        : thread_([this, &stop, delay] {
            std::unique_lock lock(mutex_);
            // The predicate covers spurious wake-ups and a notice sent before the wait began. The
            // call returns false only when the delay has passed with done_ still false, and only
            // then is the flag raised.
            if (!ended_.wait_for(lock, delay, [this] { return done_; }))
                stop = true;
        })
    {
    }
    // Blocks until the thread has ended, so after the closing brace of the watchdog's scope
    // nothing can raise the flag any more.
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex the waiting thread uses; otherwise the change could fall between
            // its test of done_ and its sleep, and the destructor would sit out the whole delay.
            done_ = true;
        }
        ended_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    // Declared last because members are built in this order: the thread uses the mutex, the
    // condition and done_ as soon as it starts.
    std::thread thread_;
};

// A few heat counts of the list: both ends and the middle.
std::vector<std::int32_t> sampleOf(const std::vector<std::int32_t>& all)
{
    // Short lists, the empty one included, come back whole, so the indexing below has at least
    // five elements to work on.
    if (all.size() <= 4)
        return all;
    // Five counts give the elements 0, 1, 2 and 4; ten give 0, 1, 5 and 9.
    return {all[0], all[1], all[all.size() / 2], all.back()};
}

// Neither an empty seat (0) nor a participant number (from 1), so a stray write of either kind
// shows up.
constexpr std::int32_t Canary = -77;

// Marks every cell outside the rectangle a run may touch.
void plantCanaries(HeatTable& table, int heats, int cars)
{
    // Both loops include index 0 and the maximum. For 2 heats of 4 cars the cells (1,1) to (2,4)
    // stay as they are, while (0,3), (3,1) and (1,5) are marked.
    for (int h = 0; h <= MaxHeats; ++h)
        for (int c = 0; c <= MaxCars; ++c)
            if (h == 0 || c == 0 || h > heats || c > cars)
                table.at(h, c) = Canary;
}

// Uses the same condition as plantCanaries; the two have to change together, or unmarked cells
// would be reported as damaged.
bool canariesIntact(const HeatTable& table, int heats, int cars)
{
    for (int h = 0; h <= MaxHeats; ++h)
        for (int c = 0; c <= MaxCars; ++c)
            if ((h == 0 || c == 0 || h > heats || c > cars) && table.at(h, c) != Canary)
                return false;
    return true;
}

// The planner's search on two tables of its own marked around the rectangle
// of `params`: whether both marks survive the run.
bool searchStaysInItsRectangle(const GridParams& params, std::uint64_t seed, const std::atomic<bool>* stop)
{
    auto grid = std::make_unique<HeatTable>();
    auto bestGrid = std::make_unique<HeatTable>();
    plantCanaries(*grid, params.heats, params.cars);
    plantCanaries(*bestGrid, params.heats, params.cars);
    ParallelSearch search;
    NullProgress sink;
    // What the search finds is not looked at here, only where it wrote. `stop` may be null, and
    // then the run ends by its own count of tries.
    search.run({params, seed, 2}, *grid, *bestGrid, sink, stop);
    return canariesIntact(*grid, params.heats, params.cars) && canariesIntact(*bestGrid, params.heats, params.cars);
}

// Whether the meeting holds exactly `heats` heats of `cars` seats each.
bool holdsItsRectangle(const Meeting& meeting, int heats, int cars)
{
    return meeting.heatCount() == heats
           && std::all_of(meeting.heats.begin(), meeting.heats.end(),
                          [cars](const auto& heat) { return static_cast<int>(heat.size()) == cars; });
}

TEST(ParameterSweep, EveryReachableSetRunsWithinItsRectangleOrIsRefused)
{
    const std::int32_t peopleCounts[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 12, 16, 24, 40, 1000, 1001, 40000, 1000000000, INT32_MAX};
    const double triesValues[] = {-2, 1.5};
    int ran = 0;
    int refused = 0;
    for (std::int32_t peoples : peopleCounts) {
        // A negative count can be typed too; the window's list still offers heats for it.
        std::set<std::int32_t> carCounts{-1, 0, 1, 2, 4, 40, 41};
        // The set drops duplicates. For 4 participants this adds 2, 3 and 4 to the fixed counts,
        // and 40 and 41 are skipped below as more cars than participants.
        if (peoples > 0)
            carCounts.insert({peoples / 2, peoples - 1, peoples});
        for (std::int32_t cars : carCounts) {
            // The run command itself refuses more cars than participants.
            if (peoples > 0 && cars > peoples)
                continue;
            // With no participants the window offers no heat count at all.
            const auto heatsList = peoples > 0 ? sampleOf(heatCountsFor(peoples, cars)) : std::vector<std::int32_t>{};
            for (std::int32_t heats : heatsList) {
                for (double tries : triesValues) {
                    const GridParams params = makeParams(peoples, cars, heats, tries);
                    // A refusal is a valid outcome as long as it has a message to show; such a set
                    // goes no further.
                    if (const auto refusal = checkParams(params)) {
                        EXPECT_FALSE(refusal->message.empty());
                        ++refused;
                        continue;
                    }
                    // Widened to 64 bits before the multiplication, so INT32_MAX participants do
                    // not overflow. 7 participants and 3 cars give 920; a car count of -1 wraps
                    // round and simply lowers the sum by one.
                    const std::uint64_t seed =
                        static_cast<std::uint64_t>(peoples) * 131 + static_cast<std::uint64_t>(cars);
                    MeetingPlanner planner;
                    planner.useFixedSeed(seed);
                    NullProgress sink;
                    Planned<SearchResult> planned;
                    {
                        // The inner block ends the watchdog before the checks begin, and the flag,
                        // declared first, is destroyed after it.
                        std::atomic<bool> stop{false};
                        Watchdog watchdog(stop, std::chrono::milliseconds(50));
                        planned = planner.findBestGrid(params, sink, &stop);
                    }
                    const SearchResult& result = planned.result;
                    const std::string where = std::to_string(peoples) + "/" + std::to_string(cars) + "/"
                                              + std::to_string(heats) + " T=" + std::to_string(tries);
                    // Without a meeting there is no grid that a run without tries could show again.
                    if (tries <= 0)
                        EXPECT_EQ(result.failure, MeetingPlanner::checkRun(params, nullptr)) << where;
                    else
                        EXPECT_FALSE(result.failure.has_value()) << where;
                    // A run stopped before its first grid is possible with the large counts, so
                    // the checks on a meeting depend on what was made, not on the tries asked for.
                    if (result.gridsMade > 0) {
                        EXPECT_TRUE(holdsItsRectangle(planned.meeting, heats, cars)) << where;
                        // seatingFault returns the first broken rule as text, so a failure names
                        // the participant, heat or car at fault.
                        EXPECT_EQ(testing::seatingFault(params, *tableOf(planned.meeting)), "") << where;
                        // A new flag and a new timer, because the first flag may already be raised
                        // and would cut this run off at its start.
                        std::atomic<bool> stop{false};
                        Watchdog watchdog(stop, std::chrono::milliseconds(50));
                        EXPECT_TRUE(searchStaysInItsRectangle(params, seed, &stop)) << where;
                    } else {
                        EXPECT_EQ(planned.meeting.heatCount(), 0) << where;
                        // No grid has two permitted reasons: no tries were asked for, or the stop
                        // came first.
                        EXPECT_TRUE(tries <= 0 || result.stopped) << where;
                    }
                    ++ran;
                }
            }
        }
    }
    // Without these two counts the test would also pass if every set were skipped or refused, or
    // if none were.
    EXPECT_GT(ran, 0);
    EXPECT_GT(refused, 0);
}

// Every kind of tries value the conversion can hand over, on a few small
// meetings: how many grids, or which refusal.
TEST(ParameterSweep, TriesOfEveryKindMakeTheirCountOfGridsOrEndInAClearError)
{
    constexpr double Inf = std::numeric_limits<double>::infinity();
    struct Case {
        double tries;
        double grids;
        bool fails; // "Invalid floating point operation" after the first grid
    };
    const Failure noGrid{Failure::Kind::Refused, NoGridForTheseCounts};
    const Failure noProgress{Failure::Kind::FloatingPoint, InvalidFloatingPointOperation};
    // The count of grids is the tries value rounded up: 0.5 gives 1, 1.5 gives 2 and 2.000001
    // gives 3. Zero of either sign and negative values give none. Of the tiny values, 1e-15 still
    // ends normally after one grid, while 1e-17 and smaller end in the floating point failure.
    const Case cases[] = {
        {0.0, 0, false},    {-0.0, 0, false},  {-1e300, 0, false}, {-Inf, 0, false},
        {0.5, 1, false},    {1.0, 1, false},   {1.5, 2, false},    {2.000001, 3, false},
        {1e-15, 1, false},  {1e-17, 1, true},  {1e-300, 1, true},  {4.9e-324, 1, true},
    };
    // Participants, cars and heats. {1, 0, 2} has no cars at all and still has to pass checkParams
    // and come back as two empty heats.
    const std::int32_t meetings[][3] = {{1, 1, 1}, {1, 0, 2}, {2, 2, 4}, {7, 4, 14}, {16, 4, 32}, {40, 4, 40}};
    for (const auto& [peoples, cars, heats] : meetings) {
        for (const Case& c : cases) {
            const GridParams params = makeParams(peoples, cars, heats, c.tries);
            const std::string where = std::to_string(peoples) + "/" + std::to_string(cars) + "/"
                                      + std::to_string(heats) + " T=" + std::to_string(c.tries);
            ASSERT_FALSE(checkParams(params).has_value()) << where;
            MeetingPlanner planner;
            planner.useFixedSeed(7);
            NullProgress sink;

            const Planned<SearchResult> planned = planner.findBestGrid(params, sink);
            const SearchResult& result = planned.result;

            EXPECT_EQ(result.gridsMade, c.grids) << where;
            EXPECT_FALSE(result.stopped) << where;
            // Without tries and without a meeting there is no grid to show again.
            const std::optional<Failure> expected =
                c.fails ? std::optional(noProgress) : !(c.tries > 0) ? std::optional(noGrid) : std::nullopt;
            EXPECT_EQ(result.failure, expected) << where;
            if (c.grids > 0) {
                EXPECT_TRUE(searchStaysInItsRectangle(params, 7, nullptr)) << where;
            }
            // A failed run hands back no meeting, even after a grid.
            if (c.grids > 0 && !c.fails) {
                EXPECT_TRUE(holdsItsRectangle(planned.meeting, heats, cars)) << where;
                EXPECT_EQ(testing::seatingFault(params, *tableOf(planned.meeting)), "") << where;
            } else {
                EXPECT_EQ(planned.meeting.heatCount(), 0) << where;
            }
        }
    }

    // The first value is the next double above MaxTries, so the limit is checked with no gap. NaN
    // compares false with everything, so a plain "greater than the limit" test would let it
    // through.
    const double beyond[] = {std::nextafter(MaxTries, Inf), MaxTries * 2, 9223372036854775808.0, 1e300, Inf,
                             std::numeric_limits<double>::quiet_NaN()};
    for (double tries : beyond)
        EXPECT_TRUE(checkParams(makeParams(16, 4, 16, tries)).has_value()) << tries;
}

TEST(ParameterSweep, TriesAtTheLimitRunUntilStoppedAndBeyondAreRefused)
{
    // MaxTries itself is still accepted: the limit is inclusive.
    const GridParams atLimit = makeParams(16, 4, 16, MaxTries);
    ASSERT_FALSE(checkParams(atLimit).has_value());
    MeetingPlanner planner;
    std::atomic<bool> stop{false};
    NullProgress sink;
    SearchResult result;
    {
        // The stop flag is what ends this run; the checks below need it raised and at least one
        // grid finished within the 100 ms.
        Watchdog watchdog(stop, std::chrono::milliseconds(100));
        result = planner.findBestGrid(atLimit, sink, &stop).result;
    }
    EXPECT_TRUE(result.stopped);
    EXPECT_GT(result.gridsMade, 0);

    for (double tries : {MaxTries * 2, 1e300, std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(checkParams(makeParams(16, 4, 16, tries)).has_value()) << tries;
}

} // namespace
} // namespace tarvelon
