/*
 * Compares the text report of a heat grid with expected lines, then reads reports back to check
 * them against other calculations. Small grids are written out by hand, larger ones come from
 * fillRandom with fixed seeds. The repeat and miss lines parsed from a report must agree with
 * pairMeetings pair by pair, and its totals with scoreGrid, so a change to how meetings are
 * counted has to be made in step in each of them. The expected strings are exact, trailing spaces
 * included.
 */
#include "engine/planning/report.h"
#include "engine/planning/pairmeetings.h"
#include "engine/planning/score.h"
#include "engine/search/fill.h"
#include "engine/planning/random.h"
#include "tests/engine/table_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tarvelon {
namespace {

using testing::tableOf;
using Lines = std::vector<std::string>;

TEST(BuildReport, WritesTheWholeReportOfAKnownGrid)
{
    // 1+2 meet in heats 1, 3 and 5; 3+4 in 2; 1+3 in 4; the rest never meet.
    const HeatTable grid = tableOf({{1, 2}, {3, 4}, {1, 2}, {1, 3}, {1, 2}});
    // Three meetings of 1+2 give two repeat lines. Each names the later heat and then the heat of
    // the first meeting, so heat 5 is set against 1 and not against 3.
    const Lines expected = {
        "",
        "Стартовые позиции по заездам:",
        "1.   1   2   ",
        "2.   3   4   ",
        "3.   1   2   ",
        "4.   1   3   ",
        "5.   1   2   ",
        "Повтор - 3+1 заезды 1+2 номера",
        "Повтор - 5+1 заезды 1+2 номера",
        "Повторов - 2.",
        "Пропуск - 1+4 номера",
        "Пропуск - 2+3 номера",
        "Пропуск - 2+4 номера",
        "Пропусков - 3.",
        "",
        "Очки за гонку:",
        "1. 100",
        "2. 67",
        "3. 34",
        "4. 1",
    };
    EXPECT_EQ(buildReport(makeParams(4, 2, 5, 1), grid), expected);
}

TEST(BuildReport, PadsLabelsAndNumbers)
{
    // One participant: no pairs, so only the heat lines vary.
    HeatTable grid;
    grid.at(1, 1) = 7;
    grid.at(1, 2) = 12;
    grid.at(1, 3) = 3;
    grid.at(10, 1) = 1234; // four digits run into the next number
    grid.at(10, 3) = 5;    // the empty seat between prints as 0
    grid.at(100, 2) = -8;
    // Two heading lines come first, so heat h is at lines[h + 1]. Labels are padded to five
    // characters and numbers to four; a longer label or number is not cut, it pushes the rest of
    // the line to the right.
    const Lines lines = buildReport(makeParams(1, 3, 1000, 1), grid);
    EXPECT_EQ(lines[2], "1.   7   12  3   ");
    EXPECT_EQ(lines[11], "10.  12340   5   ");
    EXPECT_EQ(lines[101], "100. 0   -8  0   ");
    EXPECT_EQ(lines[1001], "1000. 0   0   0   ");
    EXPECT_EQ(lines[1002], "Повторов - 0.");
    EXPECT_EQ(lines[1003], "Пропусков - 0.");
    EXPECT_EQ(lines.back(), "1. 100");
}

TEST(BuildReport, WithoutCarsListsEveryPairAsMissed)
{
    // With no cars a heat line is only its padded label, and the three pairs of three participants
    // count as missed.
    const Lines lines = buildReport(makeParams(3, 0, 2, 1), HeatTable{});
    const Lines head = {"", "Стартовые позиции по заездам:", "1.   ", "2.   ", "Повторов - 0.",
                        "Пропуск - 1+2 номера", "Пропуск - 1+3 номера", "Пропуск - 2+3 номера", "Пропусков - 3."};
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(head.size())), head);
}

// The matrix says what the report's lines say: a pair met once plus its
// repeats, and never when it is listed as missed.
TEST(PairMeetings, AgreesWithTheReportsRepeatsAndMisses)
{
    struct Case {
        std::int32_t peoples, cars, heats;
        std::uint64_t seed;
    };
    for (const Case& c : {Case{4, 2, 5, 0}, Case{9, 3, 12, 1}, Case{16, 4, 20, 2}, Case{60, 5, 48, 3}}) {
        SCOPED_TRACE(std::to_string(c.peoples) + "/" + std::to_string(c.cars) + "/" + std::to_string(c.heats));
        const GridParams params = makeParams(c.peoples, c.cars, c.heats, 1);
        auto grid = std::make_unique<HeatTable>();
        // Seed 0 selects the grid written by hand, which must fit the 4/2/5 shape of its case.
        if (c.seed == 0) {
            *grid = tableOf({{1, 2}, {3, 4}, {1, 2}, {1, 3}, {1, 2}});
        } else {
            Random random(c.seed);
            ASSERT_TRUE(fillRandom(params, *grid, random));
        }
        std::map<std::pair<int, int>, int> repeated;
        std::map<std::pair<int, int>, bool> missed;
        // No count can be -1, so a report without its totals line fails the comparison below.
        int repeatTotal = -1;
        int missTotal = -1;
        for (const std::string& line : buildReport(params, *grid)) {
            int h1 = 0, h2 = 0, p1 = 0, p2 = 0;
            // The totals line "Повторов - 2." does not pass for a repeat line: after "Повтор" the
            // format wants a dash and finds more letters, so sscanf converts nothing and the later
            // branches get their turn.
            if (std::sscanf(line.c_str(), "Повтор - %d+%d заезды %d+%d номера", &h1, &h2, &p1, &p2) == 4)
                ++repeated[{p1, p2}];
            else if (std::sscanf(line.c_str(), "Пропуск - %d+%d номера", &p1, &p2) == 2)
                missed[{p1, p2}] = true;
            else if (std::sscanf(line.c_str(), "Повторов - %d.", &p1) == 1)
                repeatTotal = p1;
            else if (std::sscanf(line.c_str(), "Пропусков - %d.", &p1) == 1)
                missTotal = p1;
        }
        const PairMeetings meetings = pairMeetings(params, *grid);
        ASSERT_EQ(meetings.peoples, c.peoples);
        int most = 0;
        for (int p1 = 1; p1 <= c.peoples; ++p1) {
            EXPECT_EQ(meetings.at(p1, p1), 0);
            for (int p2 = p1 + 1; p2 <= c.peoples; ++p2) {
                const int count = meetings.at(p1, p2);
                EXPECT_EQ(meetings.at(p2, p1), count);
                // A pair without a line gets false or 0 from the map's operator[]. The keys hold
                // the smaller number first, as the report prints them.
                EXPECT_EQ(count == 0, missed[std::pair(p1, p2)]) << p1 << "+" << p2;
                EXPECT_EQ(count == 0 ? 0 : count - 1, repeated[std::pair(p1, p2)]) << p1 << "+" << p2;
                most = std::max(most, count);
            }
        }
        EXPECT_EQ(meetings.repeats, repeatTotal);
        EXPECT_EQ(meetings.misses, missTotal);
        EXPECT_EQ(meetings.most, most);
    }
}

TEST(PointsTable, SpreadsOneHundredToOneAndRoundsHalvesToEven)
{
    struct Case {
        std::int32_t peoples;
        std::vector<std::int32_t> points;
    };
    // The spread is rounded before the last point is added. For 7 participants place 2 gets 99 * 5
    // / 6 = 82.5, rounded to the even 82, plus 1 = 83; place 4 gets 49.5, rounded to 50, plus 1 =
    // 51. Rounding the finished sum would give 84 and 50. A single participant gets 100, with no
    // step to divide by.
    const Case cases[] = {
        {16, {100, 93, 87, 80, 74, 67, 60, 54, 47, 41, 34, 27, 21, 14, 8, 1}},
        {7, {100, 83, 67, 51, 34, 17, 1}},
        {2, {100, 1}},
        {1, {100}},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> points;
        for (std::int32_t place = 1; place <= c.peoples; ++place)
            points.push_back(pointsForPlace(place, c.peoples));
        EXPECT_EQ(points, c.points) << c.peoples;

        const Lines lines = buildReport(makeParams(c.peoples, 0, 0, 1), HeatTable{});
        const auto table = std::find(lines.begin(), lines.end(), "Очки за гонку:");
        ASSERT_NE(table, lines.end());
        // The points table closes the report, one line per participant, so the distance to the end
        // is its length.
        ASSERT_EQ(lines.end() - table - 1, c.peoples);
        EXPECT_EQ(*(table + 1), "1. 100");
        EXPECT_EQ(lines.back(), std::to_string(c.peoples) + ". " + std::to_string(c.points.back()));
    }
}

// The number in a totals line such as "Повторов - 12.".
std::int64_t totalOf(const Lines& lines, const std::string& prefix)
{
    for (const auto& line : lines) {
        // rfind from position 0 matches only at the start of the line; stoll then stops at the
        // closing full stop.
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    }
    ADD_FAILURE() << "no line " << prefix;
    return -1;
}

TEST(BuildReport, TotalsAreTheTwoTermsOfTheScore)
{
    struct Case {
        std::int32_t peoples, cars, heats;
    };
    const Case cases[] = {{16, 4, 16}, {16, 4, 20}, {6, 4, 12}, {24, 6, 24}, {9, 3, 9}};
    Random random(17);
    // The grid and the random generator carry over from round to round, so a smaller shape such as
    // 6/4/12 is filled over what 16/4/20 left behind.
    HeatTable grid;
    for (const auto& c : cases) {
        const GridParams params = makeParams(c.peoples, c.cars, c.heats, 1);
        for (int round = 0; round < 10; ++round) {
            ASSERT_TRUE(fillRandom(params, grid, random));
            const Lines lines = buildReport(params, grid);
            const std::int64_t repeats = totalOf(lines, "Повторов - ");
            const std::int64_t misses = totalOf(lines, "Пропусков - ");
            // A missed pair weighs five times a repeat: 2 repeats and 3 misses make 17.
            EXPECT_EQ(repeats + 5 * misses, scoreGrid(params, grid));
            // The prefix with its dash keeps the totals line out of the count, leaving one line
            // per repeat.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.rfind("Повтор - ", 0) == 0; }),
                      repeats);
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.rfind("Пропуск - ", 0) == 0; }),
                      misses);
        }
    }
}

} // namespace
} // namespace tarvelon
