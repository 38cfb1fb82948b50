#pragma once

#include "engine/failure.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvelon {

// What happened to a car that has no finishing place.
enum class Mark {
    None,         // finished (or an empty seat, or no result)
    DidNotFinish, // takes the place after every finisher, shared with the others out
    DidNotStart,  // no place, 0 points
    Disqualified, // no place, 0 points, never dropped from a total
};

// The marks as the operator types them after a car ("4сх") and as the window,
// the command line, the prints and the CSV files show them: one table, so
// every place spells them alike.
struct MarkText {
    Mark mark;
    const char* typed; // short, typed after the car number
    const char* full;  // the legend beside the typing
};
inline constexpr MarkText MarkTexts[] = {
    {Mark::DidNotFinish, "сх", "сход"},
    {Mark::DidNotStart, "нс", "не стартовал"},
    {Mark::Disqualified, "дск", "дисквалифицирован"},
};

// The typed mark of `mark`; empty for Mark::None.
std::string_view markTyped(Mark mark);

// The mark a typed text names, in any letter case: Mark::None for an empty
// text, nothing for a text that is no mark (a spreadsheet's mark column).
std::optional<Mark> markFromText(std::string_view text);

// "сх — сход, нс — не стартовал, дск — дисквалифицирован": the legend beside
// the typing, and the hint of a refused word.
std::string marksLegend();

// One car's outcome in a heat. A finisher has a place from 1 (cars in a dead
// heat share the better place and the next is skipped: 1, 2, 2, 4); a marked
// car has place 0. A car with neither (place 0, Mark::None) has no result:
// an empty seat.
struct CarFinish {
    int place = 0;
    Mark mark = Mark::None;

    friend bool operator==(const CarFinish&, const CarFinish&) = default;
};

// One heat's result, by car: cars[c - 1] is car c. Every seat with a driver
// has a place or a mark; empty seats have neither.
struct HeatResult {
    std::vector<CarFinish> cars;

    friend bool operator==(const HeatResult&, const HeatResult&) = default;
};

// The place every car counts with in the standings and the head-to-head: the
// finishing place, or for a car that did not finish the first place after
// every finisher; 0 for did not start, disqualified and empty seats. By car,
// as HeatResult::cars.
std::vector<int> countedPlaces(const HeatResult& result);

// A doubt about a typed result the operator confirms before it is stored.
struct ResultWarning {
    enum class Kind {
        AllOut,         // no car finished
        SameAsPrevious, // the same places and marks as the previous heat's result
    };
    Kind kind;
    std::string message;

    friend bool operator==(const ResultWarning&, const ResultWarning&) = default;
};

// A typing that names no problem. `untyped` are the cars with a driver that
// were not typed; `result` already counts them as not finished, which is what
// the operator confirms on the question untypedQuestion asks.
struct ParsedResult {
    HeatResult result;
    std::vector<int> untyped;
    std::vector<ResultWarning> warnings;
};

// What the parser knows of the heat: who sits in which car, and the result of
// the heat raced before it, for the same-order warning.
struct HeatSeats {
    std::vector<int> seats;                 // seats[c - 1]: participant in car c, 0 for an empty seat
    const HeatResult* previous = nullptr;   // the previous heat's result, when it has one
    int previousHeat = 0;                   // that heat's number, for the warning
};

// Reads a heat's result as typed in the window and on the command line: the
// cars in finishing order separated by spaces or commas ("3 1 4 2"), "=" between
// cars in a dead heat ("3=1 4 2"), a mark right after its car with or without
// a space ("4сх", "4 сх"), marks in any letter case. Refused (Kind::Refused)
// with a message that names the problem: a car the heat does not have, a car
// typed twice, a car on an empty seat, a word that is no car and no mark.
// Nothing typed is refused too: a heat without any car is no result.
[[nodiscard]] std::variant<ParsedResult, Failure> parseResult(std::string_view typed, const HeatSeats& heat);

// One car of a heat as a spreadsheet row gives it.
struct CarEntry {
    int car = 0;
    int place = 0;          // ignored when there is a mark
    Mark mark = Mark::None;
};

// A heat's result from spreadsheet rows, read as parseResult reads the same
// cars typed (so with its refusals, messages and warnings): places only order
// the cars, equal places are a dead heat (1, 1, 2 is stored as 1, 1, 3), and
// a place beside a mark is ignored, so the results CSV reads back as written.
// A row with neither a place from 1 nor a mark is refused.
[[nodiscard]] std::variant<ParsedResult, Failure> resultFromEntries(const std::vector<CarEntry>& entries,
                                                                    const HeatSeats& heat);

// The question about the cars that were not typed: "Машина 4 не финишировала?",
// "Машины 4 и 6 не финишировали?"; empty when there are none.
std::string untypedQuestion(const std::vector<int>& untyped);

// The command line asks nothing, so it refuses a typing that leaves out cars
// with a driver and says how to type them: "машины 5 и 6 не указаны: допишите
// «5сх 6сх», если они не финишировали"; empty when there are none.
std::string untypedRefusal(const std::vector<int>& untyped);
// The same for a spreadsheet of heat `heat`: "машина 5 не указана: допишите
// строку «3,5,,сх», если она не финишировала".
std::string untypedRowsRefusal(int heat, const std::vector<int>& untyped);

// The typing of a stored result, as parseResult reads it back to the same
// result: finishers by place, dead heats joined by "=" in car order, then the
// marked cars in car order ("3=1 4 2 5сх 6нс").
std::string resultTyping(const HeatResult& result);

} // namespace tarvelon
