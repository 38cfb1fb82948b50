/*
 * Builds the Russian sentence that announces a heat aloud: the heat on now, who drives which car,
 * and the heat to get ready. heatCallText assembles it from a BoardView, taking each heat's
 * wording from heatSaid, which turns numbers into ordinal words and a final's Latin letter into a
 * Russian letter name. Ordinal and counting words share one routine over constant tables, so
 * nothing is kept between calls. Heat wording is made in lower case, and only the start of the
 * finished text is capitalised.
 */
#include "engine/day/heatcall.h"

#include <array>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

namespace tarvelon {

namespace {

// Indexed by the number itself; entry 0 only keeps the index aligned and is never appended.
constexpr std::array<const char*, 20> Small = {
    "",           "один",         "два",          "три",          "четыре",       "пять",         "шесть",
    "семь",       "восемь",       "девять",       "десять",       "одиннадцать",  "двенадцать",   "тринадцать",
    "четырнадцать", "пятнадцать", "шестнадцать",  "семнадцать",   "восемнадцать", "девятнадцать"};
constexpr std::array<const char*, 20> SmallOrdinal = {
    "",              "первый",         "второй",        "третий",        "четвертый",
    "пятый",         "шестой",         "седьмой",       "восьмой",       "девятый",
    "десятый",       "одиннадцатый",   "двенадцатый",   "тринадцатый",   "четырнадцатый",
    "пятнадцатый",   "шестнадцатый",   "семнадцатый",   "восемнадцатый", "девятнадцатый"};
// Entries 0 and 1 stay empty because 1 to 19 come whole from Small.
constexpr std::array<const char*, 10> Tens = {"",         "",          "двадцать",  "тридцать",   "сорок",
                                              "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
constexpr std::array<const char*, 10> TensOrdinal = {"",            "",             "двадцатый",   "тридцатый",
                                                     "сороковой",   "пятидесятый",  "шестидесятый", "семидесятый",
                                                     "восьмидесятый", "девяностый"};
constexpr std::array<const char*, 10> Hundreds = {"",          "сто",      "двести",  "триста",    "четыреста",
                                                  "пятьсот",   "шестьсот", "семьсот", "восемьсот", "девятьсот"};
constexpr std::array<const char*, 10> HundredsOrdinal = {"",             "сотый",       "двухсотый",
                                                         "трехсотый",    "четырехсотый", "пятисотый",
                                                         "шестисотый",   "семисотый",   "восьмисотый",
                                                         "девятисотый"};

void append(std::string& text, const char* word)
{
    if (!text.empty())
        text += ' ';
    text += word;
}

// Counted words up to the last part, which is ordinal when `ordinal`.
std::string words(int number, bool ordinal)
{
    // Numbers outside 1 to 1000 come back as digits, ordinal or not.
    if (number < 1 || number > 1000)
        return std::to_string(number);
    // Handled before the split: 1000 / 100 is 10, one past the end of the hundreds tables.
    if (number == 1000)
        return ordinal ? "тысячный" : "тысяча";
    const int hundreds = number / 100;
    const int tens = number % 100 / 10;
    const int units = number % 10;
    const int belowHundred = number % 100;
    std::string text;
    // The hundreds are ordinal only when nothing follows: 200 gives "двухсотый", but 215 gives
    // "двести пятнадцатый".
    if (hundreds > 0)
        append(text, belowHundred == 0 && ordinal ? HundredsOrdinal[hundreds] : Hundreds[hundreds]);
    if (belowHundred >= 1 && belowHundred < 20) {
        append(text, ordinal ? SmallOrdinal[belowHundred] : Small[belowHundred]);
    } else if (tens >= 2) {
        // Same rule for round tens: 120 ends in "двадцатый", while 121 gives "сто двадцать
        // первый".
        append(text, units == 0 && ordinal ? TensOrdinal[tens] : Tens[tens]);
        if (units > 0)
            append(text, ordinal ? SmallOrdinal[units] : Small[units]);
    }
    return text;
}

} // namespace

std::string ordinalWords(int number)
{
    return words(number, true);
}

std::string countingWords(int number)
{
    return words(number, false);
}

namespace {

// A final's letter as it is said: the board writes Latin letters, and the
// voice would otherwise spell them in English.
std::string letterSaid(char letter)
{
    static const char* const names[] = {"а", "бэ", "цэ", "дэ", "е", "эф", "гэ", "аш"};
    // Covers A to H, as many as there are names; any other character is returned unchanged.
    if (letter >= 'A' && letter < 'A' + static_cast<int>(std::size(names)))
        return names[letter - 'A'];
    return std::string(1, letter);
}

// "заезд восьмой", "финал а", "финал а, заезд второй": lower case, as said
// after "Готовится".
std::string heatSaid(const BoardHeat& heat)
{
    if (heat.name.empty())
        return "заезд " + ordinalWords(heat.heat);
    static const std::string final = "Финал ";
    static const std::string round = ", заезд ";
    // Only a name that starts with "Финал " and has at least one more byte is reworded; the size
    // test also keeps the letter read below in range. Other names are said as written.
    if (heat.name.rfind(final, 0) != 0 || heat.name.size() <= final.size())
        return heat.name;
    std::string said = "финал " + letterSaid(heat.name[final.size()]);
    const std::size_t at = heat.name.find(round, final.size());
    if (at != std::string::npos) {
        const std::string digits = heat.name.substr(at + round.size());
        // atoi gives 0 for text that does not start with a number, and such text is then kept as
        // it is. "Финал B, заезд 2" becomes "финал бэ, заезд второй".
        const int number = digits.empty() ? 0 : std::atoi(digits.c_str());
        said += ", заезд " + (number > 0 ? ordinalWords(number) : digits);
    }
    return said;
}

} // namespace

std::string heatCallText(const BoardView& view)
{
    // With no heat on now there is nothing to call, and the text is empty.
    if (!view.now)
        return {};
    // The finals follow the heats: the last heat is the one nothing follows.
    const bool last = view.next.empty();
    std::string text = heatSaid(*view.now);
    // The first word starts the sentence; Cyrillic capitals take no toupper.
    for (const auto& [lower, upper] : {std::pair<std::string, std::string>{"заезд", "Заезд"}, {"финал", "Финал"}}) {
        // Replaces the whole word, since a Cyrillic letter takes more than one byte in UTF-8. A
        // name starting with neither word keeps its own case.
        if (text.rfind(lower, 0) == 0)
            text = upper + text.substr(lower.size());
    }
    text += last ? ", последний." : ".";
    for (const BoardDriver& driver : view.now->drivers) {
        text += " Машина " + countingWords(driver.car) + " — ";
        // A driver without a name is called by participant number, so 5 is said as "участник номер
        // пять".
        text += driver.name.empty() ? "участник номер " + countingWords(driver.participant) : driver.name;
        text += '.';
    }
    // Only the first of the coming heats is announced, in lower case because it stands
    // mid-sentence.
    if (!view.next.empty())
        text += " Готовится " + heatSaid(view.next.front()) + '.';
    return text;
}

} // namespace tarvelon
