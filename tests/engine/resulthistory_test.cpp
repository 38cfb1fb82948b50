/*
 * Takes a meeting through storing, correcting, clearing and undoing heat results, and checks what
 * each sequence leaves behind. Short scripts of steps run through apply; typings and historyOf
 * then turn the meeting's state into strings that a table of cases can hold. An undo does not
 * erase the change it takes back but adds an entry of its own, so the history only grows and the
 * outcome of a step depends on those before it. The later tests look closer at where a re-run
 * goes, at refusals and at the Russian wording.
 */
#include "engine/day/meeting.h"
#include "engine/day/resulthistory.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

using namespace tarvelon;

namespace {

// 4 participants, 2 cars, 6 heats: every pair meets once, cars fair.
Meeting smallMeeting()
{
    // Rows are heats, heat 1 at index 0, and the position in a row is the car: heat 3 puts
    // participant 4 in car 1 and participant 1 in car 2.
    Meeting m;
    m.peoples = 4;
    m.cars = 2;
    m.heats = {{1, 2}, {3, 4}, {4, 1}, {2, 3}, {1, 3}, {4, 2}};
    return m;
}

HeatResult typed(const Meeting& m, int heat, const std::string& typing)
{
    // The typing is read against the seats the heat has at this moment, so a re-run can be typed
    // only once it has been inserted. A typing the parser refuses makes std::get throw.
    auto parsed = parseResult(typing, heatSeatsOf(m, heat));
    return std::get<ParsedResult>(parsed).result;
}

// One step of the operator's: store (typing given), clear for a re-run, or undo.
struct Step {
    char what; // 's', 'c', 'u'
    // Counted from 1. An undo leaves it at 0, because it takes back the last change whichever heat
    // that was.
    int heat = 0;
    std::string typing;
};

// The step's failure, if any; every step gets its own time, so that merged histories order alike.
std::optional<Failure> apply(Meeting& m, const Step& step, int n)
{
    // Starting at minute 10 keeps the minutes two digits wide, so the times also sort as text:
    // step 0 is at 10:10, step 3 at 10:13.
    const std::string at = "2026-12-18 10:" + std::to_string(10 + n);
    switch (step.what) {
    case 's':
        return recordResult(m, step.heat, typed(m, step.heat, step.typing), at);
    case 'c': {
        auto cleared = clearResultForRerun(m, step.heat, at);
        // On success the variant holds the number of the inserted re-run, or 0 for none. It is
        // dropped here, as the history entry carries it too.
        if (auto* refused = std::get_if<Failure>(&cleared))
            return *refused;
        return std::nullopt;
    }
    default:
        return undoLastResultChange(m, at);
    }
}

std::vector<std::string> typings(const Meeting& m)
{
    // A heat without a result gives an empty string. The length is that of m.results, so the
    // expected lists also pin that no empty entries stay at the end: undoing a lone result of heat
    // 3 must leave {}, not three blanks.
    std::vector<std::string> out;
    for (const auto& r : m.results)
        out.push_back(r ? resultTyping(*r) : "");
    return out;
}

// "2:2 1>1 2" for a correction; "!u" marks an undo, "+rN" the re-run heat inserted.
std::vector<std::string> historyOf(const Meeting& m)
{
    std::vector<std::string> out;
    for (const ResultChange& c : m.resultHistory)
        out.push_back(std::to_string(c.heat) + ":" + c.before + ">" + c.after + (c.undo ? "!u" : "") +
                      (c.rerun ? "+r" + std::to_string(c.rerun) : ""));
    return out;
}

} // namespace

TEST(ResultHistory, StepsLeaveResultsRacedHeatsAndHistory)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> results;
        // The raced count runs up to the last heat with a result, blanks before it included: a
        // result for heat 3 alone makes it 3.
        int raced;
        int heats;
        std::vector<std::string> history;
    };
    // Clearing depends on the heat's position. With heats 1 and 2 raced, clearing heat 2 just
    // makes it unraced and the count drops to 1. Clearing heat 1 keeps the count at 2 and inserts
    // a re-run as heat 3, making seven heats. Undos in a row go further back instead of redoing:
    // after "1 2" and "2 1", the first restores "1 2" and the second leaves no result.
    const Case cases[] = {
        {"store", {{'s', 1, "1 2"}}, {"1 2"}, 1, 6, {"1:>1 2"}},
        {"correct", {{'s', 1, "1 2"}, {'s', 1, "2 1"}}, {"2 1"}, 1, 6, {"1:>1 2", "1:1 2>2 1"}},
        {"the same result again is no change", {{'s', 1, "1 2"}, {'s', 1, "1 2"}}, {"1 2"}, 1, 6, {"1:>1 2"}},
        {"a heat ahead marks the heats before raced", {{'s', 3, "2 1"}}, {"", "", "2 1"}, 3, 6, {"3:>2 1"}},
        {"undo a first result: the heat is unraced again",
         {{'s', 1, "1 2"}, {'s', 2, "2 1"}, {'u', 0, ""}}, {"1 2"}, 1, 6, {"1:>1 2", "2:>2 1", "2:2 1>!u"}},
        {"undo a result stored ahead", {{'s', 3, "2 1"}, {'u', 0, ""}}, {}, 0, 6, {"3:>2 1", "3:2 1>!u"}},
        {"undo a correction, then the first result",
         {{'s', 1, "1 2"}, {'s', 1, "2 1"}, {'u', 0, ""}, {'u', 0, ""}},
         {}, 0, 6, {"1:>1 2", "1:1 2>2 1", "1:2 1>1 2!u", "1:1 2>!u"}},
        {"undo with nothing left to undo keeps the rest",
         {{'s', 1, "1 2"}, {'u', 0, ""}, {'u', 0, ""}}, {}, 0, 6, {"1:>1 2", "1:1 2>!u"}},
        {"clear the last raced heat: unraced again",
         {{'s', 1, "1 2"}, {'s', 2, "2 1"}, {'c', 2, ""}}, {"1 2"}, 1, 6, {"1:>1 2", "2:>2 1", "2:2 1>"}},
        {"clear a heat raced before others: a re-run is inserted next",
         {{'s', 1, "1 2"}, {'s', 2, "2 1"}, {'c', 1, ""}}, {"", "2 1"}, 2, 7, {"1:>1 2", "2:>2 1", "1:1 2>+r3"}},
        {"undo of that clearing takes the re-run out",
         {{'s', 1, "1 2"}, {'s', 2, "2 1"}, {'c', 1, ""}, {'u', 0, ""}},
         {"1 2", "2 1"}, 2, 6, {"1:>1 2", "2:>2 1", "1:1 2>+r3", "1:>1 2!u"}},
        {"the re-run raced, then both taken back",
         {{'s', 1, "1 2"}, {'s', 2, "2 1"}, {'c', 1, ""}, {'s', 3, "2 1"}, {'u', 0, ""}, {'u', 0, ""}},
         {"1 2", "2 1"}, 2, 6, {"1:>1 2", "2:>2 1", "1:1 2>+r3", "1:>2 1", "1:2 1>!u", "1:>1 2!u"}},
        {"a cleared heat typed again", {{'s', 1, "1 2"}, {'c', 1, ""}, {'s', 1, "2 1"}}, {"2 1"}, 1, 6,
         {"1:>1 2", "1:1 2>", "1:>2 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Meeting m = smallMeeting();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // The expected refusal is tied to the case's name and to its last step, so renaming
            // that case or adding a step after the undo breaks this check.
            const auto failure = apply(m, c.steps[i], static_cast<int>(i));
            // Only an undo with nothing left is refused here.
            EXPECT_EQ(failure.has_value(), c.steps[i].what == 'u' && i + 1 == c.steps.size() &&
                                              std::string(c.name).starts_with("undo with nothing"));
        }
        EXPECT_EQ(typings(m), c.results);
        EXPECT_EQ(m.racedHeats, c.raced);
        EXPECT_EQ(m.heatCount(), c.heats);
        EXPECT_EQ(historyOf(m), c.history);
        // The message is evaluated only when the check fails, so the empty optional is not
        // dereferenced.
        EXPECT_FALSE(checkMeeting(m)) << checkMeeting(m)->message;
    }
}

TEST(ResultHistory, ReRunIsTheNextHeatAndNamedSo)
{
    Meeting m = smallMeeting();
    for (int h = 1; h <= 3; ++h)
        ASSERT_FALSE(recordResult(m, h, typed(m, h, h == 2 ? "2 1" : h == 1 ? "1 2" : "2 1"), "t"));
    // Participant 3 leaves after heat 3: their seat in the re-run of heat 2 stays empty.
    m.heats[3] = {2, 4};
    // Heats 4 and 5 both seated participant 3, so both are rewritten to match the change of lineup
    // recorded next.
    m.heats[4] = {1, 2};
    m.lineupChanges = {{3, {3}, 0}};
    ASSERT_FALSE(checkMeeting(m));
    const auto rerun = clearResultForRerun(m, 2, "t");
    // Three heats are raced, so the re-run becomes heat 4, ahead of those still to come.
    ASSERT_EQ(std::get<std::int32_t>(rerun), 4);
    // Heat 2 was {3, 4}. The seat of the one who left turns to 0 and participant 4 stays in car 2.
    EXPECT_EQ(m.heats[3], (std::vector<std::int32_t>{0, 4}));
    EXPECT_EQ(m.heats[4], (std::vector<std::int32_t>{2, 4})); // the heats not raced move down one
    // The change still applies after heat 3, so the inserted re-run falls under the new lineup.
    EXPECT_EQ(m.lineupChanges[0].afterHeat, 3);
    EXPECT_EQ(heatTitle(m, 4), "заезд 4, повтор заезда 2");
    EXPECT_EQ(heatTitle(m, 5), "заезд 5");
    EXPECT_EQ(rerunOf(m, 4), 2);
    EXPECT_FALSE(checkMeeting(m));
    // Taken back, the re-run goes and no heat is named one.
    ASSERT_FALSE(undoLastResultChange(m, "t"));
    EXPECT_EQ(m.heatCount(), 6);
    EXPECT_EQ(rerunOf(m, 4), 0);
    EXPECT_EQ(heatTitle(m, 4), "заезд 4");
}

TEST(ResultHistory, RefusalsLeaveTheMeetingAlone)
{
    Meeting m = smallMeeting();
    EXPECT_EQ(undoLastResultChange(m, "t")->message, "Отменять нечего: результаты не менялись.");
    EXPECT_EQ(std::get<Failure>(clearResultForRerun(m, 2, "t")).message,
              "У заезда 2 нет результата: снимать нечего.");

    // A cleared heat seated anew no longer takes its old result back.
    ASSERT_FALSE(recordResult(m, 1, typed(m, 1, "1 2"), "t"));
    ASSERT_FALSE(recordResult(m, 1, typed(m, 1, "2 1"), "t"));
    // Heat 1 is the last raced heat, so no re-run is inserted and 0 comes back.
    ASSERT_EQ(std::get<std::int32_t>(clearResultForRerun(m, 1, "t")), 0);
    // Car 2 now has no driver, so the cleared result "2 1" no longer fits the heat.
    m.heats[0] = {3, 0};
    // A full copy, so the comparison at the end also catches a history entry added by a refused
    // undo.
    const Meeting before = m;
    const auto refused = undoLastResultChange(m, "t");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->message.starts_with("Прежний результат «2 1» не подходит к заезду 1: ")) << refused->message;
    EXPECT_EQ(m, before);
}

TEST(ResultHistory, CorrectedAndItsText)
{
    Meeting m = smallMeeting();
    ASSERT_FALSE(recordResult(m, 1, typed(m, 1, "1 2"), "2026-12-18 10:42:05"));
    ASSERT_FALSE(recordResult(m, 2, typed(m, 2, "2 1"), "2026-12-18 10:45:00"));
    ASSERT_FALSE(recordResult(m, 2, typed(m, 2, "1 2"), "2026-12-18 10:46:00"));
    EXPECT_FALSE(resultCorrected(m, 1));
    EXPECT_TRUE(resultCorrected(m, 2));
    EXPECT_FALSE(resultCorrected(m, 3));
    ASSERT_FALSE(undoLastResultChange(m, "2026-12-18 10:47:00"));
    // Heat 2 was raced after heat 1, so heat 1 gets a re-run, placed third.
    ASSERT_EQ(std::get<std::int32_t>(clearResultForRerun(m, 1, "2026-12-18 10:48:00")), 3);
    std::vector<std::string> lines;
    for (const ResultChange& c : m.resultHistory)
        lines.push_back(resultChangeText(c));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "2026-12-18 10:42:05 — заезд 1: записан результат «1 2»",
                         "2026-12-18 10:45:00 — заезд 2: записан результат «2 1»",
                         "2026-12-18 10:46:00 — заезд 2: исправлен результат «2 1» → «1 2»",
                         "2026-12-18 10:47:00 — заезд 2: отмена: «1 2» → «2 1»",
                         "2026-12-18 10:48:00 — заезд 1: результат «1 2» снят для повтора, повтор — заезд 3",
                     }));
    // The first result, its correction and the undo; the entries of heat 1 are not counted.
    EXPECT_EQ(heatHistoryOf(m, 2).size(), 3u);
    // Heat 2 went back to its first result: still a result that replaced another one on the board.
    EXPECT_TRUE(resultCorrected(m, 2));
}

TEST(ResultHistory, CheckRefusesAHeatTheMeetingLacks)
{
    Meeting m = smallMeeting();
    // Written straight into the history, without recordResult, to give checkMeeting an entry for a
    // heat beyond the six.
    m.resultHistory = {{9, "", "1 2", "t", false, 0, 0}};
    ASSERT_TRUE(checkMeeting(m));
    EXPECT_EQ(checkMeeting(m)->message, "История результатов называет заезд 9, а заездов во встрече 6.");
}
