/*
 * Checks that a meeting can be re-planned part-way through, with participants leaving and joining,
 * while the heats already raced stay as they were. The tests build a seeded or hand-made grid,
 * apply a LineupChange to it and recount drives, car use and heat sizes from the resulting grid,
 * so that the reported figures are compared with an independent count. brokenPromise holds the
 * rules shared by several tests. Heats, cars and participants are numbered from 1 and a 0 in the
 * grid is an empty seat, so the new heats begin at heatsRun + 1. Where raced heats are compared,
 * the grid is copied before the re-plan, because followed->grid() shows the new plan afterwards.
 */
#include "engine/planning/order.h"
#include "engine/planning/planner.h"
#include "engine/planning/replan.h"
#include "engine/replan/car_seating.h"
#include "engine/replan/lineup.h"
#include "engine/planning/score.h"
#include "engine/planning/search.h"
#include "tests/engine/seeded_meeting.h"
#include "tests/engine/table_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace tarvelon;
using tarvelon::testing::FollowedMeeting;
using tarvelon::testing::sameRectangle;

namespace {

// One re-plan to try: the size of the original meeting, how many of its heats are raced, the
// numbers of those who leave and how many join. Newcomers take the numbers after the last original
// one, so with 16 peoples and joining 2 they are 17 and 18. The cases are written as positional
// lists, so the order of the fields matters.
struct ReplanCase {
    const char* name;
    int peoples, cars, heats;
    int heatsRun;
    std::vector<std::int32_t> leaving;
    int joining;
};

// GoogleTest prints a parameter through this operator when a case fails; without it the report
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ReplanCase& c)
{
    return out << c.name;
}

// Counts heats and not seats: a heat adds at most one, whatever the car. Both ends are included,
// and a range that ends before it begins gives 0, which is what a case with no raced heats relies
// on when it asks for heats 1 to 0.
int drivesOf(const HeatTable& grid, int fromHeat, int toHeat, int cars, int participant)
{
    int drives = 0;
    for (int h = fromHeat; h <= toHeat; ++h)
        drives += drivesInHeat(grid, h, cars, participant) ? 1 : 0;
    return drives;
}

// The same inclusive range as drivesOf, but for one car, so that the share of each car can be
// checked separately.
int carUse(const HeatTable& grid, int fromHeat, int toHeat, int car, int participant)
{
    int use = 0;
    for (int h = fromHeat; h <= toHeat; ++h)
        use += grid.at(h, car) == participant ? 1 : 0;
    return use;
}

// Every promise of a re-plan, checked from the grid alone; empty when all hold.
std::string brokenPromise(const ReplanCase& c, const GridParams& before, const HeatTable& old,
                          const ReplanResult& result, const HeatTable& grid)
{
    // The checks run from the coarse to the fine and stop at the first one broken. The counts come
    // first because the loops below take their limits from result.params.
    const int h = c.heatsRun;
    const int m = c.cars;
    const GridParams& after = result.params;
    if (after.peoples != c.peoples + c.joining || after.cars != m || after.heats != h + result.newHeats)
        return "counts of the new meeting";
    if (!sameRectangle(old, grid, h, m))
        return "a raced heat changed";
    // A set, because every seat of every new heat is looked up in it, and every participant once
    // more further down.
    const std::set<int> leaving(c.leaving.begin(), c.leaving.end());
    // Starting at the number of cars lets the first new heat be full. From then on a heat may not
    // hold more than the one before it: sizes 4, 4, 2 pass, while 4, 2, 4 is reported at the third
    // heat.
    int previousSize = m;
    for (int row = h + 1; row <= after.heats; ++row) {
        std::set<int> seen;
        for (int car = 1; car <= m; ++car) {
            const int p = grid.at(row, car);
            if (p == 0)
                continue;
            if (p < 0 || p > after.peoples)
                return "bad number in heat " + std::to_string(row);
            if (leaving.count(p))
                return "participant who left drives in heat " + std::to_string(row);
            // insert reports false when the number is already in the set, which means that two
            // cars of one heat hold the same participant.
            if (!seen.insert(p).second)
                return "participant twice in heat " + std::to_string(row);
        }
        const int size = static_cast<int>(seen.size());
        // Two participants make a race, but with a single car a heat can hold no more than one, so
        // the minimum drops to 1 there.
        if (size < std::min(2, m))
            return "heat " + std::to_string(row) + " holds fewer than two";
        if (size > previousSize)
            return "empty seats before a fuller heat at " + std::to_string(row);
        previousSize = size;
    }
    const int r = before.seatsEach;
    for (int p = 1; p <= after.peoples; ++p) {
        if (leaving.count(p))
            continue;
        // Newcomers are held to the range of drives that the result announces, not to R, since a
        // plan may have too few heats or partners to give them all of theirs.
        const bool late = p > c.peoples;
        const int total = drivesOf(grid, 1, after.heats, m, p);
        // Somebody may already have driven more than R in the raced heats, and that cannot be
        // undone. Their limit is then what they have raced, which leaves no room for a new drive.
        // A newcomer has nothing in the old grid, so R is the limit.
        if (total > std::max(r, drivesOf(old, 1, h, m, p)))
            return "participant " + std::to_string(p) + " drives past R";
        // Falling short of R is allowed as long as the result admits it through everyoneReaches;
        // once it claims that everyone reaches R, the total must match exactly.
        if (!late && result.everyoneReaches && total != r)
            return "participant " + std::to_string(p) + " does not reach R";
        if (late && (total < result.lateDrivesFewest || total > result.lateDrivesMost))
            return "newcomer " + std::to_string(p) + " drives other than said";
        // Drives divided by cars, rounded up: with 4 cars, 4 drives give (4 + 3) / 4 = 1 per car
        // and 5 drives give 8 / 4 = 2. That is the lowest limit that can hold for all cars at
        // once.
        const int share = (total + m - 1) / m;
        for (int car = 1; car <= m; ++car) {
            // Raced heats may already have put someone in a car more often than the share of the
            // new total allows, for instance when they now get fewer drives. That car is then
            // allowed what was raced, and no new drive in it.
            const int raced = carUse(grid, 1, h, car, p);
            if (carUse(grid, 1, after.heats, car, p) > std::max(share, raced))
                return "participant " + std::to_string(p) + " over the fair share of car " + std::to_string(car);
        }
    }
    // A full recount, so that a running score which drifted away from the grid during the search
    // would show here.
    if (result.bestScore != scoreGrid(after, grid))
        return "score differs from a recount";
    if (result.bestScore < result.lowerBound)
        return "score below the bound";
    return {};
}

class ReplanPromises : public ::testing::TestWithParam<ReplanCase> {};

} // namespace

// Runs one lineup change through the whole re-plan and checks the promises twice: on the fresh
// plan, and again after order() has rearranged the heats.
TEST_P(ReplanPromises, KeepsRacedHeatsAndEveryRule)
{
    const ReplanCase& c = GetParam();
    auto followed = FollowedMeeting::afterSeededRun(c.peoples, c.cars, c.heats, 7, 20);
    const GridParams before = followed->params();
    // The copy has to be made before replan, which changes the grid of the same FollowedMeeting.
    auto old = std::make_unique<HeatTable>(followed->grid());

    ReplanOptions options;
    options.seed = 3;
    options.maxMoves = 2000000;
    const ReplanResult result = followed->replan({c.heatsRun, c.leaving, c.joining}, options);
    // The message is read only when the assertion fails, that is, when failure holds a value.
    // ASSERT also leaves the test at this point, so the checks below work on a plan that exists.
    ASSERT_FALSE(result.failure) << result.failure->message;
    EXPECT_EQ(result.carExcess, 0);
    // Comparing with an empty string, instead of asking whether it is empty, puts the text of the
    // broken promise into the failure report.
    EXPECT_EQ(brokenPromise(c, before, *old, result, followed->grid()), "");
    EXPECT_EQ(followed->meeting().peoples, result.params.peoples);
    EXPECT_EQ(followed->meeting().heatCount(), result.params.heats);
    EXPECT_EQ(followed->meeting().racedHeats, c.heatsRun);

    // Ordering the heats afterwards keeps every promise: the raced heats stay
    // where they are, the short heats last.
    ASSERT_TRUE(followed->order());
    EXPECT_EQ(brokenPromise(c, before, *old, result, followed->grid()), "");
}

// The cases cover the ends of the range, with no heat raced and all heats raced, as well as
// single-car meetings and a lineup reduced to two. The lambda turns each name into part of a test
// name, so a name has to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lineups, ReplanPromises,
    ::testing::Values(ReplanCase{"OneLateBeforeAnyHeat", 16, 4, 16, 0, {}, 1},
                      ReplanCase{"OneLateOneLeavingHalfway", 16, 4, 16, 8, {5}, 1},
                      ReplanCase{"TwoLateHalfway", 16, 4, 16, 8, {}, 2},
                      ReplanCase{"TwoLateAfterAllHeats", 16, 4, 16, 16, {}, 2},
                      ReplanCase{"OneLateAfterAllHeats", 16, 4, 16, 16, {}, 1},
                      ReplanCase{"OneLateOneHeatBeforeTheEnd", 16, 4, 16, 15, {}, 1},
                      ReplanCase{"OneLeavingBeforeAnyHeat", 12, 3, 12, 0, {4}, 0},
                      ReplanCase{"ThreeLeaving", 12, 3, 12, 4, {1, 2, 3}, 0},
                      ReplanCase{"ThreeLeavingTwoLate", 12, 3, 12, 6, {2, 7, 11}, 2},
                      ReplanCase{"EveryoneButTwoLeaving", 8, 4, 8, 3, {1, 2, 3, 4, 5, 6}, 0},
                      ReplanCase{"ThreeLateOneLeaving", 24, 6, 24, 12, {9}, 3},
                      ReplanCase{"TwiceInOneCarAllowed", 16, 4, 20, 10, {1}, 1},
                      ReplanCase{"NothingChanges", 10, 5, 10, 4, {}, 0},
                      ReplanCase{"OneCarHalfway", 6, 1, 12, 6, {}, 0},
                      ReplanCase{"OneCarOneLateOneLeaving", 6, 1, 12, 3, {2}, 1}),
    [](const ::testing::TestParamInfo<ReplanCase>& param) { return std::string(param.param.name); });

// Participants who drive in heat h and again in heat h + 1, for h from `fromHeat` on.
int backToBackDrives(const HeatTable& grid, int fromHeat, int toHeat, int cars)
{
    int count = 0;
    // The pairs run from (fromHeat, fromHeat + 1) to (toHeat - 1, toHeat). Passing the last raced
    // heat as fromHeat therefore includes the seam, while passing the first new heat leaves it
    // out. A caller with no raced heats passes 0, which is raised to 1 because there is no heat 0.
    for (int h = std::max(fromHeat, 1); h < toHeat; ++h) {
        for (int c = 1; c <= cars; ++c) {
            const int p = grid.at(h, c);
            // Counts participants and not pairs of heats: two people who both drive heats h and h
            // + 1 add 2.
            if (p != 0 && drivesInHeat(grid, h + 1, cars, p))
                ++count;
        }
    }
    return count;
}

// Participants who drive both heat a and heat b.
int sharedDrivers(const HeatTable& grid, int a, int b, int cars)
{
    int count = 0;
    // Goes through the seats of heat a and looks each driver up in heat b; empty seats are skipped
    // so that two short heats do not appear to share a driver 0.
    for (int c = 1; c <= cars; ++c)
        if (grid.at(a, c) != 0 && drivesInHeat(grid, b, cars, grid.at(a, c)))
            ++count;
    return count;
}

TEST(ReplanOrder, NewHeatsGiveRestBetweenDrives)
{
    // Half a meeting raced, nobody changes: the new heats need no drive straight after another.
    auto followed = FollowedMeeting::afterSeededRun(16, 4, 16, 7, 20);
    ReplanOptions options;
    options.seed = 2;
    options.maxMoves = 300000;
    const ReplanResult result = followed->replan({8, {}, 0}, options);
    ASSERT_FALSE(result.failure) << result.failure->message;
    // The range 9 to 16 below is written out by hand, so the plan must first be known to have kept
    // 16 heats. The seam between heats 8 and 9 is not part of this check.
    ASSERT_EQ(result.params.heats, 16);
    EXPECT_EQ(backToBackDrives(followed->grid(), 9, 16, 4), 0);
}

namespace {

// Element 0 belongs to fromHeat, so heat h is found at index h - fromHeat.
std::vector<int> heatSizes(const HeatTable& grid, int fromHeat, int toHeat, int cars)
{
    std::vector<int> sizes;
    for (int h = fromHeat; h <= toHeat; ++h) {
        int size = 0;
        for (int c = 1; c <= cars; ++c)
            size += grid.at(h, c) != 0 ? 1 : 0;
        sizes.push_back(size);
    }
    return sizes;
}

// The search is limited by moves and not by time, which with the fixed seed makes a run give the
// same plan on a slow machine as on a fast one.
ReplanOptions quickOptions()
{
    ReplanOptions options;
    options.seed = 11;
    options.maxMoves = 300000;
    return options;
}

} // namespace

// Where some full new heat shares nobody with the last raced one, the order
// puts one such first: nobody drives the last raced heat and the next one. The
// empty seats spread over the last heats, each at least half full, where one
// heat used to hold two participants among six cars (24/6/24, 30/6/30).
TEST(ReplanOrder, RestAcrossTheSeamAndEmptySeatsSpreadOverTheLastHeats)
{
    struct Case {
        int peoples, cars, heats;
        LineupChange change;
        // How many new heats may have empty seats. For 24/6/24 after 12 heats with three joining,
        // 72 seats are still to be raced and the newcomers add 3 * 6 = 18; those 90 drives fill 15
        // heats of six exactly, hence 0.
        int shortHeats;
    };
    const Case cases[] = {{16, 4, 16, {8, {5}, 1}, 1},  {24, 6, 24, {10, {3}, 2}, 2},  {24, 6, 24, {12, {}, 3}, 0},
                          {30, 6, 30, {5, {1, 2}, 0}, 3}, {20, 5, 20, {7, {4}, 1}, 2}};
    // Each change is planned with three seeds, because the order and the spread of the empty seats
    // must not depend on a lucky search.
    for (const auto& c : cases) {
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            auto followed = FollowedMeeting::afterSeededRun(c.peoples, c.cars, c.heats, 7, 20);
            ReplanOptions options;
            options.seed = seed;
            options.maxMoves = 100000;
            const ReplanResult result = followed->replan(c.change, options);
            ASSERT_FALSE(result.failure) << result.failure->message;
            const int raced = c.change.heatsRun;
            const int last = result.params.heats;
            SCOPED_TRACE(std::to_string(c.peoples) + "/" + std::to_string(c.cars) + "/" + std::to_string(c.heats) +
                         " after " + std::to_string(raced) + " seed " + std::to_string(seed));
            const std::vector<int> sizes = heatSizes(followed->grid(), raced + 1, last, c.cars);
            // The short heats stay last, so only a full one can come first.
            bool restPossible = false;
            // sizes begins with heat raced + 1, hence the index h - raced - 1. One full heat that
            // shares no driver with the last raced one is enough to make rest possible.
            for (int h = raced + 1; h <= last; ++h)
                restPossible = restPossible || (sizes[static_cast<std::size_t>(h - raced - 1)] == c.cars &&
                                                sharedDrivers(followed->grid(), raced, h, c.cars) == 0);
            // Where no such heat exists the order cannot give rest at the seam, so nothing is
            // asked of it.
            if (restPossible) {
                EXPECT_EQ(sharedDrivers(followed->grid(), raced, raced + 1, c.cars), 0);
            }
            EXPECT_EQ(std::count(sizes.begin(), sizes.end(), c.cars), static_cast<long>(sizes.size()) - c.shortHeats);
            // Half the cars, rounded up: at least 2 of 4, 3 of 5 and 3 of 6.
            EXPECT_GE(*std::min_element(sizes.begin(), sizes.end()), c.cars - c.cars / 2);
        }
    }
}

TEST(ReplanChoices, OneLateOneLeavingHalfwayFillsEveryHeatButTheLast)
{
    auto followed = FollowedMeeting::afterSeededRun(16, 4, 16, 7, 20);
    const LineupChange change{8, {5}, 1};
    const ReplanChoices choices = replanChoices(followed->params(), followed->grid(), change);
    // 15 participants with about 2 drives to go and a newcomer with 4: 9 heats.
    EXPECT_EQ(choices.seatsEach, 4);
    // preselected is an index into counts, not a number of heats; at() makes a wrong index fail
    // the test instead of reading past the end.
    const ReplanCount& chosen = choices.counts.at(choices.preselected);
    EXPECT_EQ(chosen.newHeats, 9);
    EXPECT_TRUE(chosen.everyoneReaches);
    EXPECT_EQ(chosen.lateDrivesFewest, 4);
    // Fewer heats are offered too, with less for the newcomer.
    EXPECT_EQ(choices.counts.front().newHeats, 1);
    EXPECT_FALSE(choices.counts.front().everyoneReaches);

    // Heats 1..8 of a random grid give some participants one drive more or less than two.
    int seatsToFill = 4;
    for (int p = 1; p <= 16; ++p)
        seatsToFill += p == 5 ? 0 : 4 - drivesOf(followed->grid(), 1, 8, 4, p);
    // Nine heats are right only for 33 to 36 drives: eight full heats of four take 32 and the
    // ninth takes the rest. The two assertions make sure that the seeded grid falls in that range
    // before the sizes are compared.
    ASSERT_GT(seatsToFill, 32);
    ASSERT_LE(seatsToFill, 36);
    const ReplanResult result = followed->replan(change, quickOptions());
    ASSERT_FALSE(result.failure);
    const int last = seatsToFill - 32;
    EXPECT_EQ(heatSizes(followed->grid(), 9, 17, 4), (std::vector<int>{4, 4, 4, 4, 4, 4, 4, 4, last}));
}

TEST(ReplanChoices, ANewcomerNeedsPartnersToDrive)
{
    // After the last heat nobody is left to race a lone newcomer: no new heats.
    auto followed = FollowedMeeting::afterSeededRun(16, 4, 16, 7, 20);
    ReplanChoices choices = replanChoices(followed->params(), followed->grid(), {16, {}, 1});
    // The single choice left is to add no heats, so counts still has an entry to select.
    ASSERT_EQ(choices.counts.size(), 1u);
    EXPECT_EQ(choices.counts[0].newHeats, 0);
    EXPECT_EQ(choices.counts[0].lateDrivesMost, 0);
    EXPECT_FALSE(choices.counts[0].everyoneReaches);

    // One heat before the end, the four of the last heat race the newcomer in four heats of two.
    choices = replanChoices(followed->params(), followed->grid(), {15, {}, 1});
    // The newcomer is due 4 drives and cannot sit twice in one heat, so four heats are needed. The
    // four from heat 16 are due one each, which gives exactly one partner per heat: 4 + 4 = 8
    // seats in four heats of two.
    EXPECT_EQ(choices.counts.at(choices.preselected).newHeats, 4);
    EXPECT_EQ(choices.counts.back().newHeats, 4);
    const ReplanResult result = followed->replan({15, {}, 1}, quickOptions());
    ASSERT_FALSE(result.failure);
    EXPECT_EQ(heatSizes(followed->grid(), 16, 19, 4), (std::vector<int>{2, 2, 2, 2}));
}

TEST(ReplanChoices, AnyOfferedCountCanBeChosen)
{
    auto followed = FollowedMeeting::afterSeededRun(12, 3, 12, 7, 20);
    const LineupChange change{4, {}, 2};
    const ReplanChoices choices = replanChoices(followed->params(), followed->grid(), change);
    for (const ReplanCount& count : choices.counts) {
        // replanGrid writes into the grid it is given, so each count starts from a fresh copy of
        // the raced meeting.
        auto copy = std::make_unique<HeatTable>(followed->grid());
        ReplanOptions options = quickOptions();
        options.newHeats = count.newHeats;
        const ReplanResult result = replanGrid(followed->params(), *copy, change, options);
        ASSERT_FALSE(result.failure) << count.newHeats;
        EXPECT_EQ(result.params.heats, 4 + count.newHeats);
        // What was announced for a count when it was offered must be what the plan made with that
        // count delivers.
        EXPECT_EQ(result.lateDrivesFewest, count.lateDrivesFewest);
        EXPECT_EQ(result.everyoneReaches, count.everyoneReaches);
        const std::vector<int> sizes = heatSizes(*copy, 5, result.params.heats, 3);
        // Sorted when read from the back means that sizes do not grow from the front: 3, 3, 2
        // passes and 3, 2, 3 does not.
        EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend())) << count.newHeats;
        EXPECT_TRUE(std::all_of(sizes.begin(), sizes.end(), [](int size) { return size >= 2; }));
    }
}

TEST(ReplanGrid, RefusesAChangeItCannotPlanAndLeavesTheGrid)
{
    auto followed = FollowedMeeting::afterSeededRun(16, 4, 16, 7, 20);
    const GridParams params = followed->params();
    std::vector<std::int32_t> everyone;
    for (int p = 1; p <= 16; ++p)
        everyone.push_back(p);
    // Skips participant 1, who is then the only one to stay.
    const std::vector<std::int32_t> allButOne(everyone.begin() + 1, everyone.end());
    // The expected messages are compared word for word, so a change to their wording has to be
    // made here as well. The 985 newcomers are the smallest number that breaks the limit: 16 + 985
    // = 1001.
    const struct {
        LineupChange change;
        std::int32_t newHeats;
        const char* message;
    } refusals[] = {
        {{17, {}, 0}, -1, "Проведено заездов: 17 — должно быть от 0 до 16."},
        {{-1, {}, 0}, -1, "Проведено заездов: -1 — должно быть от 0 до 16."},
        {{8, {17}, 0}, -1, "Участника 17 нет: номера от 1 до 16."},
        {{8, {0}, 0}, -1, "Участника 0 нет: номера от 1 до 16."},
        {{8, {}, 985}, -1, "Участников не может быть больше 1000."},
        {{8, {}, 1}, 40, "Новых заездов не может быть 40: в каждом должно быть не меньше двух участников."},
        // Before the first heat, a change that leaves no heat to race.
        {{0, everyone, 0}, -1, "Уходят все участники, а заездов еще не было: расставлять некого."},
        {{0, allButOne, 0}, -1,
         "Остается участников: 1 — этого мало для заезда: в каждом должно быть не меньше двух участников."},
    };
    for (const auto& refusal : refusals) {
        auto copy = std::make_unique<HeatTable>(followed->grid());
        ReplanOptions options = quickOptions();
        options.newHeats = refusal.newHeats;
        const ReplanResult result = replanGrid(params, *copy, refusal.change, options);
        ASSERT_TRUE(result.failure);
        EXPECT_EQ(result.failure->message, refusal.message);
        // Compares the table up to MaxHeats and MaxCars and not just the 16 by 4 in use, so a
        // write outside the meeting would be noticed too.
        EXPECT_TRUE(sameRectangle(*copy, followed->grid(), MaxHeats, MaxCars));
    }
    MeetingPlanner fresh;
    // A planner that has not been given a meeting refuses with a kind of its own, so that a caller
    // can tell this from a change that cannot be planned.
    EXPECT_EQ(fresh.replan(Meeting{}, {0, {}, 1}, quickOptions()).result.failure->kind, Failure::Kind::NoGrid);

    // After raced heats everyone may leave: the meeting ends with them.
    auto copy = std::make_unique<HeatTable>(followed->grid());
    // The same list of everyone is refused above with no heat raced; with 8 raced heats it is
    // accepted, and the meeting is cut to those 8.
    const ReplanResult ended = replanGrid(params, *copy, {8, everyone, 0}, quickOptions());
    ASSERT_FALSE(ended.failure);
    EXPECT_EQ(ended.params.heats, 8);
    // Everyone leaving but a newcomer joining still has nobody to race.
    EXPECT_TRUE(checkLineupChange(params, followed->grid(), {0, everyone, 1}));
    // checkLineupChange yields a value when it refuses. Two newcomers can race each other, so this
    // change passes although all the original participants leave.
    EXPECT_FALSE(checkLineupChange(params, followed->grid(), {0, everyone, 2}));
}

// With one car a heat holds one participant: the re-plan gives everybody
// their drives, and its counts are refused past what is due.
TEST(ReplanGrid, OneCarRacesOneAHeat)
{
    auto followed = FollowedMeeting::afterSeededRun(6, 1, 12, 7, 20);
    const GridParams params = followed->params();
    const LineupChange change{6, {}, 0};
    const ReplanChoices choices = replanChoices(params, followed->grid(), change);
    // Twelve heats with one car give each of the six 2 drives. Six are raced, so 6 drives are due,
    // and at one a heat that is 6 new heats, both the most offered and the one preselected.
    EXPECT_EQ(choices.counts.back().newHeats, 6);
    EXPECT_EQ(choices.counts[choices.preselected].newHeats, 6);
    // With one car a lone participant is enough for a heat, so five of six may leave, but not all
    // six.
    EXPECT_TRUE(checkLineupChange(params, followed->grid(), {0, {1, 2, 3, 4, 5, 6}, 0}));
    EXPECT_FALSE(checkLineupChange(params, followed->grid(), {0, {1, 2, 3, 4, 5}, 0}));

    // The same copy is used for the refused call and for the accepted one after it, which relies
    // on a refusal leaving the grid unchanged.
    auto copy = std::make_unique<HeatTable>(followed->grid());
    ReplanOptions options = quickOptions();
    options.newHeats = 7;
    const ReplanResult refused = replanGrid(params, *copy, change, options);
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->message, "Новых заездов не может быть 7: с одной машиной их не больше 6.");

    options.newHeats = 6;
    const ReplanResult result = replanGrid(params, *copy, change, options);
    ASSERT_FALSE(result.failure);
    EXPECT_EQ(result.params.heats, 12);
    EXPECT_TRUE(result.everyoneReaches);
    for (int p = 1; p <= 6; ++p)
        EXPECT_EQ(drivesOf(*copy, 1, 12, 1, p), 2) << p;
}

TEST(ReplanGrid, AStopBeforeTheSearchStillGivesAPlanThatKeepsTheRules)
{
    // Repeats the arguments of the replan call below for brokenPromise to check against; the two
    // have to be changed together.
    const ReplanCase c{"Stopped", 16, 4, 16, 8, {3}, 1};
    auto followed = FollowedMeeting::afterSeededRun(16, 4, 16, 7, 20);
    const GridParams before = followed->params();
    auto old = std::make_unique<HeatTable>(followed->grid());
    // Set before replan is called, so the stop is already there when the work begins. The result
    // must say that it was stopped and still be a complete plan.
    const std::atomic<bool> stop{true};
    NullProgress progress;
    ReplanOptions options = quickOptions();
    options.maxMoves = 0;
    options.seconds = 60;
    const ReplanResult result = followed->replan({8, {3}, 1}, options, &stop, &progress);
    ASSERT_FALSE(result.failure);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(brokenPromise(c, before, *old, result, followed->grid()), "");
}

TEST(ReplanGrid, IsRepeatableWithAFixedSeedAndMoveLimit)
{
    // Two separate meetings from the same seeded run, because re-planning the first changes its
    // grid and the second must start from the same state.
    auto first = FollowedMeeting::afterSeededRun(24, 6, 24, 7, 20);
    auto second = FollowedMeeting::afterSeededRun(24, 6, 24, 7, 20);
    const LineupChange change{12, {9}, 3};
    first->replan(change, quickOptions());
    second->replan(change, quickOptions());
    EXPECT_TRUE(sameRectangle(first->grid(), second->grid(), first->params().heats, 6));
}

TEST(ImproveAfterFixedHeats, ImprovingAReplannedMeetingKeepsItsRacedHeatsAndDrives)
{
    auto followed = FollowedMeeting::afterSeededRun(24, 6, 24, 7, 20);
    ReplanOptions options = quickOptions();
    options.maxMoves = 1000; // a poor plan, for the improvement to work on
    const ReplanResult planned = followed->replan({12, {9}, 3}, options);
    ASSERT_FALSE(planned.failure);
    const GridParams params = planned.params;
    // Here the copy is of the re-planned grid, which is the starting point of the improvement, not
    // of the grid before the change.
    auto before = std::make_unique<HeatTable>(followed->grid());

    ImproveOptions improve;
    improve.seed = 5;
    improve.maxMoves = 2000000;
    const ImproveResult result = followed->improve(improve);
    ASSERT_FALSE(result.failure);
    EXPECT_EQ(result.startScore, scoreGrid(params, *before));
    EXPECT_EQ(result.bestScore, scoreGrid(params, followed->grid()));
    EXPECT_LE(result.bestScore, result.startScore);
    EXPECT_GE(result.bestScore, result.lowerBound);
    EXPECT_TRUE(sameRectangle(*before, followed->grid(), 12, 6));
    // Improving may change who meets whom and in which car, but not how many of the new heats, 13
    // onwards, each participant drives. The sizes of those heats are held in the same way below,
    // so the short ones stay where they were.
    for (int p = 1; p <= params.peoples; ++p)
        EXPECT_EQ(drivesOf(followed->grid(), 13, params.heats, 6, p), drivesOf(*before, 13, params.heats, 6, p)) << p;
    EXPECT_EQ(heatSizes(followed->grid(), 13, params.heats, 6), heatSizes(*before, 13, params.heats, 6));
}

TEST(MeetingOfGrid, MakesAGridMadeElsewhereTheOneToImprove)
{
    auto source = FollowedMeeting::afterSeededRun(16, 4, 16, 7, 20);
    auto adopted = FollowedMeeting::ofGrid(source->params(), source->grid());
    EXPECT_EQ(adopted->meeting().heatCount(), 16);
    EXPECT_EQ(adopted->meeting().racedHeats, 0);
    // The adopted grid becomes a meeting of its own: same seats, new id and no raced heats.
    EXPECT_NE(adopted->meeting().id, source->meeting().id);
    EXPECT_TRUE(sameRectangle(adopted->grid(), source->grid(), 16, 4));

    ImproveOptions options;
    options.seed = 1;
    options.maxMoves = 100000;
    const ImproveResult improved = adopted->improve(options);
    ASSERT_FALSE(improved.failure);
    EXPECT_EQ(improved.bestScore, 120);
}

// The seating of new heats is a flow of drives to cars and an edge colouring
// of it into heats: it keeps every cap whenever the drives allow, short
// heats included.
TEST(FairSeating, KeepsEveryCarCapWithTheHeatSizesAndDrivesAsked)
{
    const ReplanCase cases[] = {{"ShortLastHeat", 16, 4, 16, 8, {5}, 1},
                                {"ThreeLate", 24, 6, 24, 12, {9}, 3},
                                {"LeavingAndLate", 12, 3, 12, 6, {2, 7, 11}, 2},
                                {"BeforeAnyHeat", 12, 3, 12, 0, {4}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto followed = FollowedMeeting::afterSeededRun(c.peoples, c.cars, c.heats, 7, 20);
        // Runs the steps of the planning one by one: the lineup gives the choices, a choice gives
        // the number of new heats, and allocate shares out the drives. layOutHeats then works on
        // that allocation in place, so it has to come before fairSeating reads the drives and heat
        // sizes.
        const replan::Lineup lineup = replan::makeLineup(followed->params(), followed->grid(), {c.heatsRun, c.leaving, c.joining});
        const ReplanChoices choices = replan::choicesFor(lineup);
        const int newHeats = choices.counts[choices.preselected].newHeats;
        std::optional<replan::Allocation> allocation = replan::allocate(lineup, newHeats);
        ASSERT_TRUE(allocation);
        replan::layOutHeats(lineup, *allocation, newHeats);
        Random random(1);
        const auto plan = replan::fairSeating(lineup.peoples, c.cars, c.heatsRun, allocation->drives,
                                              allocation->heatSizes, followed->grid(), random);
        ASSERT_TRUE(plan);
        // Slot 0 stays unused so that a participant number can serve as the index. Only new heats
        // are added to it, since allocation->drives counts the drives still to come.
        std::vector<int> drives(static_cast<std::size_t>(lineup.peoples) + 1, 0);
        // A flat table with cars + 1 entries for each participant: with 4 cars, participant 3 in
        // car 2 is at 3 * 5 + 2 = 17. It takes in the raced heats as well, because plan->use and
        // the caps are for the whole meeting.
        std::vector<int> use(plan->use.size(), 0);
        for (int h = 1; h <= c.heatsRun; ++h) {
            for (int car = 1; car <= c.cars; ++car)
                ++use[static_cast<std::size_t>(followed->grid().at(h, car)) * (c.cars + 1) + car];
        }
        for (int h = 0; h < newHeats; ++h) {
            std::set<int> members;
            for (int car = 1; car <= c.cars; ++car) {
                // Unlike the grid, seats counts heats and cars from 0 and begins with the first
                // new heat: with 4 cars, the first car of the third new heat is at 2 * 4 + 0 = 8.
                const int p = plan->seats[static_cast<std::size_t>(h) * c.cars + (car - 1)];
                if (p == 0)
                    continue;
                EXPECT_TRUE(members.insert(p).second) << "twice in heat " << h;
                ++drives[p];
                ++use[static_cast<std::size_t>(p) * (c.cars + 1) + car];
            }
            EXPECT_EQ(static_cast<int>(members.size()), allocation->heatSizes[h]) << h;
        }
        EXPECT_EQ(drives, allocation->drives);
        EXPECT_EQ(use, plan->use);
        for (std::size_t at = 0; at < use.size(); ++at)
            EXPECT_LE(plan->use[at], plan->cap[at]) << at;
    }
}

// Every participant drives every car once over the meeting, so the heats to
// come must give each exactly the cars they have not driven yet: a search
// that seats cars heat by heat and mends them by exchanges left drives past
// the fair share at large meetings although a fair plan exists.
TEST(ReplanGrid, GivesEveryCarItsFairShareWhenTheHeatsToComeCanHaveIt)
{
    // Each meeting has as many heats as participants, so everybody gets as many drives as there
    // are cars, 40. The fair share is then exactly 1 per car, which leaves the search no slack.
    const struct {
        int peoples, cars, heatsRun;
    } cases[] = {{120, 40, 60}, {200, 40, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peoples);
        const GridParams params = makeParams(c.peoples, c.cars, c.peoples, 1);
        auto grid = std::make_unique<HeatTable>();
        // Heat h seats h, h + 3, h + 6, ... round the list: everybody once in each car.
        for (int h = 1; h <= c.peoples; ++h) {
            // With 120 participants, heat 1 seats 1, 4, 7 and so on up to 118 in car 40, and heat
            // 120 seats 120 and then wraps round to 3. The offsets reach 39 * 3 = 117, which is
            // less than the number of participants, so nobody appears twice in a heat.
            for (int car = 1; car <= c.cars; ++car)
                grid->at(h, car) = (h - 1 + (car - 1) * 3) % c.peoples + 1;
        }
        auto followed = FollowedMeeting::ofGrid(params, *grid);
        ReplanOptions options = quickOptions();
        options.maxMoves = 1000000;
        const ReplanResult result = followed->replan({c.heatsRun, {}, 0}, options);
        ASSERT_FALSE(result.failure);
        EXPECT_EQ(result.carExcess, 0);
        const ReplanCase asCase{"", c.peoples, c.cars, c.peoples, c.heatsRun, {}, 0};
        EXPECT_EQ(brokenPromise(asCase, params, *grid, result, followed->grid()), "");
    }
}

// With rest, the new heats and the seam with the last raced heat go without a
// drive straight after another: by the re-plan itself, and by improving with
// rest a meeting re-planned without it. 24/6/24 after 10 heats, one leaving
// and one joining, left six such drives before.
TEST(ReplanRest, NewHeatsAndTheSeamGoWithoutBackToBackDrives)
{
    // These names go into trace text and not into test names, so they may contain slashes.
    const ReplanCase cases[] = {{"24/6/24", 24, 6, 24, 10, {3}, 1},
                                {"16/4/16", 16, 4, 16, 8, {5}, 1},
                                {"20/5/20", 20, 5, 20, 7, {4}, 1},
                                {"12/3/12", 12, 3, 12, 6, {2, 7, 11}, 2}};
    for (const auto& c : cases) {
        for (const bool byImproving : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byImproving ? " improved with rest" : " re-planned with rest"));
            auto followed = FollowedMeeting::afterSeededRun(c.peoples, c.cars, c.heats, 7, 20);
            const GridParams before = followed->params();
            auto old = std::make_unique<HeatTable>();
            old->copyFrom(followed->grid(), c.heats, c.cars);
            ReplanOptions options = quickOptions();
            // For the improving half the plan is made without rest, so that any back-to-back
            // drives left in it are for improve to remove.
            options.rest = !byImproving;
            const ReplanResult result = followed->replan({c.heatsRun, c.leaving, c.joining}, options);
            ASSERT_FALSE(result.failure) << result.failure->message;
            const int last = result.params.heats;
            if (byImproving) {
                ImproveOptions improve;
                improve.seed = 3;
                improve.seconds = 0.05;
                improve.rest = true;
                const ImproveResult improved = followed->improve(improve);
                ASSERT_FALSE(improved.failure);
                EXPECT_EQ(improved.backToBack, 0);
                EXPECT_FALSE(improved.restGivenUp);
            } else {
                EXPECT_EQ(result.backToBack, 0);
                EXPECT_FALSE(result.restImpossible);
                // Checked in this branch alone: result.bestScore describes the re-planned grid, so
                // once improve has changed the grid the recount in brokenPromise need not agree
                // with it.
                EXPECT_EQ(brokenPromise(c, before, *old, result, followed->grid()), "");
            }
            EXPECT_TRUE(sameRectangle(*old, followed->grid(), c.heatsRun, c.cars));
            // Starts at the last raced heat, so the step from it into the first new heat is
            // counted too.
            EXPECT_EQ(backToBackDrives(followed->grid(), c.heatsRun, last, c.cars), 0);
            // Ordering afterwards keeps it so.
            followed->order();
            EXPECT_EQ(backToBackDrives(followed->grid(), c.heatsRun, last, c.cars), 0);
        }
    }
}

// Where every two new heats must share drivers (six present, four cars),
// rest cannot be had: the fewest such drives, and the reason.
TEST(ReplanRest, SaysWhyWhereNoPlanDoesWithoutBackToBackDrives)
{
    auto followed = FollowedMeeting::afterSeededRun(6, 4, 12, 7, 20);
    ReplanOptions options = quickOptions();
    options.rest = true;
    const ReplanResult result = followed->replan({6, {}, 0}, options);
    ASSERT_FALSE(result.failure) << result.failure->message;
    EXPECT_TRUE(result.restImpossible);
    // Two full heats need 4 + 4 = 8 seats from six people, so at least two of them drive both. The
    // count reported must match a recount that begins at heat 6 and so includes the seam.
    EXPECT_GT(result.backToBack, 0);
    EXPECT_EQ(result.backToBack, backToBackDrives(followed->grid(), 6, result.params.heats, 4));
}
