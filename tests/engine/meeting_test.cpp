/*
 * Checks the rules a meeting must satisfy and what the planning jobs may change in it. Two kinds
 * of meeting feed the tests: a hand-written one for 4 participants, whose rows can be spoiled one
 * at a time, and larger ones from seeded runs. A meeting is handed from step to step: a run makes
 * it, a stored result marks heats as raced, and order, improve and replan each return the next
 * meeting. Heats up to racedHeats must come out of those jobs unchanged, and the id must last
 * until a new grid is made. checkMeeting and storeResult return a failure, so a false value means
 * success.
 */
#include "engine/day/meeting.h"
#include "engine/planning/improve.h"
#include "engine/planning/order.h"
#include "engine/planning/planner.h"
#include "engine/planning/search.h"
#include "tests/engine/seeded_meeting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tarvelon;
using tarvelon::testing::meetingAfterSeededRun;

namespace {

// 4 participants, 2 cars, 6 heats: every pair meets once, cars fair.
Meeting smallMeeting()
{
    Meeting m;
    m.peoples = 4;
    m.cars = 2;
    // Six heats of 2 seats are 12 seats, so each of the 4 participants drives 3 times. Tests that
    // replace a row rely on this balance: changing one seat already makes the drives unequal.
    m.heats = {{1, 2}, {3, 4}, {4, 1}, {2, 3}, {1, 3}, {4, 2}};
    return m;
}

std::vector<std::vector<std::int32_t>> firstHeats(const Meeting& m, int count)
{
    // Copies the rows, so the result can be compared after the meeting has been replaced. The
    // count must not exceed the number of heats, or the range runs past the end.
    return {m.heats.begin(), m.heats.begin() + count};
}

} // namespace

TEST(Meeting, GridAndMeetingConvertBothWays)
{
    const Meeting m = smallMeeting();
    auto grid = std::make_unique<HeatTable>();
    fillGrid(m, *grid);
    // The last argument is the number of raced heats: the grid holds only the seats, so this has
    // to be passed beside it.
    Meeting back = meetingOfGrid(paramsOf(m), *grid, 2);
    EXPECT_EQ(back.heats, m.heats);
    EXPECT_EQ(back.racedHeats, 2);
    // The counts are indexed by participant number, so entry 0 stands for nobody and stays 0.
    EXPECT_EQ(drivesOf(m), (std::vector<std::int32_t>{0, 3, 3, 3, 3}));
    EXPECT_FALSE(checkMeeting(m));
}

TEST(Meeting, CheckNamesWhatIsWrong)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(Meeting&);
        std::string message;
    };
    // Messages count heats from 1, so spoiling heats[1] is reported as heat 2. In the unequal case
    // {4, 0} leaves a seat empty in place of participant 2, who drops from 3 drives to 2 while the
    // others keep 3. In the leaver case participant 2 goes after heat 3 but still sits in
    // heats[3], which is heat 4.
    const Case cases[] = {
        {"twice in a heat", [](Meeting& m) { m.heats[1] = {3, 3}; }, "Участник 3 дважды в заезде 2."},
        {"no such participant", [](Meeting& m) { m.heats[0][1] = 9; }, "В заезде 1 участник 9, а участников 4."},
        {"short row", [](Meeting& m) { m.heats[4].pop_back(); }, "В заезде 5 мест не столько, сколько машин (2)."},
        {"raced past the end", [](Meeting& m) { m.racedHeats = 7; },
         "Проведенных заездов больше, чем заездов во встрече."},
        {"more cars than people", [](Meeting& m) { m.cars = 5; },
         "Число машин должно быть от 1 до 40 и не больше числа участников."},
        {"unequal drives", [](Meeting& m) { m.heats[5] = {4, 0}; }, "Участники ездят неодинаковое число раз: от 2 до 3."},
        {"leaver drives on",
         [](Meeting& m) { m.lineupChanges = {{3, {2}, 0}}; },
         "Участник 2 ушел после заезда 3, но едет в заезде 4."},
        {"identity not hex", [](Meeting& m) { m.id = std::string(31, 'a') + "g"; },
         "Код встречи должен состоять из 32 шестнадцатеричных цифр."},
    };
    for (const Case& c : cases) {
        // A fresh meeting for each case keeps one fault from hiding the next, since only a single
        // failure comes back.
        Meeting m = smallMeeting();
        c.spoil(m);
        const auto failure = checkMeeting(m);
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->kind, Failure::Kind::Refused) << c.name;
        EXPECT_EQ(failure->message, c.message) << c.name;
    }
}

TEST(Meeting, RacedOrChangedMeetingMayHaveUnequalDrives)
{
    // The same {4, 0} row is refused while no heat is raced. With 5 heats raced the drives of 3,
    // 2, 3 and 3 must be accepted.
    Meeting m = smallMeeting();
    m.heats[5] = {4, 0};
    m.racedHeats = 5;
    EXPECT_FALSE(checkMeeting(m));
}

TEST(Meeting, ABrokenMeetingIsRefusedAndJobsKeepAGoodOnesDetails)
{
    Meeting broken = smallMeeting();
    broken.heats[0] = {1, 1};
    EXPECT_TRUE(checkMeeting(broken));

    Meeting named = smallMeeting();
    // Three names for four participants, one of them empty, are allowed: the check below must pass
    // with them.
    named.names = {"Анна", "", "Борис"};
    named.title = "Кубок";
    named.racedHeats = 2;
    ASSERT_FALSE(checkMeeting(named));
    const auto ordered = MeetingPlanner::order(named);
    ASSERT_TRUE(ordered.has_value());
    EXPECT_EQ(ordered->meeting.names, named.names);
    EXPECT_EQ(ordered->meeting.title, named.title);
    EXPECT_EQ(ordered->meeting.racedHeats, 2);
    // Raced heats must keep their places, so ordering may move only heats 3 to 6.
    EXPECT_EQ(firstHeats(ordered->meeting, 2), firstHeats(named, 2));
}

TEST(Meeting, SecondLineupChangeKeepsEarlierLeaversAwayAndRacedHeatsFixed)
{
    MeetingPlanner planner;
    const Meeting searched = meetingAfterSeededRun(planner, 24, 6, 24, 5, 50);
    ReplanOptions options;
    options.seed = 3;
    options.seconds = 0.2;
    // The change reads: after heat 8 participants 4 and 9 leave and nobody joins.
    const Planned<ReplanResult> first = planner.replan(searched, {8, {4, 9}, 0}, options);
    ASSERT_FALSE(first.result.failure) << first.result.failure->message;
    const Meeting& afterFirst = first.meeting;
    EXPECT_EQ(afterFirst.racedHeats, 8);
    ASSERT_EQ(afterFirst.lineupChanges.size(), 1u);
    EXPECT_EQ(afterFirst.lineupChanges[0], (LineupStep{8, {4, 9}, 0}));
    EXPECT_EQ(meetingLowerBound(afterFirst), first.result.lowerBound);

    // Fewer raced heats than before cannot be.
    EXPECT_TRUE(planner.replan(afterFirst, {6, {}, 0}, options).result.failure);

    // The second change names only the new leaver; the first two stay away.
    const Planned<ReplanResult> second = planner.replan(afterFirst, {12, {1}, 1}, options);
    ASSERT_FALSE(second.result.failure) << second.result.failure->message;
    const Meeting& afterSecond = second.meeting;
    // Heats 9 to 12 were planned by the first change and count as raced by the second, so they are
    // now as fixed as heats 1 to 8.
    EXPECT_EQ(firstHeats(afterSecond, 12), firstHeats(afterFirst, 12));
    ASSERT_EQ(afterSecond.lineupChanges.size(), 2u);
    // The step records only what this change adds. Participants 4 and 9 stay in the first step,
    // and checkMeeting below goes through both.
    EXPECT_EQ(afterSecond.lineupChanges[1], (LineupStep{12, {1}, 1}));
    EXPECT_FALSE(checkMeeting(afterSecond)) << checkMeeting(afterSecond)->message;

    // Ordering and improving leave heats 1..12 alone.
    const auto ordered = MeetingPlanner::order(afterSecond);
    ASSERT_TRUE(ordered.has_value());
    ImproveOptions improve;
    improve.seed = 2;
    improve.seconds = 0.05;
    const Meeting improved = planner.improve(ordered->meeting, improve).meeting;
    // Compared with the meeting after the first change, so that replan, order and improve are
    // covered by one check.
    EXPECT_EQ(firstHeats(improved, 12), firstHeats(afterFirst, 12));
    EXPECT_FALSE(checkMeeting(improved));
}

TEST(Meeting, AStoredResultMakesItsHeatRacedAndSurvivesOrderAndLineupChange)
{
    MeetingPlanner planner;
    const Meeting before = meetingAfterSeededRun(planner, 12, 4, 12, 5, 50);
    Meeting meeting = before;
    HeatResult result;
    // One entry per car of the heat. The three cars without a mark share the numbers 1 to 3 with
    // no gap, and the car that did not start carries 0.
    result.cars = {{2, Mark::None}, {1, Mark::None}, {0, Mark::DidNotStart}, {3, Mark::None}};
    // A result that does not fit the heat changes nothing.
    HeatResult short_;
    // One entry cannot fill a heat of 4 cars. The next attempt has the right size but names heat
    // 13 of 12.
    short_.cars = {{1, Mark::None}};
    EXPECT_TRUE(storeResult(meeting, 5, short_));
    EXPECT_TRUE(storeResult(meeting, 13, result));
    // Comparing whole meetings also catches a refused call that raised racedHeats or made room for
    // a result.
    EXPECT_EQ(meeting, before);

    ASSERT_FALSE(storeResult(meeting, 5, result));
    // Storing a result for heat 5 makes heats 1 to 5 raced, although the first four were given no
    // result.
    EXPECT_EQ(meeting.racedHeats, 5);
    const auto ordered = MeetingPlanner::order(meeting);
    ASSERT_TRUE(ordered.has_value());
    EXPECT_EQ(firstHeats(ordered->meeting, 5), firstHeats(before, 5));
    EXPECT_EQ(ordered->meeting.results.back(), result);

    ReplanOptions options;
    options.seed = 1;
    // The change comes after heat 6, one past the last stored result, so the results must still
    // end at heat 5.
    const Planned<ReplanResult> replanned = planner.replan(ordered->meeting, {6, {3}, 0}, options);
    ASSERT_FALSE(replanned.result.failure);
    const Meeting& after = replanned.meeting;
    ASSERT_EQ(after.results.size(), 5u);
    // Results are indexed from 0, so heat 5 is at index 4.
    EXPECT_EQ(after.results[4], result);
    EXPECT_FALSE(checkMeeting(after));
    // The standings see the leaver.
    EXPECT_EQ(standingsInputOf(after).leavers, (std::vector<int>{3}));
}

TEST(Meeting, LowerBoundOfAPlainMeetingIsTheRunsBound)
{
    MeetingPlanner planner;
    const Meeting m = meetingAfterSeededRun(planner, 16, 4, 16, 5, 50);
    // With no heat raced and no lineup change, nothing restricts the meeting beyond its counts, so
    // both bounds must agree.
    EXPECT_EQ(meetingLowerBound(m), scoreLowerBound(paramsOf(m)));
}

TEST(Meeting, ASeedMakesAReplanRepeatWhateverTheSecondsSay)
{
    ReplanOptions options;
    options.seed = 11;
    options.seconds = 0.5;
    // A time limit stops at a different move on a faster or busier machine, so a seeded job is
    // limited by moves instead.
    const ReplanOptions ruled = withSeedRule(options);
    EXPECT_EQ(ruled.seconds, 0);
    EXPECT_GT(ruled.maxMoves, 0u);
    Meeting results[2];
    for (Meeting& result : results) {
        // A new planner in each pass shows that the repeat comes from the seed and not from state
        // left by the first pass.
        MeetingPlanner planner;
        const Meeting searched = meetingAfterSeededRun(planner, 20, 5, 20, 5, 50);
        const Planned<ReplanResult> replanned = planner.replan(searched, {5, {2}, 2}, options);
        ASSERT_FALSE(replanned.result.failure);
        result = replanned.meeting;
    }
    // The seed repeats the grid, yet two runs are two meetings.
    EXPECT_NE(results[0].id, results[1].id);
    // The ids are made equal so that the comparison of whole meetings covers all the other fields.
    results[1].id = results[0].id;
    EXPECT_EQ(results[0], results[1]);
}

TEST(Meeting, IdentityIsHexOf128Bits)
{
    // The first argument gives the first 16 digits and the second the last 16. Leading zeros are
    // kept, so (0, 1) becomes 31 zeros and a 1.
    EXPECT_EQ(meetingIdOf(0x0123456789abcdefULL, 0xfedcba9876543210ULL), "0123456789abcdeffedcba9876543210");
    EXPECT_EQ(meetingIdOf(0, 1), std::string(31, '0') + "1");
    // Exactly 32 digits, lowercase only; all zeros is still a valid identity.
    const struct {
        std::string id;
        bool valid;
    } cases[] = {
        {std::string(32, 'f'), true},       {std::string(32, '0'), true},  {std::string(31, 'a'), false},
        {std::string(33, 'a'), false},      {std::string(32, 'A'), false}, {std::string(31, 'a') + "g", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isMeetingId(c.id), c.valid) << c.id;
    Meeting m = smallMeeting();
    EXPECT_FALSE(checkMeeting(m)) << "an older meeting without one";
    m.id = meetingIdOf(1, 2);
    EXPECT_FALSE(checkMeeting(m));
}

TEST(Meeting, IdentityIsMadeWithTheGridAndKeptByEveryJob)
{
    MeetingPlanner planner;
    Meeting meeting = meetingAfterSeededRun(planner, 12, 4, 12, 5, 50);
    // A copy, because the meeting is replaced several times below.
    const std::string id = meeting.id;
    EXPECT_TRUE(isMeetingId(id)) << id;

    HeatResult result;
    result.cars = {{2, Mark::None}, {1, Mark::None}, {0, Mark::DidNotStart}, {3, Mark::None}};
    ASSERT_FALSE(storeResult(meeting, 2, result));
    EXPECT_EQ(meeting.id, id) << "a result";
    meeting = MeetingPlanner::order(meeting)->meeting;
    EXPECT_EQ(meeting.id, id) << "order";
    ImproveOptions improve;
    improve.maxMoves = 1000;
    const Planned<ImproveResult> improved = planner.improve(meeting, improve);
    ASSERT_FALSE(improved.result.failure);
    EXPECT_EQ(improved.meeting.id, id) << "improve";
    ReplanOptions replan;
    replan.seed = 1;
    const Planned<ReplanResult> replanned = planner.replan(improved.meeting, {3, {3}, 1}, replan);
    ASSERT_FALSE(replanned.result.failure);
    EXPECT_EQ(replanned.meeting.id, id) << "re-plan";

    // A new grid is a new meeting: from a run of the same seed, or from elsewhere.
    NullProgress progress;
    // The current meeting is passed in for its details, yet its id must not be taken over.
    const Meeting rerun = planner.findBestGrid(makeParams(12, 4, 12, 50), progress, nullptr, {}, &meeting).meeting;
    EXPECT_TRUE(isMeetingId(rerun.id));
    EXPECT_NE(rerun.id, id);
    // The grid is the rerun's own, so equal heats alone do not make two meetings the same.
    const Meeting adopted = planner.meetingOf(makeParams(12, 4, 12, 0), *tableOf(rerun));
    EXPECT_TRUE(isMeetingId(adopted.id));
    EXPECT_NE(adopted.id, rerun.id) << "a grid from elsewhere";
}
