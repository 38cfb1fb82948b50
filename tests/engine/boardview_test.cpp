/*
 * Checks what the race-day board shows for a small fixed meeting: the heat being driven, those
 * after it, the last result, the standings and one participant's own page. Tests that need a
 * meeting with heats start from a fresh copy of the same one, type any results in as text, and
 * read the view built from the meeting and a cursor. The view is asked for again after a change,
 * so the order of storing and viewing matters. Texts for participants are compared whole, in
 * Russian.
 */
#include "engine/day/boardview.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace tarvelon {
namespace {

// Six drivers, three cars, four heats; names for 1..5, 6 unnamed.
Meeting sixDrivers()
{
    // A position in a heat's row is the car number, and 0 is an empty car: {1, 4, 0} puts driver 4
    // in car 2 and nobody in car 3. Expected values in the tests are worked out from these rows.
    Meeting m;
    m.peoples = 6;
    m.cars = 3;
    m.heats = {{1, 2, 3}, {4, 5, 6}, {1, 4, 0}, {2, 6, 5}};
    m.names = {"Аня", "Борис", "Вера", "Глеб", "<script>alert(1)</script>"};
    m.title = "Кубок";
    return m;
}

// The typed line lists cars in finishing order, not drivers: "2 3 1сх" for heat 2 means driver 5,
// then 6, with 4 out. Seats are looked up during the call, so a changed heat must be in place
// before its result is stored. A failed ASSERT leaves only this helper; the calling test runs on.
void store(Meeting& m, int heat, const char* typed)
{
    const auto parsed = parseResult(typed, heatSeatsOf(m, heat));
    ASSERT_TRUE(std::holds_alternative<ParsedResult>(parsed)) << typed;
    ASSERT_FALSE(storeResult(m, heat, std::get<ParsedResult>(parsed).result));
}

std::vector<int> driversOf(const BoardHeat& heat)
{
    std::vector<int> seen;
    for (const BoardDriver& d : heat.drivers)
        seen.push_back(d.participant);
    return seen;
}

TEST(BoardView, NowFollowsRacedHeatsAndTheCursor)
{
    Meeting m = sixDrivers();
    // {raced heats, cursor, expected now}
    const struct { int raced, cursor, now; } cases[] = {
        {0, 0, 1}, {0, 3, 3}, {2, 1, 3}, {2, 4, 4}, {4, 0, 5}, {0, 99, 5},
    };
    // The expected heat is the larger of raced + 1 and the cursor, held to one past the last heat:
    // 2 raced gives 3 with cursor 1 and 4 with cursor 4, while cursor 99 gives 5.
    for (const auto& c : cases) {
        m.racedHeats = c.raced;
        EXPECT_EQ(boardNowHeat(m, c.cursor), c.now) << c.raced << " raced, cursor " << c.cursor;
    }
    // Without heats the answer is 0, not one past the last.
    EXPECT_EQ(boardNowHeat(Meeting{}, 3), 0);
}

TEST(BoardView, ShowsNowNextAndEmptySeatsLeftOut)
{
    const BoardView view = boardViewOf(sixDrivers(), 2);
    ASSERT_TRUE(view.now);
    EXPECT_EQ(view.now->heat, 2);
    EXPECT_EQ(driversOf(*view.now), (std::vector<int>{4, 5, 6}));
    // The name comes through character for character; the view does not escape markup.
    EXPECT_EQ(view.now->drivers[1].name, "<script>alert(1)</script>");
    EXPECT_EQ(view.now->drivers[2].name, "");
    ASSERT_EQ(view.next.size(), 2u);
    EXPECT_EQ(view.next[0].heat, 3);
    EXPECT_EQ(driversOf(view.next[0]), (std::vector<int>{1, 4}));
    EXPECT_EQ(view.next[0].drivers[1].car, 2);
    EXPECT_EQ(view.next[1].heat, 4);
    EXPECT_FALSE(view.anyResult);
    EXPECT_FALSE(view.last);
    EXPECT_EQ(view.title, "Кубок");
}

TEST(BoardView, ResultsMoveNowOnAndShowTheLastResultWithPoints)
{
    Meeting m = sixDrivers();
    store(m, 1, "3 1 2");
    store(m, 2, "2 3 1сх");
    const BoardView view = boardViewOf(m, 0);
    EXPECT_EQ(view.nowHeat, 3);
    ASSERT_TRUE(view.last);
    EXPECT_EQ(view.last->heat, 2);
    // Car 2 (driver 5) first, car 3 (6) second, car 1 (4) out: 3, 2 and 1 point.
    ASSERT_EQ(view.last->places.size(), 3u);
    EXPECT_EQ(view.last->places[0].participant, 5);
    EXPECT_EQ(view.last->places[0].points, 3);
    EXPECT_EQ(view.last->places[2].mark, Mark::DidNotFinish);
    EXPECT_EQ(view.last->places[2].points, 1);
    ASSERT_EQ(view.standings.size(), 6u);
    EXPECT_EQ(view.standings[0].place, 1);
    // Drivers 3 and 5 have each won their one heat, so the top row is checked without naming its
    // driver.
    EXPECT_GT(view.standings[0].points, 0);
    EXPECT_TRUE(view.anyResult);
}

// A corrected result is marked while it is the last one shown, and only then.
TEST(BoardView, ACorrectedResultIsMarkedWhileShown)
{
    Meeting m = sixDrivers();
    // std::get throws if the text does not parse, so that case needs no check of its own.
    const auto record = [&m](int heat, const char* typed) {
        const auto parsed = parseResult(typed, heatSeatsOf(m, heat));
        ASSERT_FALSE(recordResult(m, heat, std::get<ParsedResult>(parsed).result, "t"));
    };
    record(1, "3 1 2");
    EXPECT_FALSE(boardViewOf(m, 0).last->corrected);
    record(1, "1 3 2");
    EXPECT_TRUE(boardViewOf(m, 0).last->corrected);
    record(2, "1 2 3");
    EXPECT_EQ(boardViewOf(m, 0).last->heat, 2);
    EXPECT_FALSE(boardViewOf(m, 0).last->corrected);
    // Taken back, heat 1 is the last result again: corrected, since it replaced one the board showed.
    ASSERT_FALSE(undoLastResultChange(m, "t"));
    EXPECT_EQ(boardViewOf(m, 0).last->heat, 1);
    EXPECT_TRUE(boardViewOf(m, 0).last->corrected);
}

// Nobody without a result has a place or points: before any result nobody is
// ranked, and after heat 1 those who have not driven follow the three who did.
TEST(BoardView, StandingsRankOnlyThoseWithAResult)
{
    Meeting m = sixDrivers();
    for (const BoardStanding& s : boardViewOf(m, 0).standings) {
        EXPECT_EQ(s.place, 0) << s.participant;
        EXPECT_EQ(s.meetingPoints, 0) << s.participant;
        // Six equal zeros do not count as a shared place.
        EXPECT_FALSE(s.shared) << s.participant;
    }
    store(m, 1, "3 1 2");
    const BoardView view = boardViewOf(m, 0);
    // {participant, place, meeting points}: the points spread over the three ranked.
    std::vector<std::tuple<int, int, int>> rows;
    for (const BoardStanding& s : view.standings) {
        rows.emplace_back(s.participant, s.place, s.meetingPoints);
        EXPECT_FALSE(s.didNotDrive) << "everyone still has a heat to come";
    }
    // An even spread from 100 to 1 over three places puts the middle one at 50.5, expected here as
    // 51.
    EXPECT_EQ(rows, (std::vector<std::tuple<int, int, int>>{
                        {3, 1, 100}, {1, 2, 51}, {2, 3, 1}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}}));
    // Once every heat is in, one who never drove did not drive.
    m.heats[1] = {1, 5, 6};
    // Driver 4 sat only in heats 2 and 3, so replacing both rows leaves 4 without a drive while
    // the meeting still counts six participants.
    m.heats[2] = {1, 2, 0};
    store(m, 2, "1 2 3");
    // Car 3 is empty in the new heat 3, so its result names two cars.
    store(m, 3, "2 1");
    store(m, 4, "1 2 3");
    const BoardView over = boardViewOf(m, 0);
    ASSERT_EQ(over.standings.size(), 6u);
    EXPECT_EQ(over.standings.back().participant, 4);
    EXPECT_EQ(over.standings.back().place, 0);
    EXPECT_TRUE(over.standings.back().didNotDrive);
}

TEST(BoardView, OverOnceEveryHeatIsRaced)
{
    Meeting m = sixDrivers();
    // No result is stored: the count of raced heats alone ends the meeting.
    m.racedHeats = 4;
    const BoardView view = boardViewOf(m, 0);
    EXPECT_TRUE(view.over());
    EXPECT_FALSE(view.now);
    EXPECT_TRUE(view.next.empty());
}

TEST(BoardView, ParticipantPageCountsHeatsUntilTheirNextDrive)
{
    Meeting m = sixDrivers();
    store(m, 1, "2 1 3");
    const auto one = participantViewOf(m, 0, 1);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->drives.size(), 2u);
    EXPECT_TRUE(one->drives[0].hasResult);
    EXPECT_EQ(one->drives[0].place, 2);
    EXPECT_EQ(one->drives[1].heat, 3);
    EXPECT_EQ(one->nextHeat, 3);
    EXPECT_EQ(nextDriveText(*one), "ваш заезд следующий");
    EXPECT_EQ(one->standingPlace, 2);

    // {participant, cursor, text}
    const struct { int who, cursor; const char* text; } cases[] = {
        {4, 0, "вы едете сейчас"},
        {2, 0, "ваш следующий заезд — через 2 заезда"},
        {3, 0, "больше заездов нет"},
        {2, 4, "вы едете сейчас"},
    };
    // With heat 1 raced, heat 2 is current: participant 2 drives next in heat 4, 4 - 2 = 2 heats
    // away, and 3 has no heat after the first. Cursor 4 makes heat 4 the current one.
    for (const auto& c : cases)
        EXPECT_EQ(nextDriveText(*participantViewOf(m, c.cursor, c.who)), c.text) << c.who;
    // Participants are numbered 1 to 6 here, so neither 0, the empty seat, nor 7 has a page.
    EXPECT_FALSE(participantViewOf(m, 0, 0));
    EXPECT_FALSE(participantViewOf(m, 0, 7));
}

TEST(BoardView, WaitTextsAgreeWithTheNumber)
{
    ParticipantView view;
    view.nowHeat = 1;
    const struct { int wait; const char* text; } cases[] = {
        {5, "ваш следующий заезд — через 5 заездов"},
        {21, "ваш следующий заезд — через 21 заезд"},
        {12, "ваш следующий заезд — через 12 заездов"},
        {23, "ваш следующий заезд — через 23 заезда"},
    };
    // Russian picks the noun form by the last digits: 21 takes the singular, 23 the form for 2 to
    // 4, and 5 the plural. 12 takes the plural too, since 11 to 14 are exceptions.
    for (const auto& c : cases) {
        view.nextHeat = 1 + c.wait;
        EXPECT_EQ(nextDriveText(view), c.text);
    }
}

} // namespace
} // namespace tarvelon
