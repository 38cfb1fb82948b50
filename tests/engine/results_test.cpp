/*
 * Tests how a heat's result is read from typed text or spreadsheet rows, and how it is written
 * back as text. Input names cars in finishing order, while the stored result is in car order, with
 * a place or a mark for each car. Both readers return either a ParsedResult, which also lists the
 * cars left out and any warnings, or a Failure whose message is compared word for word. The
 * remaining tests cover the wording about cars left out, the marks, and the places counted once
 * cars that dropped out are ranked.
 */
#include "engine/day/results.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <variant>
#include <vector>

namespace tarvelon {

// A failed comparison shows the result as it would be typed.
void PrintTo(const HeatResult& result, std::ostream* out)
{
    *out << "«" << resultTyping(result) << "»";
}

namespace {

constexpr Mark Out = Mark::DidNotFinish;
constexpr Mark NoStart = Mark::DidNotStart;
constexpr Mark Dsq = Mark::Disqualified;

// Participants are 11 to 14 while the cars are 1 to 4, so taking one number for the other shows up
// in the results.
const std::vector<int> FullHeat = {11, 12, 13, 14};
// 0 is a seat without a driver. The heat still has four cars, and messages still give the range as
// 1–4.
const std::vector<int> SeatTwoEmpty = {11, 0, 13, 14};

HeatResult resultOf(std::vector<CarFinish> cars)
{
    return HeatResult{std::move(cars)};
}

struct Valid {
    const char* typed;
    std::vector<int> seats;
    // In car order, not in the order typed: the first entry is car 1.
    std::vector<CarFinish> cars;
    // Cars with a driver that the typing left out. They are stored as not finished; an empty seat
    // is not listed.
    std::vector<int> untyped;
};

TEST(ParseResult, ReadsOrderDeadHeatsAndMarks)
{
    // "3 1 4 2" puts car 3 first and car 1 second, which in car order reads 2, 4, 1, 3. A dead
    // heat uses up the places it covers: in "3=1 4 2" cars 3 and 1 share place 1 and car 4 gets
    // place 3. Marked cars may stand before finishers without taking a place, as in "2дск 3",
    // where car 3 is still first.
    const Valid cases[] = {
        {"3 1 4 2", FullHeat, {{2, {}}, {4, {}}, {1, {}}, {3, {}}}, {}},
        {"3=1 4 2", FullHeat, {{1, {}}, {4, {}}, {1, {}}, {3, {}}}, {}},
        {"3 1 = 4 2", FullHeat, {{2, {}}, {4, {}}, {1, {}}, {2, {}}}, {}},
        {" 3,1 ,4;2 ", FullHeat, {{2, {}}, {4, {}}, {1, {}}, {3, {}}}, {}},
        {"3 1 4сх 2нс", FullHeat, {{2, {}}, {0, NoStart}, {1, {}}, {0, Out}}, {}},
        {"3 1 4 СХ 2 Дск", FullHeat, {{2, {}}, {0, Dsq}, {1, {}}, {0, Out}}, {}},
        {"2дск 3", FullHeat, {{0, Out}, {0, Dsq}, {1, {}}, {0, Out}}, {1, 4}},
        {"3 1", FullHeat, {{2, {}}, {0, Out}, {1, {}}, {0, Out}}, {2, 4}},
        {"4 1 3", SeatTwoEmpty, {{2, {}}, {0, {}}, {3, {}}, {1, {}}}, {}},
    };
    for (const Valid& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto parsed = parseResult(c.typed, HeatSeats{c.seats});
        // The failure's text is fetched only if the assertion fails; on a parsed result this
        // std::get would throw.
        ASSERT_TRUE(std::holds_alternative<ParsedResult>(parsed)) << std::get<Failure>(parsed).message;
        const ParsedResult& r = std::get<ParsedResult>(parsed);
        EXPECT_EQ(r.result, resultOf(c.cars));
        EXPECT_EQ(r.untyped, c.untyped);
        EXPECT_TRUE(r.warnings.empty());
    }
}

TEST(ParseResult, RefusesWithAMessageNamingTheProblem)
{
    const std::string legend = " (сх — сход, нс — не стартовал, дск — дисквалифицирован).";
    // The twenty-digit number does not fit a 64-bit integer, yet it must be refused as an unknown
    // car and repeated as typed. A car named twice is reported as such even when the second
    // mention carries a mark.
    const std::pair<const char*, std::string> cases[] = {
        {"", "Введите машины в порядке финиша, например «3 1 4 2»."},
        {" , ", "Введите машины в порядке финиша, например «3 1 4 2»."},
        {"3 1 5 2", "Машины 5 нет в этом заезде: в нем машины 1–4."},
        {"0 1", "Машины 0 нет в этом заезде: в нем машины 1–4."},
        {"99999999999999999999", "Машины 99999999999999999999 нет в этом заезде: в нем машины 1–4."},
        {"3 1 4 1", "Машина 1 указана дважды."},
        {"3=3", "Машина 3 указана дважды."},
        {"3 3сх", "Машина 3 указана дважды."},
        {"3 2 1", "Машина 2 в этом заезде без водителя."},
        {"3 2сх", "Машина 2 в этом заезде без водителя."},
        {"3 x 1", "Непонятно «x»: вводятся номера машин и отметки после номера" + legend},
        {"3 1 4сошел", "Непонятно «сошел»: вводятся номера машин и отметки после номера" + legend},
        {"=3 1", "«=» ставится между машинами, пришедшими вместе, например «3=1»."},
        {"3 1=", "«=» ставится между машинами, пришедшими вместе, например «3=1»."},
        {"3==1", "«=» ставится между машинами, пришедшими вместе, например «3=1»."},
        {"сх 3", "Отметка «сх» ставится после номера машины, например «4сх»."},
        {"3 сх нс", "Отметка «нс» ставится после номера машины, например «4нс»."},
        {"3сх=1", "Машина 3 с отметкой не может делить место с другими."},
        {"4 3=1нс", "Машина 1 с отметкой не может делить место с другими."},
    };
    for (const auto& [typed, message] : cases) {
        SCOPED_TRACE(typed);
        // The empty seat is car 2 in every case; it only matters where car 2 is typed.
        const auto parsed = parseResult(typed, HeatSeats{SeatTwoEmpty});
        ASSERT_TRUE(std::holds_alternative<Failure>(parsed));
        EXPECT_EQ(std::get<Failure>(parsed).kind, Failure::Kind::Refused);
        EXPECT_EQ(std::get<Failure>(parsed).message, message);
    }
}

TEST(ParseResult, WarnsOfEveryCarOutAndOfTheSameResultAsThePreviousHeat)
{
    auto warningsOf = [](const char* typed, const HeatResult* previous) {
        // The 7 is the number of the previous heat and appears only in the warning's text. A null
        // previous result means there is nothing to compare with.
        const auto parsed = parseResult(typed, HeatSeats{FullHeat, previous, 7});
        return std::get<ParsedResult>(parsed).warnings;
    };
    using W = ResultWarning;
    const W allOut{W::Kind::AllOut, "Ни одна машина не финишировала."};
    const W same{W::Kind::SameAsPrevious, "Результат тот же, что в заезде 7."};

    EXPECT_EQ(warningsOf("1сх 2нс 3дск 4сх", nullptr), std::vector<W>{allOut});
    EXPECT_EQ(warningsOf("1сх", nullptr), std::vector<W>{allOut}); // the untyped count as out

    const HeatResult previous = resultOf({{2, {}}, {1, {}}, {0, Out}, {0, Out}});
    EXPECT_EQ(warningsOf("2 1", &previous), std::vector<W>{same}); // untyped cars out, as before
    // Car 3 finishes here and was out before, so the results differ although the first two places
    // are the same.
    EXPECT_TRUE(warningsOf("2 1 3", &previous).empty());
    EXPECT_TRUE(warningsOf("1 2", &previous).empty());
    const HeatResult allOutBefore = resultOf({{0, Out}, {0, Out}, {0, Out}, {0, Out}});
    // The three untyped cars count as out, which makes this equal to the previous result as well.
    // Both warnings come, all-out first, and the vector comparison fixes that order.
    EXPECT_EQ(warningsOf("1сх", &allOutBefore), (std::vector<W>{allOut, same}));
}

TEST(ParseResult, AsksAboutTheCarsNotTyped)
{
    // No cars left out gives an empty text, so there is nothing to ask. Otherwise noun and verb
    // change between one car and several, and the last car is joined by "и" without a comma.
    EXPECT_EQ(untypedQuestion({}), "");
    EXPECT_EQ(untypedQuestion({4}), "Машина 4 не финишировала?");
    EXPECT_EQ(untypedQuestion({4, 6}), "Машины 4 и 6 не финишировали?");
    EXPECT_EQ(untypedQuestion({2, 4, 6}), "Машины 2, 4 и 6 не финишировали?");
}

TEST(ParseResult, RefusalOfTheCarsNotTypedSaysHowToTypeThem)
{
    EXPECT_EQ(untypedRefusal({}), "");
    EXPECT_EQ(untypedRefusal({5}), "машина 5 не указана: допишите «5сх», если она не финишировала");
    EXPECT_EQ(untypedRefusal({5, 6}), "машины 5 и 6 не указаны: допишите «5сх 6сх», если они не финишировали");
    EXPECT_EQ(untypedRefusal({2, 5, 6}),
              "машины 2, 5 и 6 не указаны: допишите «2сх 5сх 6сх», если они не финишировали");
    // The first argument opens the suggested row and the car comes second; the place stays empty
    // between two commas, since the mark stands in for it.
    EXPECT_EQ(untypedRowsRefusal(3, {5}), "машина 5 не указана: допишите строку «3,5,,сх», если она не финишировала");
    EXPECT_EQ(untypedRowsRefusal(3, {2, 5, 6}), "машины 2, 5 и 6 не указаны: допишите строки «3,2,,сх», «3,5,,сх» и "
                                                "«3,6,,сх», если они не финишировали");
    // What the refusal tells to type is read back without a car left out.
    const auto typed = parseResult("3 1 4 2 5сх 6сх", HeatSeats{{1, 2, 3, 4, 5, 6}});
    ASSERT_TRUE(std::holds_alternative<ParsedResult>(typed));
    EXPECT_TRUE(std::get<ParsedResult>(typed).untyped.empty());
}

TEST(ResultTyping, WritesWhatTheParserReadsBackToTheSameResult)
{
    const std::vector<int> six = {1, 2, 3, 4, 5, 6};
    // The written form is a normal one: finishers by place, then the marked cars in car order,
    // whatever order they were typed in. So the text may differ from the input, and the test
    // compares the results after a second reading.
    const std::pair<const char*, const char*> cases[] = {
        {"3 1 4 2 5 6", "3 1 4 2 5 6"},
        {"3=1 4 2 6=5", "1=3 4 2 5=6"}, // dead heats in car order
        {"6нс 3 5сх 1=4 2дск", "3 1=4 2дск 5сх 6нс"},
        {"1сх 2сх 3сх 4сх 5сх 6сх", "1сх 2сх 3сх 4сх 5сх 6сх"},
        {"2 5", "2 5 1сх 3сх 4сх 6сх"}, // the untyped are stored as out
    };
    for (const auto& [typed, written] : cases) {
        SCOPED_TRACE(typed);
        const HeatResult result = std::get<ParsedResult>(parseResult(typed, HeatSeats{six})).result;
        EXPECT_EQ(resultTyping(result), written);
        const auto again = parseResult(resultTyping(result), HeatSeats{six});
        EXPECT_EQ(std::get<ParsedResult>(again).result, result);
    }
    // An empty seat has no result and no typing.
    const HeatResult withEmpty = std::get<ParsedResult>(parseResult("4 1 3", HeatSeats{SeatTwoEmpty})).result;
    // Car 2 is left out entirely. Writing it with a mark would make the text unreadable for the
    // same seats, as the parser refuses a car without a driver.
    EXPECT_EQ(resultTyping(withEmpty), "4 1 3");
}

// Places in the rows only set the order and may have gaps. In the first case 1, 1, 2, 7 are stored
// as 1, 1, 3, 4, so car 2 with its 7 becomes fourth.
TEST(ResultFromEntries, ReadsSpreadsheetRowsAsTheSameCarsTyped)
{
    auto read = [](std::vector<CarEntry> entries, const std::vector<int>& seats = FullHeat) {
        return resultFromEntries(entries, HeatSeats{seats});
    };
    auto result = [](const std::variant<ParsedResult, Failure>& parsed) {
        return std::get<ParsedResult>(parsed).result;
    };
    // Rows in any order; 1, 1, 2 is a dead heat for first, stored 1, 1, 3.
    EXPECT_EQ(result(read({{4, 2, {}}, {1, 1, {}}, {3, 1, {}}, {2, 7, {}}})),
              resultOf({{1, {}}, {4, {}}, {1, {}}, {3, {}}}));
    // A place beside a mark is the one the results CSV writes for a car out: ignored.
    EXPECT_EQ(result(read({{3, 1, {}}, {1, 2, {}}, {4, 3, Out}, {2, 3, Out}})),
              resultOf({{2, {}}, {0, Out}, {1, {}}, {0, Out}}));
    // A mark is enough without a place. Cars 2 and 4 have no row and are reported as left out,
    // just as when typing.
    const auto untyped = read({{3, 1, {}}, {1, 0, Dsq}});
    EXPECT_EQ(std::get<ParsedResult>(untyped).untyped, (std::vector<int>{2, 4}));

    // A wrong car gets the same message as in typed input. A row with neither place nor mark is an
    // error of its own, not a car left out.
    const std::pair<std::vector<CarEntry>, std::string> refused[] = {
        {{{3, 1, {}}, {3, 2, {}}}, "Машина 3 указана дважды."},
        {{{5, 1, {}}}, "Машины 5 нет в этом заезде: в нем машины 1–4."},
        {{{-1, 1, {}}}, "Машины -1 нет в этом заезде: в нем машины 1–4."},
        {{{2, 1, {}}}, "Машина 2 в этом заезде без водителя."},
        {{{3, 0, {}}}, "У машины 3 нет ни места, ни отметки."},
    };
    for (const auto& [entries, message] : refused) {
        SCOPED_TRACE(message);
        const auto parsed = read(entries, SeatTwoEmpty);
        ASSERT_TRUE(std::holds_alternative<Failure>(parsed));
        EXPECT_EQ(std::get<Failure>(parsed).message, message);
    }
}

TEST(MarkFromText, KnowsTheTypedMarksInAnyCase)
{
    // Empty text is a valid answer, no mark, and differs from nullopt, which means an unknown
    // word. The whole word has to match: "сход" begins with "сх" and is still unknown.
    EXPECT_EQ(markFromText(""), Mark::None);
    EXPECT_EQ(markFromText("сх"), Out);
    EXPECT_EQ(markFromText("НС"), NoStart);
    EXPECT_EQ(markFromText("Дск"), Dsq);
    EXPECT_EQ(markFromText("сход"), std::nullopt);
    EXPECT_EQ(markFromText("cx"), std::nullopt); // Latin letters that look alike
}

TEST(CountedPlaces, PutsTheCarsOutTogetherAfterEveryFinisher)
{
    // 1, 2=2, then the two out share place 4; no place without a start or after a disqualification.
    const HeatResult r = resultOf({{1, {}}, {2, {}}, {2, {}}, {0, Out}, {0, Out}, {0, NoStart}, {0, Dsq}, {}});
    // Three cars finished, so the two that dropped out share place 4, although the dead heat means
    // that no finisher has place 3.
    EXPECT_EQ(countedPlaces(r), (std::vector<int>{1, 2, 2, 4, 4, 0, 0, 0}));
    // With no finishers the car that dropped out gets place 1, one more than the number of
    // finishers.
    EXPECT_EQ(countedPlaces(resultOf({{0, Out}, {0, NoStart}})), (std::vector<int>{1, 0}));
}

} // namespace
} // namespace tarvelon
