/*
 * Checks the Russian text spoken to call a heat: numbers in words, the driver of each taken car,
 * and the heat to get ready. The calls are made by passing a meeting and a cursor to boardViewOf
 * and its view to heatCallText. While heats are being called the cursor picks the heat; in the
 * finals test it stays at 0 and the stored results move the call on.
 */
#include "engine/day/heatcall.h"
#include "engine/day/finals.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvelon {
namespace {

TEST(HeatCall, NumbersAreSaidInWords)
{
    // In compound numbers just the last word turns ordinal, as in 21 and 105, while round ones
    // such as 300 and 1000 have a single word of their own.
    const struct {
        int number;
        const char* ordinal;
        const char* counted;
    } cases[] = {
        {1, "первый", "один"},
        {8, "восьмой", "восемь"},
        {11, "одиннадцатый", "одиннадцать"},
        {20, "двадцатый", "двадцать"},
        {21, "двадцать первый", "двадцать один"},
        {40, "сороковой", "сорок"},
        {99, "девяносто девятый", "девяносто девять"},
        {100, "сотый", "сто"},
        {105, "сто пятый", "сто пять"},
        {112, "сто двенадцатый", "сто двенадцать"},
        {230, "двести тридцатый", "двести тридцать"},
        {300, "трехсотый", "триста"},
        {1000, "тысячный", "тысяча"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ordinalWords(c.number), c.ordinal) << c.number;
        EXPECT_EQ(countingWords(c.number), c.counted) << c.number;
    }
}

// Six drivers, three cars, five heats; names for 1..5, 6 unnamed; 1 leaves
// after heat 3, and the seats left behind are empty.
Meeting sixDrivers()
{
    Meeting m;
    m.peoples = 6;
    m.cars = 3;
    // Position is the car and 0 an empty seat. Heat 3 still seats participant 1, in keeping with
    // leaving after it; heats 4 and 5 do not.
    m.heats = {{1, 2, 3}, {4, 5, 6}, {1, 4, 0}, {0, 6, 5}, {2, 0, 3}};
    m.names = {"Иванова Анна", "Борис", "Вера", "Глеб", "Дина"};
    m.lineupChanges = {LineupStep{3, {1}, 0}};
    return m;
}

TEST(HeatCall, CallsEachSeatedDriverAndTheNextHeat)
{
    // Cursor 0 calls heat 1, and 6, one past the five heats, gives no text. Empty cars are passed
    // over, so heat 5 goes from car 1 to car 3. The last heat is named as such and announces
    // nothing after it.
    const struct {
        int cursor;
        const char* said;
    } cases[] = {
        {0, "Заезд первый. Машина один — Иванова Анна. Машина два — Борис. Машина три — Вера. "
            "Готовится заезд второй."},
        {2, "Заезд второй. Машина один — Глеб. Машина два — Дина. Машина три — участник номер шесть. "
            "Готовится заезд третий."},
        {3, "Заезд третий. Машина один — Иванова Анна. Машина два — Глеб. Готовится заезд четвертый."},
        // The leaver's seat is empty from here on.
        {4, "Заезд четвертый. Машина два — участник номер шесть. Машина три — Дина. Готовится заезд пятый."},
        {5, "Заезд пятый, последний. Машина один — Борис. Машина три — Вера."},
        {6, ""},
    };
    const Meeting meeting = sixDrivers();
    for (const auto& c : cases)
        EXPECT_EQ(heatCallText(boardViewOf(meeting, c.cursor)), c.said) << "cursor " << c.cursor;
    EXPECT_EQ(heatCallText(boardViewOf(Meeting{}, 0)), "");
}


// Four raced heats and finals after them: a final is called by its letter as
// it is said, and a series by its heats.
TEST(HeatCall, CallsTheFinalsByTheirLetters)
{
    Meeting m;
    m.peoples = 4;
    m.cars = 2;
    m.heats = {{1, 2}, {3, 4}, {1, 3}, {2, 4}};
    m.names = {"Анна", "Борис", "Вера", "Глеб"};
    for (int h = 1; h <= 4; ++h) {
        // Odd heats go to car 1 and even ones to car 2, so 1 and 4 win twice and 2 and 3 never.
        // The cut after two places falls between these pairs, and no run-off is needed.
        const bool firstCarWins = h % 2 == 1;
        ASSERT_FALSE(storeResult(m, h, HeatResult{{{firstCarWins ? 1 : 2, Mark::None}, {firstCarWins ? 2 : 1, Mark::None}}}));
    }
    // Compares the two ends and leaves out the names between them, so the test does not depend on
    // who sits in which car. The size test comes first because the unsigned subtraction would wrap
    // on a shorter text.
    const auto startsAndEnds = [](const std::string& said, const std::string& start, const std::string& end) {
        return said.rfind(start, 0) == 0 && said.size() >= end.size() &&
               said.compare(said.size() - end.size(), end.size(), end) == 0;
    };
    FinalsSetup mains;
    mains.finals = 2;
    Meeting withMains = m;
    ASSERT_FALSE(setFinals(withMains, mains));
    const std::string b = heatCallText(boardViewOf(withMains, 0));
    EXPECT_TRUE(startsAndEnds(b, "Финал бэ. Машина один — ", " Готовится финал а.")) << b;
    // Storing B's result moves the call on to A with the same cursor. A is then the last heat and
    // has no successor to announce.
    ASSERT_FALSE(storeFinalResult(withMains, 1, HeatResult{{{1, Mark::None}, {2, Mark::None}}}));
    const std::string a = heatCallText(boardViewOf(withMains, 0));
    EXPECT_TRUE(startsAndEnds(a, "Финал а, последний. Машина один — ", ".")) << a;

    // In a series the heat number is said after the letter, both for the heat called and for the
    // next one.
    FinalsSetup series;
    series.series = true;
    Meeting withSeries = m;
    ASSERT_FALSE(setFinals(withSeries, series));
    const std::string first = heatCallText(boardViewOf(withSeries, 0));
    EXPECT_TRUE(startsAndEnds(first, "Финал а, заезд первый. Машина один — ", " Готовится финал а, заезд второй."))
        << first;
}

} // namespace
} // namespace tarvelon
