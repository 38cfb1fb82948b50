/*
 * Checks seat swaps between heats on a four-participant meeting, and how such edits are undone. A
 * swap is first previewed, which yields either a cost or a refusal, then applied to a copy, and
 * the two answers have to agree. Applied swaps are kept in the meeting's list of edits, which undo
 * takes back from the end as long as the heats concerned have no result. Storing results and
 * putting in re-runs are mixed in, since both change what undo may touch.
 */
#include "engine/day/heatedits.h"
#include "engine/day/meeting.h"
#include "engine/day/resulthistory.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

using namespace tarvelon;

namespace {

// 4 participants, 2 cars, 6 heats: every pair meets once, nobody more than
// twice on a car, two drives back to back (heats 2-3 and 4-5).
Meeting smallMeeting()
{
    Meeting m;
    m.peoples = 4;
    m.cars = 2;
    // Row is the heat less one, column the car less one. The 12 seats give everybody 3 drives, so
    // over 2 cars the fair share is at most 2 drives on one car.
    m.heats = {{1, 2}, {3, 4}, {4, 1}, {2, 3}, {1, 3}, {4, 2}};
    return m;
}

// The same meeting raced through heat 1, with empty seats in heats 5 and 6.
Meeting meetingWithEmptySeats()
{
    Meeting m = smallMeeting();
    // Zero marks an empty seat. Pairs 1-3 and 2-4 now never meet, which gives this meeting its
    // starting score of 10.
    m.heats[4] = {1, 0};
    m.heats[5] = {0, 2};
    m.results = {HeatResult{{{1, Mark::None}, {2, Mark::None}}}};
    // Has to agree with the number of stored results, here one.
    m.racedHeats = 1;
    return m;
}

} // namespace

TEST(HeatEdits, SwapsAreCostedOrRefusedByEachRule)
{
    struct Case {
        const char* name;
        Meeting meeting;
        SeatRef first;
        SeatRef second;
        // Holds the cost text if the preview succeeds, the refusal message if it fails; the loop
        // tells which by the preview's type.
        std::string costOrRefusal;
    };
    // In "two heats" the first two become {3, 2} and {1, 4}: pairs 1-2 and 3-4 are lost at 5
    // points each, 2-3 and 1-4 meet a second time at 1 each, so 12. Participant 1 now drives heats
    // 2 and 3 in a row, hence +1. In the fair share case participant 1 already has car 1 in heats
    // 1 and 5, and heat 2 would be the third.
    const Case cases[] = {
        {"cars within one heat", smallMeeting(), {1, 1}, {1, 2},
         "оценка 0 → 0; перестанут встречаться: 0 пар; подряд: 0"},
        {"two heats", smallMeeting(), {1, 1}, {2, 1}, "оценка 0 → 12; перестанут встречаться: 2 пары; подряд: +1"},
        {"a driver into an empty seat of a later heat", meetingWithEmptySeats(), {5, 1}, {6, 1},
         "оценка 10 → 11; перестанут встречаться: 0 пар; подряд: 0"},
        {"twice in a heat", smallMeeting(), {1, 1}, {3, 1},
         "Участник 1 уже едет в заезде 3: дважды в одном заезде нельзя."},
        {"over the fair share of a car", smallMeeting(), {3, 2}, {2, 1},
         "Участник 1 ехал бы на машине 1 в 3 заездах, а честная доля — не больше 2."},
        {"a raced heat", meetingWithEmptySeats(), {1, 1}, {4, 1},
         "Заезд 1 уже проведен: менять можно только заезды после 1."},
        {"no such heat", smallMeeting(), {6, 1}, {7, 1}, "Заезда 7 нет: заездов во встрече 6."},
        {"no such car", smallMeeting(), {2, 3}, {3, 1}, "Машины 3 нет: машин во встрече 2."},
        {"one seat", smallMeeting(), {2, 1}, {2, 1}, "Это одно и то же место."},
        {"both seats empty", meetingWithEmptySeats(), {5, 2}, {6, 1}, "Оба места пусты: менять нечего."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto preview = previewSwap(c.meeting, c.first, c.second);
        // The swap works on a copy, so the case's own meeting stays as the reference for both
        // outcomes.
        Meeting swapped = c.meeting;
        const auto refused = swapSeats(swapped, c.first, c.second, "2026-12-18 10:00");
        if (const auto* failure = std::get_if<Failure>(&preview)) {
            EXPECT_EQ(failure->message, c.costOrRefusal);
            ASSERT_TRUE(refused);
            EXPECT_EQ(*refused, *failure);
            // A refused swap must leave the meeting untouched, with no edit recorded.
            EXPECT_EQ(swapped, c.meeting);
            continue;
        }
        EXPECT_EQ(editCostText(std::get<SwapPreview>(preview).cost), c.costOrRefusal);
        ASSERT_FALSE(refused) << refused->message;
        EXPECT_FALSE(checkMeeting(swapped));
        ASSERT_EQ(swapped.edits.size(), 1u);
        EXPECT_EQ(swapped.edits[0].description, std::get<SwapPreview>(preview).description);
        EXPECT_EQ(swapped.edits[0].at, "2026-12-18 10:00");
        // Seats count from 1, the heats array from 0. The driver is read from the untouched
        // meeting, as the copy already holds the swapped seats.
        const std::int32_t movedFirst = c.meeting.heats[c.first.heat - 1][c.first.car - 1];
        EXPECT_EQ(swapped.heats[c.second.heat - 1][c.second.car - 1], movedFirst);
    }
}

TEST(HeatEdits, DescriptionNamesBothSeats)
{
    Meeting m = smallMeeting();
    // Only two names for four participants: 3 has none and is described by number alone.
    m.names = {"Анна", "Борис"};
    const auto preview = previewSwap(m, {1, 1}, {2, 1});
    ASSERT_TRUE(std::holds_alternative<SwapPreview>(preview));
    EXPECT_EQ(std::get<SwapPreview>(preview).description,
              "Обмен: заезд 1, машина 1 (1 Анна) ↔ заезд 2, машина 1 (3).");
}

TEST(HeatEdits, UndoTakesBackTheLastEditWhileItsHeatsHaveNoResult)
{
    const Meeting original = smallMeeting();
    Meeting m = original;
    ASSERT_FALSE(swapSeats(m, {5, 1}, {6, 2}, "10:00"));
    // Snapshot with one edit in place, the state the first undo should come back to.
    const Meeting afterFirst = m;
    ASSERT_FALSE(swapSeats(m, {4, 1}, {4, 2}, "10:05"));
    ASSERT_EQ(m.edits.size(), 2u);

    // A result before both edited heats leaves them undoable.
    ASSERT_FALSE(storeResult(m, 1, HeatResult{{{2, Mark::None}, {1, Mark::None}}}));
    ASSERT_FALSE(undoLastEdit(m));
    Meeting expected = afterFirst;
    // Undo takes back the seats but keeps the result stored since, so the expected meeting takes
    // over the results and the raced count.
    expected.results = m.results;
    expected.racedHeats = 1;
    EXPECT_EQ(m, expected);

    // Heat 5 raced: the swap of heats 5 and 6 stays.
    for (int heat = 2; heat <= 5; ++heat)
        ASSERT_FALSE(storeResult(m, heat, HeatResult{{{1, Mark::None}, {2, Mark::None}}}));
    // The remaining edit touches heats 5 and 6. Heat 5 alone having a result is enough to refuse
    // the undo, though heat 6 is still to come.
    const Meeting raced = m;
    const auto refused = undoLastEdit(m);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "Правку не отменить: заезд 5 уже проведен, а правка меняла заезды с 5.");
    EXPECT_EQ(m, raced);

    Meeting fresh = original;
    // A refused undo changes nothing, so the second call gives the same refusal and its message
    // can be read.
    ASSERT_TRUE(undoLastEdit(fresh));
    EXPECT_EQ(undoLastEdit(fresh)->message, "Правок заездов нет: отменять нечего.");
    ASSERT_FALSE(swapSeats(fresh, {1, 1}, {2, 1}, "11:00"));
    ASSERT_FALSE(undoLastEdit(fresh));
    EXPECT_EQ(fresh, original);
}

// A re-run put in before an edited heat moves the edit with its heats, and
// taking the edit back keeps the re-run; taking the re-run back then leaves
// the heats as they were before both.
TEST(HeatEdits, AnEditMovesWithItsHeatsWhenARerunIsPutInBeforeThem)
{
    Meeting m = smallMeeting();
    for (int heat = 1; heat <= 2; ++heat)
        ASSERT_FALSE(storeResult(m, heat, HeatResult{{{1, Mark::None}, {2, Mark::None}}}));
    ASSERT_FALSE(swapSeats(m, {5, 1}, {6, 2}, "10:00"));
    const Meeting swapped = m;
    // Heat 1 cleared: heat 3 repeats it, the old heats 3..6 become 4..7.
    ASSERT_EQ(std::get<std::int32_t>(clearResultForRerun(m, 1, "10:05")), 3);
    // The edit was made on heats 5 and 6; the re-run shifts them to 6 and 7, and the edit's own
    // heat number has to follow, or undo would swap seats in the wrong heats.
    ASSERT_EQ(m.edits.front().heat, 6);
    ASSERT_FALSE(undoLastEdit(m));
    // The re-run in heat 3 keeps the seats of heat 1, while the old heats 5 and 6 are back to
    // their seats from before the swap, one place later.
    EXPECT_EQ(m.heats[2], smallMeeting().heats[0]);
    EXPECT_EQ(m.heats[5], smallMeeting().heats[4]);
    EXPECT_EQ(m.heats[6], smallMeeting().heats[5]);
    EXPECT_FALSE(checkMeeting(m));
    ASSERT_FALSE(undoLastResultChange(m, "10:10"));
    EXPECT_EQ(m.heats, smallMeeting().heats);
    // The result was cleared while the swap was in place. Taking that back must remove only the
    // re-run and not bring back the heats of that moment, swap included.
    EXPECT_NE(m.heats, swapped.heats);
}
