/*
 * Turns a finishing order typed as text into places and marks per car, and such a result back into
 * text. parseResult splits the typing into tokens, checks them against the heat's seats and fills
 * in the cars not typed. resultFromEntries, for rows of car, place and mark, writes the equivalent
 * typing and sends it through parseResult, so both ways of entry meet the same checks and
 * messages; resultTyping goes the other way. The rest works out places for counting and words the
 * questions and refusals about cars left out.
 */
#include "engine/day/results.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tarvelon {

namespace {

struct Token {
    enum class Kind { Number, Equals, Word } kind;
    std::string text;
    long value = 0; // of a number, capped so a long run of digits stays out of range
};

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::vector<Token> tokenize(std::string_view text)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    // A number ends at the first non-digit and a word at a separator, digit or "=", so "5сх" gives
    // a number and a word with no blank needed. Splitting by bytes does not cut Russian letters,
    // since the bytes of a non-ASCII character in UTF-8 are 0x80 or above.
    while (i < text.size()) {
        const char c = text[i];
        if (isSeparator(c)) {
            ++i;
        } else if (c == '=') {
            tokens.push_back({Token::Kind::Equals, "=", 0});
            ++i;
        } else if (isDigit(c)) {
            Token t{Token::Kind::Number, {}, 0};
            while (i < text.size() && isDigit(text[i])) {
                t.text += text[i];
                // The cap is applied at each digit, so the product stays near ten million at most
                // and cannot overflow; `text` keeps the digits as typed for the messages.
                t.value = std::min(t.value * 10 + (text[i] - '0'), 1000000L);
                ++i;
            }
            tokens.push_back(std::move(t));
        } else {
            Token t{Token::Kind::Word, {}, 0};
            while (i < text.size() && !isSeparator(text[i]) && !isDigit(text[i]) && text[i] != '=')
                t.text += text[i++];
            tokens.push_back(std::move(t));
        }
    }
    return tokens;
}

// Lower case for ASCII and the Russian alphabet in UTF-8, so "СХ" reads as "сх"
// without a locale.
std::string folded(std::string_view word)
{
    std::string out(word);
    // Small letters fall under two lead bytes: А–П only gain 0x20 in the second byte, while Р–Я
    // move from D0 to D1 and lose 0x20, so "С", D0 A1, becomes D1 81. The length stays the same,
    // and the extra `++i` steps over the second byte.
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto b = static_cast<unsigned char>(out[i]);
        if (b >= 'A' && b <= 'Z') {
            out[i] = static_cast<char>(b + 32);
        } else if (b == 0xD0 && i + 1 < out.size()) {
            auto n = static_cast<unsigned char>(out[i + 1]);
            if (n >= 0x90 && n <= 0x9F) { // А..П
                out[i + 1] = static_cast<char>(n + 0x20);
            } else if (n >= 0xA0 && n <= 0xAF) { // Р..Я
                out[i] = static_cast<char>(0xD1);
                out[i + 1] = static_cast<char>(n - 0x20);
            } else if (n == 0x81) { // Ё
                out[i] = static_cast<char>(0xD1);
                out[i + 1] = static_cast<char>(0x91);
            }
            ++i;
        }
    }
    return out;
}

std::optional<Mark> markOf(std::string_view word)
{
    const std::string f = folded(word);
    // Only the typed word is folded, so `typed` in the table has to be lower case to be found.
    for (const MarkText& m : MarkTexts)
        if (f == m.typed)
            return m.mark;
    return std::nullopt;
}

std::string notInHeat(const std::string& car, std::size_t cars)
{
    return "Машины " + car + " нет в этом заезде: в нем машины 1–" + std::to_string(cars) + ".";
}

std::string quoted(std::string_view text)
{
    return "«" + std::string(text) + "»";
}

Failure unknownWord(const std::string& word)
{
    return refusal("Непонятно " + quoted(word) + ": вводятся номера машин и отметки после номера (" + marksLegend()
                   + ").");
}

Failure misplacedEquals()
{
    return refusal("«=» ставится между машинами, пришедшими вместе, например «3=1».");
}

Failure markedInDeadHeat(long car)
{
    return refusal("Машина " + std::to_string(car) + " с отметкой не может делить место с другими.");
}

std::string carList(const std::vector<int>& cars)
{
    std::string list;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        if (i > 0)
            list += (i + 1 == cars.size()) ? " и " : ", ";
        list += std::to_string(cars[i]);
    }
    return list;
}

} // namespace

std::string marksLegend()
{
    std::string legend;
    for (const MarkText& m : MarkTexts) {
        if (!legend.empty())
            legend += ", ";
        legend += std::string(m.typed) + " — " + m.full;
    }
    return legend;
}

std::optional<Mark> markFromText(std::string_view text)
{
    // Empty text is a valid answer meaning no mark; nothing comes back only for a word the table
    // does not have.
    if (text.empty())
        return Mark::None;
    return markOf(text);
}

std::string_view markTyped(Mark mark)
{
    for (const MarkText& m : MarkTexts)
        if (m.mark == mark)
            return m.typed;
    return {};
}

std::vector<int> countedPlaces(const HeatResult& result)
{
    // Finishers are counted instead of taking the highest place: with two cars sharing place 1, a
    // car that did not finish gets 3. Other marks and empty seats stay 0.
    int finishers = 0;
    for (const CarFinish& f : result.cars)
        if (f.place > 0)
            ++finishers;
    std::vector<int> places(result.cars.size(), 0);
    for (std::size_t c = 0; c < result.cars.size(); ++c) {
        const CarFinish& f = result.cars[c];
        if (f.place > 0)
            places[c] = f.place;
        else if (f.mark == Mark::DidNotFinish)
            places[c] = finishers + 1;
    }
    return places;
}

std::variant<ParsedResult, Failure> parseResult(std::string_view typed, const HeatSeats& heat)
{
    const std::vector<Token> tokens = tokenize(typed);
    if (tokens.empty())
        return refusal("Введите машины в порядке финиша, например «3 1 4 2».");

    const auto cars = static_cast<long>(heat.seats.size());
    ParsedResult parsed;
    parsed.result.cars.assign(heat.seats.size(), CarFinish{});
    std::vector<bool> typedCar(heat.seats.size(), false);

    // Checks one typed car and notes it; a failure names the first problem.
    auto take = [&](const Token& t) -> std::optional<Failure> {
        if (t.value < 1 || t.value > cars)
            return refusal(notInHeat(t.text, heat.seats.size()));
        const auto c = static_cast<std::size_t>(t.value - 1);
        if (typedCar[c])
            return refusal("Машина " + t.text + " указана дважды.");
        if (heat.seats[c] == 0)
            return refusal("Машина " + t.text + " в этом заезде без водителя.");
        typedCar[c] = true;
        return std::nullopt;
    };

    // The place for the next finisher or group, moved on by the number of cars placed: "3=1 4"
    // puts 3 and 1 in place 1 and 4 in place 3. Marked cars do not move it, so they may stand
    // anywhere in the typing.
    int place = 1;
    std::size_t i = 0;
    while (i < tokens.size()) {
        const Token& first = tokens[i];
        if (first.kind == Token::Kind::Equals)
            return misplacedEquals();
        if (first.kind == Token::Kind::Word) {
            if (markOf(first.text))
                return refusal("Отметка " + quoted(first.text) + " ставится после номера машины, например «4"
                               + first.text + "».");
            return unknownWord(first.text);
        }
        if (auto failure = take(first))
            return *failure;
        ++i;

        if (i < tokens.size() && tokens[i].kind == Token::Kind::Word) {
            const std::optional<Mark> mark = markOf(tokens[i].text);
            if (!mark)
                return unknownWord(tokens[i].text);
            ++i;
            // Catches "4сх=1"; the reverse, "3=1сх", is caught once the group has been read.
            if (i < tokens.size() && tokens[i].kind == Token::Kind::Equals)
                return markedInDeadHeat(first.value);
            parsed.result.cars[static_cast<std::size_t>(first.value - 1)].mark = *mark;
            continue;
        }

        std::vector<long> group{first.value};
        while (i < tokens.size() && tokens[i].kind == Token::Kind::Equals) {
            // A number must follow each "=", so both "3=" and "3==1" are refused here.
            ++i;
            if (i >= tokens.size() || tokens[i].kind != Token::Kind::Number)
                return misplacedEquals();
            if (auto failure = take(tokens[i]))
                return *failure;
            group.push_back(tokens[i].value);
            ++i;
        }
        // A word that is no mark falls through and is refused as unknown on the next turn of the
        // loop.
        if (group.size() > 1 && i < tokens.size() && tokens[i].kind == Token::Kind::Word && markOf(tokens[i].text))
            return markedInDeadHeat(group.back());
        for (long car : group)
            parsed.result.cars[static_cast<std::size_t>(car - 1)].place = place;
        place += static_cast<int>(group.size());
    }

    // Cars with a driver that were not typed do not fail the parse: they are marked as not
    // finishing and listed in `untyped`, so that the caller can ask or refuse. This has to precede
    // the comparison with the previous heat, which needs the complete result.
    for (std::size_t c = 0; c < heat.seats.size(); ++c) {
        if (heat.seats[c] != 0 && !typedCar[c]) {
            parsed.untyped.push_back(static_cast<int>(c + 1));
            parsed.result.cars[c].mark = Mark::DidNotFinish;
        }
    }
    // `place` is still 1 only when no car was given a place, as each group of finishers moves it
    // on.
    if (place == 1)
        parsed.warnings.push_back({ResultWarning::Kind::AllOut, "Ни одна машина не финишировала."});
    if (heat.previous && *heat.previous == parsed.result)
        parsed.warnings.push_back({ResultWarning::Kind::SameAsPrevious,
                                   "Результат тот же, что в заезде " + std::to_string(heat.previousHeat) + "."});
    return parsed;
}

std::variant<ParsedResult, Failure> resultFromEntries(const std::vector<CarEntry>& entries, const HeatSeats& heat)
{
    std::vector<CarEntry> finishers;
    std::string marked;
    for (const CarEntry& e : entries) {
        // A number the typing could not carry is refused here, with the typing's words.
        if (e.car < 1)
            return refusal(notInHeat(std::to_string(e.car), heat.seats.size()));
        // A mark wins over a place given in the same row.
        if (e.mark != Mark::None) {
            marked += ' ' + std::to_string(e.car) + std::string(markTyped(e.mark));
        } else if (e.place >= 1) {
            finishers.push_back(e);
        } else {
            return refusal("У машины " + std::to_string(e.car) + " нет ни места, ни отметки.");
        }
    }
    // Place numbers serve only for order and ties, and parseResult counts them afresh: cars 2 and
    // 4 with place 1 and car 1 with place 5 become "2=4 1", that is places 1, 1 and 3.
    std::stable_sort(finishers.begin(), finishers.end(),
                     [](const CarEntry& a, const CarEntry& b) { return a.place < b.place; });
    std::string typed;
    for (std::size_t i = 0; i < finishers.size(); ++i) {
        if (i > 0)
            typed += finishers[i].place == finishers[i - 1].place ? '=' : ' ';
        typed += std::to_string(finishers[i].car);
    }
    // `marked` brings its own leading blanks; with no finishers the text starts with one, which
    // the tokenizer skips.
    return parseResult(typed + marked, heat);
}

std::string untypedQuestion(const std::vector<int>& untyped)
{
    if (untyped.empty())
        return {};
    if (untyped.size() == 1)
        return "Машина " + std::to_string(untyped.front()) + " не финишировала?";
    return "Машины " + carList(untyped) + " не финишировали?";
}

namespace {

std::string notTypedText(const std::vector<int>& untyped, const std::string& fix)
{
    if (untyped.empty())
        return {};
    if (untyped.size() == 1)
        return "машина " + std::to_string(untyped.front()) + " не указана: допишите " + fix
               + ", если она не финишировала";
    return "машины " + carList(untyped) + " не указаны: допишите " + fix + ", если они не финишировали";
}

} // namespace

std::string untypedRefusal(const std::vector<int>& untyped)
{
    std::string typing = "«";
    for (const int car : untyped) {
        // The opening quotation mark takes two bytes in UTF-8, so a size above 2 means a car is
        // already in and a blank is due.
        if (typing.size() > 2)
            typing += ' ';
        typing += std::to_string(car);
        typing += markTyped(Mark::DidNotFinish);
    }
    typing += "»";
    return notTypedText(untyped, typing);
}

std::string untypedRowsRefusal(int heat, const std::vector<int>& untyped)
{
    std::string rows;
    // Heat 7 with cars 2 and 3 gives «7,2,,…» и «7,3,,…», each row ending in the mark's typing
    // with its third field left empty.
    for (std::size_t i = 0; i < untyped.size(); ++i) {
        if (i > 0)
            rows += i + 1 == untyped.size() ? " и " : ", ";
        rows += "«";
        rows += std::to_string(heat);
        rows += ',';
        rows += std::to_string(untyped[i]);
        rows += ",,";
        rows += markTyped(Mark::DidNotFinish);
        rows += "»";
    }
    return notTypedText(untyped, (untyped.size() == 1 ? "строку " : "строки ") + rows);
}

std::string resultTyping(const HeatResult& result)
{
    std::vector<std::pair<int, int>> finishers; // place, car
    for (std::size_t c = 0; c < result.cars.size(); ++c)
        if (result.cars[c].place > 0)
            finishers.emplace_back(result.cars[c].place, static_cast<int>(c + 1));
    // Pairs sort by place, then by car, so cars sharing a place come out in number order: "3=1" is
    // written back as "1=3".
    std::sort(finishers.begin(), finishers.end());

    std::string text;
    for (std::size_t i = 0; i < finishers.size(); ++i) {
        if (i > 0)
            text += finishers[i].first == finishers[i - 1].first ? "=" : " ";
        text += std::to_string(finishers[i].second);
    }
    for (std::size_t c = 0; c < result.cars.size(); ++c) {
        const std::string_view mark = markTyped(result.cars[c].mark);
        // The second pass appends marked cars in number order. A car with neither place nor mark,
        // such as one without a driver, is left out, since parseResult would refuse an empty seat.
        if (result.cars[c].place > 0 || mark.empty())
            continue;
        if (!text.empty())
            text += ' ';
        text += std::to_string(c + 1);
        text += mark;
    }
    return text;
}

} // namespace tarvelon
