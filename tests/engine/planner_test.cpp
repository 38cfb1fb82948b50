/*
 * Checks the planner's contract: a job takes a meeting, returns a new one beside its result, and
 * keeps nothing of the meeting itself. A run makes new heats and a new identity but takes over the
 * title, date, rules and names; improve, order and replan keep the identity and may touch only
 * heats not yet raced. A refused job hands back the meeting it was given, so a caller can take the
 * returned meeting in either case. The seed is the one thing the planner does remember between
 * calls, and tests that compare two outcomes have to set it.
 */
#include "engine/planning/planner.h"

#include "engine/day/meeting.h"
#include "tests/engine/seeded_meeting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tarvelon;
using tarvelon::testing::meetingAfterSeededRun;

namespace {

// Limits that make an improvement short and repeatable. The minute is only a ceiling: the 2000
// moves should run out long before it. One thread matters because with several the outcome could
// depend on their timing.
ImproveOptions quickImprove()
{
    ImproveOptions options;
    options.seconds = 60;
    options.maxMoves = 2000;
    options.threads = 1;
    return options;
}

ReplanOptions quickReplan()
{
    ReplanOptions options;
    // A limit in moves rather than in time keeps the amount of work the same on any machine.
    options.maxMoves = 20000;
    return options;
}

HeatResult allFinished(int cars)
{
    HeatResult result;
    // Gives the cars the numbers 1 to the car count, with no mark. The count must match the
    // meeting's cars, or storeResult refuses the result.
    for (int c = 1; c <= cars; ++c)
        result.cars.push_back({c, Mark::None});
    return result;
}

std::vector<std::vector<std::int32_t>> firstHeats(const Meeting& meeting, int count)
{
    // The meeting must have at least this many heats, as the range is not checked.
    return {meeting.heats.begin(), meeting.heats.begin() + count};
}

} // namespace

// A run makes a new meeting of its own identity that keeps what the current
// one says besides its heats; results and lineup changes belong to the old one.
TEST(MeetingPlanner, ARunMakesANewMeetingWithTheDetailsOfTheCurrentOne)
{
    Meeting current;
    current.title = "Кубок";
    current.date = "2026-12-18";
    // Nine names for a run of eight participants: the ninth must be dropped, and the empty third
    // must keep its place so that later names stay with their numbers.
    current.names = {"Аня", "Борис", "", "Вера", "Глеб", "Дина", "Егор", "Жанна", "Зоя"};
    current.rules.pointsList = {10, 8, 6};
    // This lineup change and the result below belong to heats the run replaces, so neither may
    // appear in the new meeting.
    current.lineupChanges = {LineupStep{2, {3}, 0}};
    current.results = {allFinished(4)};

    MeetingPlanner planner;
    // The fixed seed stays with the planner, so the second run below starts from it as well.
    planner.useFixedSeed(3);
    NullProgress progress;
    SearchOptions one;
    // A single thread makes the two runs comparable heat by heat.
    one.threads = 1;
    const GridParams params = makeParams(8, 4, 8, 20);
    const Planned<SearchResult> first = planner.findBestGrid(params, progress, nullptr, one, &current);
    ASSERT_FALSE(first.result.failure);
    const Meeting& made = first.meeting;
    EXPECT_FALSE(checkMeeting(made));
    EXPECT_EQ(made.heatCount(), 8);
    EXPECT_EQ(made.racedHeats, 0);
    EXPECT_TRUE(isMeetingId(made.id));
    EXPECT_EQ(made.title, current.title);
    EXPECT_EQ(made.date, current.date);
    EXPECT_EQ(made.rules, current.rules);
    // Only the names of participants 1..N travel.
    EXPECT_EQ(made.names, std::vector<std::string>(current.names.begin(), current.names.begin() + 8));
    EXPECT_TRUE(made.results.empty());
    EXPECT_TRUE(made.lineupChanges.empty());

    // The same seed makes the same grid, but another meeting.
    const Planned<SearchResult> again = planner.findBestGrid(params, progress, nullptr, one, &current);
    EXPECT_EQ(again.meeting.heats, made.heats);
    // The identity must not be derived from the seed or the heats, or two runs would pass for the
    // same meeting.
    EXPECT_NE(again.meeting.id, made.id);
}

// A run without tries shows the current meeting again, and only one of the same counts.
TEST(MeetingPlanner, ARunWithoutTriesHandsBackTheCurrentMeetingOrRefuses)
{
    MeetingPlanner planner;
    Meeting current = meetingAfterSeededRun(planner, 8, 4, 8, 3, 20);
    current.title = "Кубок";
    // A stored result makes the current meeting more than a bare grid, so the comparison below
    // would notice a meeting rebuilt from its heats.
    ASSERT_FALSE(storeResult(current, 2, allFinished(4)));
    NullProgress progress;

    // The last parameter is the number of tries; 0 asks for no search at all.
    const Planned<SearchResult> shown = planner.findBestGrid(makeParams(8, 4, 8, 0), progress, nullptr, {}, &current);
    EXPECT_FALSE(shown.result.failure);
    EXPECT_EQ(shown.result.gridsMade, 0.0);
    EXPECT_EQ(shown.meeting, current);

    struct Case {
        const char* what;
        GridParams params;
        const Meeting* current;
    };
    const Meeting none;
    // Two cases have no heats to show, and two differ from the current meeting by one participant
    // or one heat.
    for (const Case& c : {Case{"no meeting", makeParams(8, 4, 8, 0), nullptr},
                          Case{"a meeting without heats", makeParams(8, 4, 8, 0), &none},
                          Case{"other participants", makeParams(9, 4, 8, 0), &current},
                          Case{"other heats", makeParams(8, 4, 9, 0), &current}}) {
        SCOPED_TRACE(c.what);
        const Planned<SearchResult> refused = planner.findBestGrid(c.params, progress, nullptr, {}, c.current);
        ASSERT_TRUE(refused.result.failure);
        EXPECT_EQ(refused.result.failure->kind, Failure::Kind::Refused);
        EXPECT_EQ(refused.result.failure->message, NoGridForTheseCounts);
        // With no current meeting there is nothing to hand back, so an empty one is expected;
        // otherwise it is the one passed in, unchanged.
        EXPECT_EQ(refused.meeting, c.current ? *c.current : Meeting{});
    }
}

// Improving, ordering and re-planning change only the heats still to race
// and keep the meeting's identity, results and details.
TEST(MeetingPlanner, JobsKeepTheRacedHeatsTheResultsAndTheIdentity)
{
    MeetingPlanner planner;
    Meeting start = meetingAfterSeededRun(planner, 12, 4, 12, 5, 50);
    start.title = "Кубок";
    start.names = {"Аня", "Борис"};
    // Storing the result of heat 3 is what marks heats 1 to 3 as raced for the jobs below.
    ASSERT_FALSE(storeResult(start, 3, allFinished(4)));
    ASSERT_EQ(start.racedHeats, 3);

    // Shared by the three jobs. The expectations inside fail at the same place whichever job is at
    // fault, so the traces below tell them apart.
    const auto keepsTheDay = [&](const Meeting& after) {
        EXPECT_FALSE(checkMeeting(after));
        EXPECT_EQ(firstHeats(after, 3), firstHeats(start, 3));
        EXPECT_EQ(after.racedHeats, 3);
        EXPECT_EQ(after.results, start.results);
        EXPECT_EQ(after.id, start.id);
        EXPECT_EQ(after.title, start.title);
        EXPECT_EQ(after.names, start.names);
    };
    {
        SCOPED_TRACE("improve");
        const Planned<ImproveResult> improved = planner.improve(start, quickImprove());
        ASSERT_FALSE(improved.result.failure);
        keepsTheDay(improved.meeting);
        // A lower score is better, and the starting grid counts as a candidate, so an improvement
        // can never end worse.
        EXPECT_LE(improved.result.bestScore, improved.result.startScore);
    }
    {
        SCOPED_TRACE("order");
        const auto ordered = MeetingPlanner::order(start);
        ASSERT_TRUE(ordered);
        keepsTheDay(ordered->meeting);
    }
    {
        SCOPED_TRACE("re-plan");
        // Heat 3 is the earliest heat allowed here, as three are already raced. Participant 2
        // leaves and one new participant joins.
        const Planned<ReplanResult> replanned = planner.replan(start, LineupChange{3, {2}, 1}, quickReplan());
        ASSERT_FALSE(replanned.result.failure);
        keepsTheDay(replanned.meeting);
        // The newcomer gets number 13; participant 2 keeps a number, so the count grows from 12
        // although someone left.
        EXPECT_EQ(replanned.meeting.peoples, 13);
        EXPECT_EQ(replanned.meeting.lineupChanges, (std::vector<LineupStep>{LineupStep{3, {2}, 1}}));
        // Whoever left stays away at the next change, and is not recorded twice.
        const Planned<ReplanResult> next =
            planner.replan(replanned.meeting, LineupChange{4, {5}, 0}, quickReplan());
        ASSERT_FALSE(next.result.failure);
        // Only participant 5 is named in the new step; participant 2 is already in the first.
        EXPECT_EQ(next.meeting.lineupChanges.back(), (LineupStep{4, {5}, 0}));
        EXPECT_TRUE(leaversOf(next.meeting)[2]);
        // Index 4 is heat 5, the first one after the change at heat 4.
        for (std::size_t h = 4; h < next.meeting.heats.size(); ++h)
            EXPECT_EQ(std::count(next.meeting.heats[h].begin(), next.meeting.heats[h].end(), 2), 0);
    }
}

TEST(MeetingPlanner, JobsWithoutAMeetingOrOverRacedHeatsChangeNothing)
{
    MeetingPlanner planner;
    const Meeting none;
    const Planned<ImproveResult> improved = planner.improve(none, quickImprove());
    ASSERT_TRUE(improved.result.failure);
    EXPECT_EQ(improved.result.failure->kind, Failure::Kind::NoGrid);
    // The meeting comes back as it was given, even though the job could not start.
    EXPECT_EQ(improved.meeting, none);
    EXPECT_FALSE(MeetingPlanner::order(none));
    EXPECT_TRUE(planner.restChoices(none, quickImprove()).empty());

    Meeting raced = meetingAfterSeededRun(planner, 8, 4, 8, 3, 20);
    ASSERT_FALSE(storeResult(raced, 4, allFinished(4)));
    // The change is placed after heat 2 while four heats are raced, so it would alter heats 3 and
    // 4.
    const Planned<ReplanResult> refused = planner.replan(raced, LineupChange{2, {1}, 0}, quickReplan());
    ASSERT_TRUE(refused.result.failure);
    EXPECT_EQ(refused.result.failure->message, "Проведено уже 4 заездов: их состав изменить нельзя.");
    EXPECT_EQ(refused.meeting, raced);
}

// The planner keeps no meeting: a job gives the same outcome for the same
// meeting and seed whatever it planned in between.
TEST(MeetingPlanner, AJobDependsOnlyOnTheMeetingItIsGiven)
{
    MeetingPlanner planner;
    const Meeting first = meetingAfterSeededRun(planner, 12, 4, 12, 5, 50);
    const Planned<ImproveResult> once = planner.improve(first, quickImprove());
    const Meeting other = meetingAfterSeededRun(planner, 9, 3, 9, 7, 30);
    // The run for the other meeting used seed 7, so seed 5 is set again to match the one that made
    // the first meeting.
    planner.useFixedSeed(5);
    EXPECT_FALSE(planner.replan(other, LineupChange{1, {4}, 0}, quickReplan()).result.failure);
    const Planned<ImproveResult> twice = planner.improve(first, quickImprove());
    // The whole meetings can be compared, ids included, because improve keeps the identity.
    EXPECT_EQ(twice.meeting, once.meeting);
    EXPECT_EQ(twice.result.bestScore, once.result.bestScore);
}
