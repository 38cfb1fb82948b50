#include "engine/planning/report.h"
#include "engine/day/standings.h"
#include "engine/day/standingsrace.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <variant>
#include <vector>

namespace tarvelon {
namespace {

// A meeting written as the operator would type it: the seats of each heat
// and its typed result (nullptr for a heat not raced).
struct Meeting {
    int peoples;
    int cars;
    std::vector<std::vector<int>> heats;
    std::vector<const char*> typed;
    StandingsRules rules = {};
    std::vector<int> leavers = {};
};

StandingsInput inputOf(const Meeting& m)
{
    StandingsInput input{m.peoples, m.cars, m.heats, {}, m.leavers, m.rules};
    for (std::size_t h = 0; h < m.typed.size(); ++h) {
        if (!m.typed[h]) {
            input.results.emplace_back();
            continue;
        }
        const auto parsed = parseResult(m.typed[h], HeatSeats{m.heats[h]});
        if (const auto* failure = std::get_if<Failure>(&parsed))
            ADD_FAILURE() << m.typed[h] << ": " << failure->message;
        else
            input.results.emplace_back(std::get<ParsedResult>(parsed).result);
    }
    return input;
}

struct Row {
    int participant;
    int place;
    int total;
    DecidedBy decidedBy;
    int meetingPoints;

    friend bool operator==(const Row&, const Row&) = default;
};

std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << "{" << r.participant << ", place " << r.place << ", " << r.total << " points, rule "
               << static_cast<int>(r.decidedBy) << ", " << r.meetingPoints << "}";
}

std::vector<Row> rowsOf(const Standings& s)
{
    std::vector<Row> rows;
    for (const StandingsRow& r : s.rows)
        rows.push_back({r.participant, r.place, r.total, r.decidedBy, r.meetingPoints});
    return rows;
}

constexpr DecidedBy ByPoints = DecidedBy::Points;
constexpr DecidedBy CountBack = DecidedBy::CountBack;
constexpr DecidedBy HeadToHead = DecidedBy::HeadToHead;
constexpr DecidedBy Shared = DecidedBy::Shared;

const std::vector<int> Four = {1, 2, 3, 4};
const std::vector<int> Three = {1, 2, 3};
const std::vector<int> Pair = {1, 2};

StandingsRules pointsList(std::vector<int> points)
{
    StandingsRules rules;
    rules.pointsList = std::move(points);
    return rules;
}

struct TieCase {
    const char* name;
    Meeting meeting;
    std::vector<Row> rows; // in standing order
};

// Participant 1 is A, 2 is B and so on; in these meetings car c seats the c-th
// number of its heat, so a typing reads as the finishing order of the seats.
std::vector<TieCase> tieCases()
{
    return {
    // A 4+1, B 3+3, C 2+4, D 1+2: B and C tie at 6, C has a first place.
    {"count-back decides", {4, 4, {Four, Four}, {"1 2 3 4", "3 2 4 1"}},
     {{3, 1, 6, CountBack, 100}, {2, 2, 6, CountBack, 67}, {1, 3, 5, ByPoints, 34}, {4, 4, 3, ByPoints, 1}}},
    // A and B both have places 1, 2, 3 (6 points); A beat B in both heats they shared.
    {"head-to-head decides",
     {4, 3, {{1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 3, 4}}, {"1 2 3", "3 1 2", "2 3 1", "1 3 2"}},
     {{4, 1, 7, ByPoints, 100}, {1, 2, 6, HeadToHead, 67}, {2, 3, 6, HeadToHead, 34}, {3, 4, 5, ByPoints, 1}}},
    // Each beats each other once or twice: three heads-to-head of 3.
    {"three-way tie shared", {3, 3, {Three, Three, Three}, {"1 2 3", "2 3 1", "3 1 2"}},
     {{1, 1, 6, Shared, 100}, {2, 1, 6, Shared, 100}, {3, 1, 6, Shared, 100}}},
    // A count-back that splits one off and leaves two level on everything.
    {"count-back then shared", {3, 3, {Three, Three}, {"1 2 3", "3 2 1"}},
     {{1, 1, 4, Shared, 100}, {3, 1, 4, Shared, 100}, {2, 3, 4, CountBack, 1}}},
    // 1, 2, 2, 4: both take the points of place 2 and place 3 is skipped.
    {"dead heat", {4, 4, {Four}, {"1 2=3 4"}},
     {{1, 1, 4, ByPoints, 100}, {2, 2, 3, Shared, 67}, {3, 2, 3, Shared, 67}, {4, 4, 1, ByPoints, 1}}},
    // Both out share place 3, the first after the two finishers.
    {"did not finish", {4, 4, {Four}, {"2 4 1сх 3сх"}},
     {{2, 1, 4, ByPoints, 100}, {4, 2, 3, ByPoints, 67}, {1, 3, 2, Shared, 34}, {3, 3, 2, Shared, 34}}},
    // A: 2, disqualified 0, 1; the worst result left out is the 1, not the disqualification.
    {"disqualified never dropped", {2, 2, {Pair, Pair, Pair}, {"1 2", "1дск 2", "2 1"}, {{}, 1}},
     {{2, 1, 4, ByPoints, 100}, {1, 2, 2, ByPoints, 1}}},
    {"did not start dropped", {2, 2, {Pair, Pair, Pair}, {"1 2", "1нс 2", "2 1"}, {{}, 1}},
     {{2, 1, 4, ByPoints, 100}, {1, 2, 3, ByPoints, 1}}},
    // A 4 in 3 drives, B 5 in 3, C 3 in 2: by average C (1.5) is ahead of A (1.33).
    {"unequal drives", {3, 2, {Pair, {1, 3}, {2, 3}, Pair}, {"1 2", "2 1", "1 2", "2 1"}},
     {{2, 1, 5, ByPoints, 100}, {3, 2, 3, ByPoints, 51}, {1, 3, 4, ByPoints, 1}}},
    // A has the most points but left; 51 is 49.5 rounded to even, plus 1.
    {"a leaver", {3, 2, {Pair, {1, 3}, {2, 3}}, {"1 2", "1 2", "1 2"}, {}, {1}},
     {{2, 1, 3, ByPoints, 100}, {3, 2, 2, ByPoints, 51}, {1, 3, 4, ByPoints, 1}}},
    // 10, 6, 3, then the two out share place 4: 1 each; 5 cars but nothing past the list.
    {"points list", {5, 5, {{1, 2, 3, 4, 5}}, {"5 4 3 2сх 1сх"}, pointsList({10, 6, 3, 1})},
     {{5, 1, 10, ByPoints, 100}, {4, 2, 6, ByPoints, 75}, {3, 3, 3, ByPoints, 51}, {1, 4, 1, Shared, 26},
      {2, 4, 1, Shared, 26}}},
    // Heats of two in a meeting of four cars: the winner gets 4, not 2. B and C
    // never met, so nothing parts them.
    {"short heats", {4, 4, {{1, 2, 0, 0}, {0, 0, 3, 4}}, {"2 1", "3 4"}},
     {{2, 1, 4, Shared, 100}, {3, 1, 4, Shared, 100}, {1, 3, 3, Shared, 34}, {4, 3, 3, Shared, 34}}},
    // Ranked among themselves: the leavers by their own points, after the stayer.
    {"leavers ranked among themselves", {3, 2, {Pair, {1, 3}, {2, 3}}, {"1 2", "2 1", "2 1"}, {}, {2, 3}},
     {{1, 1, 3, ByPoints, 100}, {3, 2, 4, ByPoints, 51}, {2, 3, 2, ByPoints, 1}}},
    };
}

TEST(Standings, RanksAndBreaksTiesByTheRules)
{
    for (const TieCase& c : tieCases()) {
        SCOPED_TRACE(c.name);
        const Standings s = computeStandings(inputOf(c.meeting));
        EXPECT_EQ(rowsOf(s), c.rows);
        for (const StandingsRow& r : s.rows)
            EXPECT_EQ(r.meetingPoints, pointsForPlace(r.place, s.ranked)) << "the report's points table";
    }
}

TEST(Standings, MarksSharedPlacesAndRecommendsARunOffOnlyInTheFirstThree)
{
    auto flags = [](const char* name) {
        for (const TieCase& c : tieCases())
            if (std::string(c.name) == name) {
                std::vector<std::pair<bool, bool>> out;
                for (const StandingsRow& r : computeStandings(inputOf(c.meeting)).rows)
                    out.emplace_back(r.shared, r.runOff);
                return out;
            }
        ADD_FAILURE() << name;
        return std::vector<std::pair<bool, bool>>{};
    };
    using F = std::vector<std::pair<bool, bool>>;
    EXPECT_EQ(flags("dead heat"), (F{{false, false}, {true, true}, {true, true}, {false, false}}));
    EXPECT_EQ(flags("points list"), (F{{false, false}, {false, false}, {false, false}, {true, false}, {true, false}}));
    EXPECT_EQ(flags("head-to-head decides"), (F(4, {false, false})));

    // Before any heat is raced nobody has a place to share, and nobody needs a run-off.
    const Standings none = computeStandings(inputOf({3, 2, {Pair, {1, 3}, {2, 3}}, {nullptr, nullptr}}));
    EXPECT_EQ(none.ranked, 0);
    for (const StandingsRow& r : none.rows) {
        EXPECT_EQ(r.placing, Placing::NoResultYet);
        EXPECT_EQ(placeText(r), "—");
        EXPECT_EQ(r.place, 0);
        EXPECT_EQ(r.meetingPoints, 0);
        EXPECT_FALSE(r.shared);
        EXPECT_FALSE(r.runOff);
    }
}

struct Unranked {
    int participant;
    Placing placing;
    bool left;
    friend bool operator==(const Unranked&, const Unranked&) = default;
};

std::ostream& operator<<(std::ostream& out, const Unranked& u)
{
    return out << "{" << u.participant << ", " << static_cast<int>(u.placing) << (u.left ? ", left}" : "}");
}

// Ranked is who has a result; the meeting points spread over them alone. The
// rest follow by number: "—" while a heat of theirs is still to come, "не
// выступал" once none is (they left, or every heat is in).
TEST(Standings, OnlyThoseWithAResultAreRanked)
{
    const auto unrankedOf = [](const Standings& s) {
        std::vector<Unranked> out;
        for (const StandingsRow& r : s.rows)
            if (r.placing != Placing::Ranked) {
                EXPECT_EQ(r.meetingPoints, 0);
                EXPECT_EQ(r.place, 0);
                out.push_back({r.participant, r.placing, r.left});
            }
        return out;
    };
    const auto ranked = [](const Standings& s) {
        std::vector<Row> rows;
        for (const Row& r : rowsOf(s))
            if (r.place > 0)
                rows.push_back(r);
        return rows;
    };

    // 5 and 6 left after heat 1 without a drive: 1..4 are ranked among 4, not 6.
    const Meeting day = {6, 2, {{1, 2}, {3, 4}, {1, 3}, {2, 4}}, {"1 2", "1 2", "1 2", "1 2"}, {}, {5, 6}};
    const Standings s = computeStandings(inputOf(day));
    EXPECT_EQ(s.ranked, 4);
    EXPECT_EQ(ranked(s), (std::vector<Row>{{1, 1, 4, ByPoints, 100}, {2, 2, 3, Shared, 67},
                                           {3, 2, 3, Shared, 67}, {4, 4, 2, ByPoints, 1}}));
    EXPECT_EQ(unrankedOf(s), (std::vector<Unranked>{{5, Placing::DidNotDrive, true}, {6, Placing::DidNotDrive, true}}));
    EXPECT_EQ(placeText(s.rows[4]), "не выступал");
    EXPECT_FALSE(s.byAverage) << "a row without drives does not make the drive counts differ";

    // Mid-meeting: 4 waits for heat 3; 5 stayed but has no heat at all; 6 left
    // with a seat still planned. A did-not-start is a result: 2 is ranked.
    const Meeting mid = {6, 2, {{1, 2}, {3, 1}, {4, 6}}, {"1 2нс", "1 2", nullptr}, {}, {6}};
    const Standings m = computeStandings(inputOf(mid));
    EXPECT_EQ(m.ranked, 3);
    EXPECT_EQ(unrankedOf(m), (std::vector<Unranked>{{4, Placing::NoResultYet, false},
                                                   {5, Placing::DidNotDrive, false},
                                                   {6, Placing::DidNotDrive, true}}));
    for (const StandingsRow& r : m.rows) {
        if (r.placing == Placing::Ranked) {
            EXPECT_EQ(r.meetingPoints, pointsForPlace(r.place, 3));
        }
    }
}

TEST(Standings, KeepsEachDriveWithItsPointsAndWhatWasDropped)
{
    const Meeting m = {2, 2, {Pair, Pair, Pair, Pair}, {"1 2", "1дск 2", "2=1", "2 1нс"}, {{}, 2}};
    const Standings s = computeStandings(inputOf(m));
    ASSERT_EQ(s.rows.size(), 2u);
    const StandingsRow& a = s.rows[1];
    ASSERT_EQ(a.participant, 1);
    // Dropped: the start missed (0) and the later of the two 2s; never the disqualification.
    const std::vector<HeatCell> cells = {
        {1, 1, 1, Mark::None, 2, false},
        {2, 1, 0, Mark::Disqualified, 0, false},
        {3, 1, 1, Mark::None, 2, true},
        {4, 1, 0, Mark::DidNotStart, 0, true},
    };
    ASSERT_EQ(a.cells.size(), cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.cells[i].heat, cells[i].heat);
        EXPECT_EQ(a.cells[i].car, cells[i].car);
        EXPECT_EQ(a.cells[i].place, cells[i].place);
        EXPECT_EQ(a.cells[i].mark, cells[i].mark);
        EXPECT_EQ(a.cells[i].points, cells[i].points);
        EXPECT_EQ(a.cells[i].dropped, cells[i].dropped);
    }
    EXPECT_EQ(a.drives, 4);
    EXPECT_EQ(a.total, 2);
    EXPECT_DOUBLE_EQ(a.average, 1.0); // per drive kept
    EXPECT_FALSE(s.byAverage);
}

TEST(Standings, SaysWhenItRanksByAverage)
{
    const Meeting unequal = {3, 2, {Pair, {1, 3}, {2, 3}, Pair}, {"1 2", "2 1", "1 2", "2 1"}};
    const Standings s = computeStandings(inputOf(unequal));
    EXPECT_TRUE(s.byAverage);
    EXPECT_FALSE(s.leaversByAverage);
    EXPECT_DOUBLE_EQ(s.rows[1].average, 1.5);

    // Only the leaver drove less: those who stayed still go by total.
    Meeting leaver = unequal;
    leaver.leavers = {3};
    const Standings l = computeStandings(inputOf(leaver));
    EXPECT_FALSE(l.byAverage);
    EXPECT_EQ(rowsOf(l), (std::vector<Row>{{2, 1, 5, ByPoints, 100}, {1, 2, 4, ByPoints, 51}, {3, 3, 3, ByPoints, 1}}));
}

TEST(HeatPoints, CountFromTheMeetingsCarsOrTheList)
{
    const StandingsRules plain;
    EXPECT_EQ(heatPoints(plain, 4, 1), 4);
    EXPECT_EQ(heatPoints(plain, 4, 4), 1);
    EXPECT_EQ(heatPoints(plain, 4, 0), 0);
    const StandingsRules list{{10, 6, 3, 1}, 0};
    EXPECT_EQ(heatPoints(list, 8, 1), 10);
    EXPECT_EQ(heatPoints(list, 8, 4), 1);
    EXPECT_EQ(heatPoints(list, 8, 5), 0);
}

TEST(StandingsRules, PointsAreBoundedToWhatAMeetingCanAdd)
{
    const struct {
        StandingsRules rules;
        const char* problem; // nullptr: usable
    } cases[] = {
        {{}, nullptr},
        {{{MaxPlacePoints, 0}, 1000}, nullptr},
        {{std::vector<int>(MaxPointsPlaces, 1), 0}, nullptr},
        {{{2147483647}, 0}, "очки за место — целые числа от 0 до 1000000, а задано 2147483647"},
        {{{10, -1}, 0}, "очки за место — целые числа от 0 до 1000000, а задано -1"},
        {{std::vector<int>(MaxPointsPlaces + 1, 1), 0}, "мест с очками задано 41, а в заезде их не больше 40"},
        {{{}, -1}, "число худших результатов не в зачете не может быть -1"},
    };
    for (const auto& c : cases) {
        const auto problem = rulesProblem(c.rules);
        EXPECT_EQ(problem.value_or(""), c.problem ? c.problem : "");
    }
}

TEST(Standings, TheMostPointsAddUpWithoutOverflow)
{
    // Three wins at the bound, and at the largest int from rules nobody checked:
    // the winner of every heat stays first with the whole total.
    for (const int top : {MaxPlacePoints, 2147483647}) {
        SCOPED_TRACE(top);
        const Meeting m = {2, 2, {Pair, Pair, Pair}, {"1 2", "1 2", "1 2"}, pointsList({top, 1})};
        const Standings s = computeStandings(inputOf(m));
        EXPECT_EQ(rowsOf(s), (std::vector<Row>{{1, 1, 3 * MaxPlacePoints, ByPoints, 100}, {2, 2, 3, ByPoints, 1}}));
    }
}

TEST(StandingsText, ShowsTheRulesTheRowsAndTheRunOffs)
{
    // Drop 1 and unequal drives: by average; participant 4 left.
    const Meeting m = {4, 3, {{1, 2, 3}, {2, 3, 4}, {1, 3, 4}}, {"1 2=3", "3 1 2дск", "1 2сх 3нс"}, {{}, 1}, {4}};
    const StandingsInput input = inputOf(m);
    const std::vector<std::string> names = {"Иванов", "", "Петров-Водкин"};
    const std::vector<std::string> expected = {
        "Очки в заезде: число машин + 1 - место (машин 3).",
        "Худших результатов не в зачете: 1 (дисквалификация всегда в зачете).",
        "Места по средним очкам за заезд: у участников разное число заездов.",
        "Ничьи: по лучшим местам, затем по личным встречам; иначе место делится.",
        "",
        "Место  №  Имя            Заездов  Очки  Среднее  Очки за гонку  Решило  Заезд:место/очки",
        "1      1  Иванов         2        3     3,00     100                    1:1/3 (3:1/3)",
        "2      2                 2        2     2,00     67                     1:2/2 (2:2/2)",
        "3      3  Петров-Водкин  3        2     1,00     34                     1:2/2 2:дск/0 (3:сх/2)",
        "Выбывшие:",
        "4      4                 2        3     3,00     1                      2:1/3 (3:нс/0)",
    };
    EXPECT_EQ(standingsText(input, computeStandings(input), names), expected);

    // A points list, ties, no average column; the run-off is named.
    const Meeting tie = {4, 4, {Four}, {"1 2=3 4"}, {{5, 3}, 0}};
    const StandingsInput tieInput = inputOf(tie);
    const std::vector<std::string> tieExpected = {
        "Очки в заезде по местам: 5, 3; дальше 0.",
        "Ничьи: по лучшим местам, затем по личным встречам; иначе место делится.",
        "",
        "Место  №  Имя  Заездов  Очки  Очки за гонку  Решило          Заезд:место/очки",
        "1      1       1        5     100                            1:1/5",
        "2      2       1        3     67             место поделено  1:2/3",
        "2      3       1        3     67             место поделено  1:2/3",
        "4      4       1        0     1                              1:4/0",
        "Место 2 делят участники 2 и 3: рекомендуется перезаезд.",
    };
    EXPECT_EQ(standingsText(tieInput, computeStandings(tieInput), {}), tieExpected);
}

TEST(StandingsText, ListsThoseWithoutAPlaceLast)
{
    // 2 left without a drive, 3 waits for heat 2.
    const Meeting m = {3, 2, {{1, 0}, {1, 3}}, {"1", nullptr}, {}, {2}};
    const StandingsInput input = inputOf(m);
    const Standings s = computeStandings(input);
    const std::vector<std::string> expected = {
        "Очки в заезде: число машин + 1 - место (машин 2).",
        "Ничьи: по лучшим местам, затем по личным встречам; иначе место делится.",
        "",
        "Место        №  Имя    Заездов  Очки  Очки за гонку  Решило  Заезд:место/очки",
        "1            1  Анна   1        2     100                    1:1/2",
        "не выступал  2  Борис  0        —     —",
        "—            3         0        —     —",
    };
    EXPECT_EQ(standingsText(input, s, {"Анна", "Борис"}), expected);
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(standingsCsvRows(s, {"Анна", "Борис"}),
              (Rows{
                  {"place", "number", "name", "drives", "points", "meeting_points", "decided_by", "average", "left"},
                  {"1", "1", "Анна", "1", "2", "100", "", "2.00", "0"},
                  {"", "2", "Борис", "0", "", "", "не выступал", "", "1"},
                  {"", "3", "", "0", "", "", "", "", "0"},
              }));
}

TEST(StandingsCsv, WritesTheResultAndStandingsColumns)
{
    const Meeting m = {3, 3, {{1, 2, 3}, {3, 0, 1}}, {"1 2=3", "1 3дск"}, {}, {2}};
    const StandingsInput input = inputOf(m);
    const std::vector<std::string> names = {"Иванов", "", "=Петров"};
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(resultsCsvRows(input, names), (Rows{
                                                {"heat", "car", "number", "name", "place", "mark", "points"},
                                                {"1", "1", "1", "Иванов", "1", "", "3"},
                                                {"1", "2", "2", "", "2", "", "2"},
                                                {"1", "3", "3", "=Петров", "2", "", "2"},
                                                {"2", "1", "3", "=Петров", "1", "", "3"},
                                                {"2", "3", "1", "Иванов", "", "дск", "0"},
                                            }));
    EXPECT_EQ(standingsCsvRows(computeStandings(input), names),
              (Rows{
                  {"place", "number", "name", "drives", "points", "meeting_points", "decided_by", "average", "left"},
                  {"1", "3", "=Петров", "2", "5", "100", "", "2.50", "0"},
                  {"2", "1", "Иванов", "2", "3", "51", "", "1.50", "0"},
                  {"3", "2", "", "1", "2", "1", "", "2.00", "1"},
              }));
}

} // namespace
} // namespace tarvelon

namespace tarvelon {
namespace {

// The place after each heat is the place the standings gave once that heat
// was in, by their own rules (here by average, the drive counts differing);
// an unraced heat adds no step, and the leaders come in standing order.
TEST(StandingsRace, FollowsThePlacesHeatByHeat)
{
    const Meeting m{3, 2, {{1, 2}, {2, 3}, {1, 3}, {1, 2}}, {"2 1", "2 1", nullptr, "1 2"}};
    const StandingsInput input = inputOf(m);
    const StandingsRace race = standingsRace(input);
    EXPECT_EQ(race.heats, (std::vector<int>{1, 2, 4}));
    // Averages after heat 1: 2 has 2, 1 has 1; after 2: 3 has 2, 2 has 1.5, 1 has 1;
    // after 4: 3 has 2, 1 has 1.5, 2 has 1.33.
    EXPECT_EQ(race.places, (std::vector<std::vector<int>>{{2, 3, 2}, {1, 2, 3}, {0, 1, 1}}));
    const Standings standings = computeStandings(input);
    EXPECT_EQ(leadingParticipants(standings, 2), (std::vector<int>{3, 1}));
    EXPECT_EQ(leadingParticipants(standings, 10), (std::vector<int>{3, 1, 2}));
    // Nothing raced: no steps, and nobody leads.
    const StandingsInput none = inputOf(Meeting{3, 2, {{1, 2}}, {nullptr}});
    EXPECT_TRUE(standingsRace(none).heats.empty());
    EXPECT_EQ(standingsRace(none).places.size(), 3u);
    EXPECT_TRUE(leadingParticipants(computeStandings(none), 10).empty());
}

} // namespace
} // namespace tarvelon
