/*
 * Checks how finals are seeded from a raced day, run, corrected, and turned into a placing, text
 * lines and CSV rows. The usual path is dayOf to build the meeting, setFinals to add the finals,
 * storeOrder or typedResult to enter results, then finalPlacing to read the outcome. Final heats
 * are passed to functions from 1 in running order, while finals are indexed from 0 with A first.
 * Lower finals run first, so with two single-heat finals heat 1 belongs to B, which is fields[1].
 * Calls that change or check a meeting return an optional failure, so EXPECT_FALSE on them means
 * success.
 */
#include "engine/day/finals.h"
#include "engine/day/meeting.h"
#include "engine/planning/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace tarvelon {
namespace {

// Tied to the helpers below: dayOf seats one participant and two pacers, and typingFor names cars
// 1 to 3, so this number cannot change alone.
constexpr int Cars = 3;

// The typing of a heat seated {participant, pacer, pacer} in which the
// participant finishes `place`.
const char* typingFor(int place)
{
    // A typing lists car numbers in finishing order. The participant sits in car 1, so for place 2
    // car 2 comes first and car 1 second.
    return place == 1 ? "1 2 3" : place == 2 ? "2 1 3" : "2 3 1";
}

// A raced day of three cars in which participant p + 1 drives a heat for each
// of places[p] against the same two pacers, who leave after the last heat so
// they are never seeded. Every stayer drives alike, so totals decide.
Meeting dayOf(const std::vector<std::vector<int>>& places, std::vector<int> leavers = {})
{
    // The pacers take the two numbers after the stayers: with eight stayers they are 9 and 10, and
    // peoples is 10.
    const int stayers = static_cast<int>(places.size());
    Meeting m;
    m.peoples = stayers + 2;
    m.cars = Cars;
    std::vector<const char*> typed;
    for (int p = 1; p <= stayers; ++p) {
        for (const int place : places[static_cast<std::size_t>(p - 1)]) {
            // typed grows in step with heats, so typed[h - 1] belongs to heat h. Eight stayers
            // with three places each make 24 heats.
            m.heats.push_back({p, stayers + 1, stayers + 2});
            typed.push_back(typingFor(place));
        }
    }
    // The loop bound and the seats are read from m, so results go in on a second pass, once the
    // heat list is complete. A typing that does not parse makes std::get throw, which fails the
    // test.
    for (int h = 1; h <= m.heatCount(); ++h) {
        const auto parsed = parseResult(typed[static_cast<std::size_t>(h - 1)], heatSeatsOf(m, h));
        EXPECT_FALSE(storeResult(m, h, std::get<ParsedResult>(parsed).result));
    }
    // Extra leavers join the pacers in a single step: passing {2} for eight stayers makes 2, 9 and
    // 10 leave together.
    leavers.push_back(stayers + 1);
    leavers.push_back(stayers + 2);
    m.lineupChanges.push_back({m.heatCount(), leavers, 0});
    EXPECT_FALSE(checkMeeting(m)) << checkMeeting(m)->message;
    return m;
}

// Eight stayers ranked by their numbers: totals 9, 8, 7, 7, 6, 6, 5, 4, the
// equal ones parted by count-back.
const std::vector<std::vector<int>> EightRanked = {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 2, 2},
                                                   {1, 2, 3}, {2, 2, 2}, {2, 2, 3}, {2, 3, 3}};

// A moveUp of 0 means no ladder, and series false means one heat per final. On three cars
// setupOf(2) gives two final heats, and the same with series gives six.
FinalsSetup setupOf(int finals, int moveUp = 0, bool series = false)
{
    FinalsSetup setup;
    setup.finals = finals;
    setup.moveUp = moveUp;
    setup.series = series;
    return setup;
}

// Settles one shared cut in advance, so that seeding need not stop for a run-off. chosen(2, 4)
// puts 4 in final A and leaves an equal 3 for B.
FinalsSetup chosen(int finals, int participant)
{
    FinalsSetup setup = setupOf(finals);
    setup.chosenAtCut = {participant};
    return setup;
}

// The seed is part of the setup, so a draw can be made again from the same setup and compared.
FinalsSetup drawn(int finals, std::uint32_t seed)
{
    FinalsSetup setup = setupOf(finals);
    setup.carChoice = CarChoice::Draw;
    setup.drawSeed = seed;
    return setup;
}

// Reads the seeded lists alone. Participants whom a ladder brings up later are kept in movedUp and
// do not show here.
std::vector<std::vector<int>> fieldsOf(const Finals& finals)
{
    std::vector<std::vector<int>> fields;
    for (const FinalField& f : finals.fields)
        fields.push_back(f.seeded);
    return fields;
}

// Parses against the seats as they are now, so in a ladder the kept seat counts as empty until the
// lower final is stored. Fatal gtest assertions need a void function; this one returns a value, so
// a bad typing is recorded with ADD_FAILURE and an empty result goes back.
HeatResult typedResult(const Meeting& m, int finalHeat, const char* typing)
{
    const auto parsed = parseResult(typing, finalHeatSeatsOf(m, finalHeat));
    if (const auto* failure = std::get_if<Failure>(&parsed)) {
        ADD_FAILURE() << typing << ": " << failure->message;
        return {};
    }
    return std::get<ParsedResult>(parsed).result;
}

// Types the finishing order of a final heat by participant, first to last.
void storeOrder(Meeting& m, int finalHeat, const std::vector<int>& participants)
{
    const auto& seats = m.finals.heats[static_cast<std::size_t>(finalHeat - 1)].seats;
    std::string typing;
    for (const int p : participants) {
        // A car number is the seat's position plus one: with seats {3, 4, 7} the order 7, 3, 4 is
        // typed as 3 1 2. A participant who is not seated would yield a number one past the last
        // seat.
        const auto car = std::find(seats.begin(), seats.end(), p) - seats.begin() + 1;
        typing += std::to_string(car) + " ";
    }
    const auto failure = storeFinalResult(m, finalHeat, typedResult(m, finalHeat, typing.c_str()));
    // A fatal failure leaves this helper but not the calling test, which carries on with the
    // result not stored.
    ASSERT_FALSE(failure) << failure->message;
}

// One row of the seeding test. Exactly one of fields and runOff is filled, and a non-empty runOff
// selects the branch that expects the seeding to stop.
struct SeedingCase {
    const char* name;
    std::vector<std::vector<int>> places;
    std::vector<int> leavers;
    FinalsSetup setup;
    std::vector<std::vector<int>> fields; // seeded, A first; empty when a run-off is due
    std::vector<int> runOff;              // who share the place at the cut
};

TEST(FinalsSeeding, CutsTheStandingsByTheirTieBreaks)
{
    // With three cars the first cut falls after place 3. In the count-back row 3 and 4 both total
    // 7, but 4 has two wins against one and goes to A. A ladder with moveUp 1 seeds two into A and
    // keeps one seat; when 2 and 3 are equal at that cut, both get in and use it up. The lowest
    // final has nobody coming from below, so it keeps no seat and C can seed {5, 6, 7}.
    const std::vector<SeedingCase> cases = {
        {"clean cut", EightRanked, {}, setupOf(2), {{1, 2, 3}, {4, 5, 6}}, {}},
        {"count-back across the cut",
         {{1, 1, 1}, {1, 1, 2}, {1, 2, 2}, {1, 1, 3}, {2, 2, 2}, {2, 2, 3}},
         {},
         setupOf(2),
         {{1, 2, 4}, {3, 5, 6}},
         {}},
        {"shared, no free seat",
         {{1, 1, 1}, {1, 1, 2}, {1, 2, 2}, {1, 2, 2}, {2, 2, 2}, {2, 2, 3}},
         {},
         setupOf(2),
         {},
         {3, 4}},
        {"one tie over two cuts, chosen cut by cut",
         {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
         {},
         [] {
             FinalsSetup setup = setupOf(3);
             // Seven equal participants meet cuts after places 3 and 6. The choices are used three
             // at a time: 7, 6, 5 go to A, then 4, 3, 2 to B, and 1 is left for C. Within a final
             // the equal ones are expected by number, not in the order they were chosen.
             setup.chosenAtCut = {7, 6, 5, 4, 3, 2};
             return setup;
         }(),
         {{5, 6, 7}, {2, 3, 4}, {1}},
         {}},
        {"shared, the operator chose",
         {{1, 1, 1}, {1, 1, 2}, {1, 2, 2}, {1, 2, 2}, {2, 2, 2}, {2, 2, 3}},
         {},
         chosen(2, 4),
         {{1, 2, 4}, {3, 5, 6}},
         {}},
        {"shared at the last cut",
         {{1, 1, 1}, {1, 1, 2}, {1, 2, 2}, {1, 2, 2}},
         {},
         setupOf(1),
         {},
         {3, 4}},
        {"shared, a seat kept for the ladder takes both",
         {{1, 1, 1}, {1, 2, 2}, {1, 2, 2}, {2, 2, 2}, {2, 2, 3}, {2, 3, 3}},
         {},
         setupOf(2, 1),
         {{1, 2, 3}, {4, 5, 6}},
         {}},
        {"a leaver among the top is passed over", EightRanked, {2}, setupOf(2), {{1, 3, 4}, {5, 6, 7}}, {}},
        {"field smaller than the cars", {{1, 1, 1}, {2, 2, 2}}, {}, setupOf(2), {{1, 2}}, {}},
        {"short last final", {{1, 1, 1}, {1, 1, 2}, {1, 2, 2}, {2, 2, 2}, {2, 2, 3}}, {}, setupOf(2),
         {{1, 2, 3}, {4, 5}}, {}},
        {"ladder keeps seats above", EightRanked, {}, setupOf(3, 1), {{1, 2}, {3, 4}, {5, 6, 7}}, {}},
    };
    for (const SeedingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Meeting m = dayOf(c.places, c.leavers);
        // The outcome is one of three alternatives: the finals, a run-off at a cut, or a failure
        // with its message.
        const auto seeded = seedFinals(m, c.setup);
        if (!c.runOff.empty()) {
            const auto* runOff = std::get_if<CutRunOff>(&seeded);
            ASSERT_NE(runOff, nullptr);
            EXPECT_EQ(runOff->tied, c.runOff);
            // In both run-off rows two participants are already in A and two share place 3, so one
            // of the three seats is left.
            EXPECT_EQ(runOff->seats, 1);
            EXPECT_EQ(runOff->message, "Место 3 делят участники 3 и 4, а мест в финале A для них: 1. "
                                       "Выберите, кто едет в финале A.");
            // setFinals is tried on a copy: it must give the same message as seedFinals and leave
            // the meeting equal to the original.
            Meeting unchanged = m;
            EXPECT_EQ(setFinals(unchanged, c.setup)->message, runOff->message);
            EXPECT_EQ(unchanged, m);
            continue;
        }
        const auto* finals = std::get_if<Finals>(&seeded);
        ASSERT_NE(finals, nullptr) << std::get<Failure>(seeded).message;
        EXPECT_EQ(fieldsOf(*finals), c.fields);
        Meeting withFinals = m;
        // The finals are put in directly, not through setFinals, so both checks judge what
        // seedFinals itself built.
        withFinals.finals = *finals;
        EXPECT_FALSE(checkFinals(withFinals));
        EXPECT_FALSE(checkMeeting(withFinals));
    }
}

TEST(FinalsSeeding, RefusesWhatCannotBeRun)
{
    Meeting m = dayOf(EightRanked);
    // Each setup fails on its own numbers, whatever the day: no finals at all, three moving up
    // where two is the most, and a ladder with a single final.
    const std::vector<std::pair<FinalsSetup, std::string>> refused = {
        {setupOf(0), "Финалов может быть от 1 до 26."},
        {setupOf(2, 3), "В лесенке из финала в финал выходят 1 или 2 лучших."},
        {setupOf(1, 1), "Лесенке нужны хотя бы два финала."},
    };
    for (const auto& [setup, message] : refused) {
        const auto seeded = seedFinals(m, setup);
        ASSERT_TRUE(std::holds_alternative<Failure>(seeded)) << message;
        EXPECT_EQ(std::get<Failure>(seeded).message, message);
    }
    Meeting unraced = m;
    // racedHeats goes down together with the results so that the two stay in step. The day has 8 *
    // 3 = 24 heats, so the message names heat 24.
    unraced.results.pop_back();
    unraced.racedHeats = unraced.heatCount() - 1;
    EXPECT_EQ(setFinals(unraced, {})->message, "Финалы строятся после всех заездов: у заезда 24 нет результата.");
    EXPECT_TRUE(unraced.finals.empty());
}

TEST(Finals, FormatAndSeedingAreFixedOnceAFinalHasAResult)
{
    Meeting m = dayOf(EightRanked);
    ASSERT_FALSE(setFinals(m, setupOf(2)));
    // Before any result the organiser may change the format or drop the finals.
    ASSERT_FALSE(setFinals(m, setupOf(2, 0, true)));
    // A series takes one heat per car in each final: 2 finals * 3 cars = 6.
    EXPECT_EQ(m.finals.heats.size(), 6u);
    ASSERT_FALSE(deleteFinals(m));
    EXPECT_TRUE(m.finals.empty());
    ASSERT_FALSE(setFinals(m, setupOf(2)));

    // One result in B's heat is enough to lock the format, the seeding and deletion. The copy
    // taken next is the state that both refusals must leave untouched.
    storeOrder(m, 1, {6, 5, 4});
    const Meeting raced = m;
    EXPECT_EQ(setFinals(m, setupOf(1))->message, "У финалов уже есть результаты: формат и посев изменить нельзя.");
    EXPECT_EQ(deleteFinals(m)->message, "У финалов уже есть результаты: удалить их нельзя.");
    EXPECT_EQ(m, raced);
}

TEST(Finals, MainsRunTheLowerFinalFirstAndPlaceByTheFinals)
{
    Meeting m = dayOf(EightRanked);
    ASSERT_FALSE(setFinals(m, setupOf(2)));
    ASSERT_EQ(m.finals.heats.size(), 2u);
    EXPECT_EQ(finalHeatName(m.finals, m.finals.heats[0]), "Финал B");
    EXPECT_EQ(m.finals.heats[1].seats, (std::vector<int>{1, 2, 3})); // in standings order, car 1 first

    storeOrder(m, 1, {6, 4, 5});
    // Participant 2 does not start the A final: the final's last place.
    const auto failure = storeFinalResult(m, 2, typedResult(m, 2, "3 1 2нс"));
    ASSERT_FALSE(failure) << failure->message;

    const std::vector<FinalPlacingRow> placing = finalPlacing(m);
    std::vector<int> order;
    for (const FinalPlacingRow& row : placing)
        order.push_back(row.participant);
    // A: 3, 1, then 2 who did not start; B: 6, 4, 5; then the heats: 7, 8 and the pacers 9, 10.
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 6, 4, 5, 7, 8, 9, 10}));
    // Rows 0 to 2 come from final A and rows 3 to 5 from final B. From row 6 on the heats decide,
    // which is marked by a final of -1.
    EXPECT_TRUE(placing[2].didNotStart);
    EXPECT_EQ(placing[2].final, 0);
    EXPECT_EQ(placing[3].final, 1);
    EXPECT_EQ(placing[6].final, -1);
    for (std::size_t i = 0; i < placing.size(); ++i) {
        // Nobody is level here, so places run from 1 to 10 without gaps. Points follow the place
        // in the whole meeting of 10, not the place within a final.
        EXPECT_EQ(placing[i].place, static_cast<int>(i) + 1);
        EXPECT_EQ(placing[i].meetingPoints, pointsForPlace(placing[i].place, 10));
    }
}

TEST(Finals, PlacingTextSaysTheFormatAndEachPlace)
{
    Meeting m = dayOf(EightRanked);
    m.names = {"Анна"};
    // A seeds 1 and 2 and keeps car 3 free, while B gets 3, 4 and 5. Winning B moves 5 up, so car
    // 3 in the A typing below is participant 5, and 1 and 2 do not start.
    ASSERT_FALSE(setFinals(m, setupOf(2, 1)));
    storeOrder(m, 1, {5, 4, 3});
    const auto failure = storeFinalResult(m, 2, typedResult(m, 2, "3 1нс 2нс"));
    ASSERT_FALSE(failure) << failure->message;
    const std::vector<std::string> lines = finalPlacingText(m);
    // A heading and one line for each of the 10 participants, pacers included.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "Места решили финалы A–B (машины выбирают по местам в заездах; "
                        "лесенка: в финал выше выходят 1 лучших).");
    // The place comes first, then the participant's number, then the name if there is one. In the
    // next line the equals sign marks the place that 1 and 2 share.
    EXPECT_EQ(lines[1], "1. 5 — финал A, очки за гонку 100");
    EXPECT_EQ(lines[2], "2= 1 Анна — финал A, нс, очки за гонку 89");
    EXPECT_EQ(lines[10], "10. 10 — по заездам, очки за гонку 1");
}

TEST(Finals, NonStartersShareTheLastPlaceOfTheirFinal)
{
    Meeting m = dayOf(EightRanked);
    ASSERT_FALSE(setFinals(m, setupOf(1)));
    // Participant 2 wins, and 1 and 3 stand level on place 2. Together they use up places 2 and 3,
    // so 4, the best outside the final, is expected on place 4.
    ASSERT_FALSE(storeFinalResult(m, 1, typedResult(m, 1, "2 1нс 3нс")));
    const std::vector<FinalPlacingRow> placing = finalPlacing(m);
    EXPECT_EQ(placing[0].participant, 2);
    for (const int i : {1, 2}) {
        EXPECT_EQ(placing[static_cast<std::size_t>(i)].place, 2);
        EXPECT_TRUE(placing[static_cast<std::size_t>(i)].shared);
        EXPECT_TRUE(placing[static_cast<std::size_t>(i)].didNotStart);
    }
    EXPECT_EQ(placing[3].participant, 4);
    EXPECT_EQ(placing[3].place, 4);
}

TEST(Finals, WithoutFinalsThePlacingIsTheHeatStandings)
{
    // Participants 2 and 3 have equal results, so the shared flag is compared on a real tie and
    // not just on clear places.
    const Meeting m = dayOf({{1, 1, 1}, {1, 2, 2}, {1, 2, 2}});
    const Standings heats = computeStandings(standingsInputOf(m));
    const std::vector<FinalPlacingRow> placing = finalPlacing(m);
    // The bound is the number of ranked rows, since standings can also hold rows without a place.
    ASSERT_EQ(placing.size(), static_cast<std::size_t>(heats.ranked));
    for (std::size_t i = 0; i < placing.size(); ++i) {
        EXPECT_EQ(placing[i].participant, heats.rows[i].participant);
        EXPECT_EQ(placing[i].place, heats.rows[i].place);
        EXPECT_EQ(placing[i].shared, heats.rows[i].shared);
        EXPECT_EQ(placing[i].meetingPoints, heats.rows[i].meetingPoints);
    }
}

TEST(Finals, LadderMovesTheBestUpAndRunsTheFinalsFromTheBottom)
{
    Meeting m = dayOf(EightRanked);
    ASSERT_FALSE(setFinals(m, setupOf(3, 1)));
    std::vector<std::string> names;
    for (const FinalHeat& h : m.finals.heats)
        names.push_back(finalHeatName(m.finals, h));
    EXPECT_EQ(names, (std::vector<std::string>{"Финал C", "Финал B", "Финал A"}));
    // The seeding is {1, 2}, {3, 4}, {5, 6, 7}. The 0 in car 3 is the seat kept for the best of B.
    EXPECT_EQ(m.finals.heats[2].seats, (std::vector<int>{1, 2, 0}));

    // With car 3 still empty, two car numbers are a full typing. The parse succeeds, and the
    // refusal comes from B having no result yet.
    const HeatResult early = typedResult(m, 3, "1 2");
    EXPECT_EQ(storeFinalResult(m, 3, early)->message,
              "Финал A ждет лучших из финала B: сначала введите результаты финала B.");

    storeOrder(m, 1, {7, 5, 6});
    EXPECT_EQ(m.finals.fields[1].movedUp, (std::vector<int>{7}));
    EXPECT_EQ(m.finals.heats[1].seats, (std::vector<int>{3, 4, 7}));
    // A corrected C final moves another up, while B has no result.
    storeOrder(m, 1, {6, 7, 5});
    EXPECT_EQ(m.finals.fields[1].movedUp, (std::vector<int>{6}));
    EXPECT_EQ(m.finals.heats[1].seats, (std::vector<int>{3, 4, 6}));

    // Participant 6 climbs a second time, from C through B into A, and takes the seat that was 0.
    storeOrder(m, 2, {6, 3, 4});
    EXPECT_EQ(m.finals.fields[0].movedUp, (std::vector<int>{6}));
    storeOrder(m, 3, {1, 6, 2});
    // The typing fits B's seats. What blocks it is A's stored result: another winner of B would
    // change who should have been driving in A.
    EXPECT_EQ(storeFinalResult(m, 2, typedResult(m, 2, "1 2 3"))->message,
              "Результат финала B уже не изменить: финал A, куда из него вышли лучшие, уже начался.");

    std::vector<int> order;
    for (const FinalPlacingRow& row : finalPlacing(m))
        order.push_back(row.participant);
    // Each participant is placed once, in the highest final reached. A gives 1, 6, 2; B adds 3, 4
    // and C adds 7, 5, both without 6. Then 8, 9 and 10 follow by the heats.
    EXPECT_EQ(order, (std::vector<int>{1, 6, 2, 3, 4, 7, 5, 8, 9, 10}));
    EXPECT_FALSE(checkMeeting(m));
}

// Each finalist drives each car exactly once in their final, nobody twice in a heat.
void expectLatinSquares(const Finals& finals, int cars)
{
    for (std::size_t f = 0; f < finals.fields.size(); ++f) {
        std::set<std::pair<int, int>> drives; // participant, car
        int heats = 0;
        for (const FinalHeat& h : finals.heats) {
            if (h.final != static_cast<int>(f))
                continue;
            ++heats;
            std::set<int> inHeat;
            for (int c = 0; c < cars; ++c) {
                const int p = h.seats[static_cast<std::size_t>(c)];
                // A 0 is an empty seat, as in a final with fewer finalists than cars, and may
                // repeat freely.
                if (p == 0)
                    continue;
                EXPECT_TRUE(inHeat.insert(p).second) << "participant " << p << " twice in a heat";
                EXPECT_TRUE(drives.insert({p, c}).second) << "participant " << p << " twice in car " << c + 1;
            }
        }
        EXPECT_EQ(heats, cars);
        const std::size_t finalists = finals.fields[f].seeded.size() + finals.fields[f].movedUp.size();
        // Repeated pairs have been reported above, so this count shows that no drive is missing.
        // Two seeded and one moved up make 3 finalists and 9 pairs on three cars; a final of two
        // needs 6.
        EXPECT_EQ(drives.size(), finalists * static_cast<std::size_t>(cars));
    }
}

TEST(FinalSeries, IsALatinSquareWithRestBetweenDrivesWherePossible)
{
    struct Case {
        const char* name;
        std::vector<std::vector<int>> places;
        FinalsSetup setup;
        // Rest is possible when two finals alternate. A single final cannot give it: even two
        // finalists owe 6 drives in 3 heats, and with nobody twice in a heat both must be in every
        // one.
        bool restEverywhere;
    };
    const std::vector<Case> cases = {
        {"two finals take turns", EightRanked, setupOf(2, 0, true), true},
        {"a short final", {{1, 1, 1}, {2, 2, 2}}, setupOf(1, 0, true), false},
        {"one final drives every heat", EightRanked, setupOf(1, 0, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Meeting m = dayOf(c.places);
        ASSERT_FALSE(setFinals(m, c.setup));
        expectLatinSquares(m.finals, Cars);
        if (!c.restEverywhere)
            continue;
        // Starts at the second heat because each is held against the one before it. The check
        // covers the change from one final to the other as well.
        for (std::size_t h = 1; h < m.finals.heats.size(); ++h) {
            for (const int p : m.finals.heats[h].seats) {
                const auto& before = m.finals.heats[h - 1].seats;
                EXPECT_TRUE(p == 0 || std::find(before.begin(), before.end(), p) == before.end())
                    << "participant " << p << " in final heats " << h << " and " << h + 1;
            }
        }
    }
}

TEST(FinalSeries, LadderFillsTheKeptSlotAcrossTheWholeSeries)
{
    Meeting m = dayOf(EightRanked);
    ASSERT_FALSE(setFinals(m, setupOf(2, 1, true)));
    // With a ladder B drives its whole series, heats 1 to 3, before A begins at heats[3]; the
    // finals do not take turns. storeOrder looks up the car in each heat, so one finishing order
    // serves although the cars change.
    for (int h = 1; h <= Cars; ++h)
        storeOrder(m, h, {4, 5, 3});
    EXPECT_EQ(m.finals.fields[0].movedUp, (std::vector<int>{4}));
    // Participant 4 must now sit in all three heats of A. Filling the slot in the first heat alone
    // would give 7 drives instead of 9.
    expectLatinSquares(m.finals, Cars);
    EXPECT_EQ(finalHeatName(m.finals, m.finals.heats[3]), "Финал A, заезд 1");
}

TEST(FinalSeries, StandingsAreTheSumOfTheSeriesByTheMeetingsRules)
{
    Meeting m = dayOf(EightRanked);
    m.rules.pointsList = {10, 6, 3};
    m.rules.drop = 1; // no final result is left out
    ASSERT_FALSE(setFinals(m, setupOf(1, 0, true)));
    storeOrder(m, 1, {2, 1, 3});
    storeOrder(m, 2, {1, 2, 3});
    storeOrder(m, 3, {3, 2, 1});
    // By 10, 6, 3 participant 2 has 10 + 6 + 6 = 22, participant 1 has 6 + 10 + 3 = 19 and
    // participant 3 has 3 + 3 + 10 = 16. Leaving out the lowest heat would put both 1 and 2 on 16.
    const Standings standings = finalStandings(m, 0);
    std::vector<std::pair<int, int>> totals;
    for (const StandingsRow& row : standings.rows)
        if (row.placing == Placing::Ranked)
            totals.emplace_back(row.participant, row.total);
    // Summed whole: the rule to drop a result would have made 1 and 2 equal.
    EXPECT_EQ(totals, (std::vector<std::pair<int, int>>{{2, 22}, {1, 19}, {3, 16}}));
    EXPECT_EQ(finalPlacing(m)[0].participant, 2);
}

TEST(FinalCars, DrawIsRepeatableAndChoicesSwapCars)
{
    Meeting m = dayOf(EightRanked);
    ASSERT_FALSE(setFinals(m, drawn(1, 2026)));
    const std::vector<int> seats = m.finals.heats[0].seats;
    // Sorting a copy shows that the draw deals out the same three finalists, whatever the cars.
    // The drawn order stays in seats for the comparison after the second draw.
    std::vector<int> sorted = seats;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3}));
    ASSERT_FALSE(setFinals(m, drawn(1, 2026)));
    EXPECT_EQ(m.finals.heats[0].seats, seats);

    ASSERT_FALSE(setFinals(m, setupOf(1)));
    // The arguments are the final's index, the participant and the wanted car. The driver of car 1
    // gets car 2 in exchange, so {1, 2, 3} becomes {2, 1, 3} and nobody loses a seat.
    ASSERT_FALSE(chooseCar(m, 0, 2, 1));
    EXPECT_EQ(m.finals.heats[0].seats, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(chooseCar(m, 0, 7, 1)->message, "Участника 7 нет в финале A.");
    ASSERT_FALSE(setFinals(m, setupOf(1, 0, true)));
    EXPECT_EQ(chooseCar(m, 0, 2, 1)->message, "В серии каждый финалист едет на каждой машине: выбирать нечего.");
}

TEST(Finals, MeetingCheckRefusesBrokenFinals)
{
    Meeting good = dayOf(EightRanked);
    ASSERT_FALSE(setFinals(good, setupOf(2)));
    struct Case {
        const char* name;
        void (*breakIt)(Meeting&);
        const char* message;
    };
    // A holds 1, 2, 3 in heats[1] and B holds 4, 5, 6 in heats[0]. The first two rows replace 4 in
    // the seeding but leave 4 in B's heat, so the heat no longer matches either; the message
    // expected is the one about the seeding.
    const std::vector<Case> cases = {
        {"twice seeded", [](Meeting& m) { m.finals.fields[1].seeded[0] = 1; }, "Участник 1 посеян в два финала."},
        {"a leaver", [](Meeting& m) { m.finals.fields[1].seeded[0] = 9; }, "Финал B: участник 9 ушел со встречи."},
        {"a stranger in a heat", [](Meeting& m) { m.finals.heats[1].seats[0] = 8; },
         "Финальный заезд 2: участник 8 не финалист финала A."},
        {"a heat of other cars", [](Meeting& m) { m.finals.heats[0].seats.push_back(0); },
         "Финальный заезд 1: мест не столько, сколько машин (3)."},
        {"a result that does not fit",
         [](Meeting& m) { m.finals.heats[0].result = HeatResult{{{1}, {2}}}; },
         "Результат финала B: машин не столько, сколько в заезде."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case breaks a fresh copy, so one fault cannot hide or cause another.
        Meeting m = good;
        c.breakIt(m);
        const auto failure = checkMeeting(m);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, c.message);
    }
}

TEST(FinalsCsv, TheStandingsRowsFollowThePlacing)
{
    Meeting m = dayOf(EightRanked);
    // Computed before the finals and passed again after them. The finals reorder the rows through
    // m, while the heat standings stay as they were.
    const Standings standings = computeStandings(standingsInputOf(m));
    // Without finals: the standings' rows as they are.
    EXPECT_EQ(placingCsvRows(m, standings, '.'), standingsCsvRows(standings, m.names, '.'));

    ASSERT_FALSE(setFinals(m, setupOf(2)));
    // B: 4, 5, 6 run first; then A: 1, 2, 3, won by 3 ahead of 1 and 2.
    storeOrder(m, 1, {6, 5, 4});
    storeOrder(m, 2, {3, 1, 2});
    const auto rows = placingCsvRows(m, standings, '.');
    ASSERT_EQ(rows.front().back(), "final");
    const std::vector<FinalPlacingRow> placing = finalPlacing(m);
    std::vector<std::string> numbers, places, points, finals;
    // Row 0 is the header, so the collected columns start at rows[1] and index r in them matches
    // placing[r].
    for (std::size_t r = 1; r < rows.size(); ++r) {
        numbers.push_back(rows[r][1]);
        places.push_back(rows[r][0]);
        points.push_back(rows[r][5]);
        finals.push_back(rows[r].back());
    }
    // The two pacers left without a place come last, as in the standings.
    EXPECT_EQ(std::vector<std::string>(numbers.begin(), numbers.begin() + 8),
              (std::vector<std::string>{"3", "1", "2", "6", "5", "4", "7", "8"}));
    EXPECT_EQ(std::vector<std::string>(finals.begin(), finals.begin() + 8),
              (std::vector<std::string>{"A", "A", "A", "B", "B", "B", "", ""}));
    for (std::size_t r = 0; r < placing.size(); ++r) {
        EXPECT_EQ(places[r], std::to_string(placing[r].place));
        EXPECT_EQ(points[r], std::to_string(placing[r].meetingPoints));
    }
}

} // namespace
} // namespace tarvelon
