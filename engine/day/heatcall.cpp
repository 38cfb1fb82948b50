#include "engine/day/heatcall.h"

#include <array>

namespace tarvelon {

namespace {

constexpr std::array<const char*, 20> Small = {
    "",           "один",         "два",          "три",          "четыре",       "пять",         "шесть",
    "семь",       "восемь",       "девять",       "десять",       "одиннадцать",  "двенадцать",   "тринадцать",
    "четырнадцать", "пятнадцать", "шестнадцать",  "семнадцать",   "восемнадцать", "девятнадцать"};
constexpr std::array<const char*, 20> SmallOrdinal = {
    "",              "первый",         "второй",        "третий",        "четвертый",
    "пятый",         "шестой",         "седьмой",       "восьмой",       "девятый",
    "десятый",       "одиннадцатый",   "двенадцатый",   "тринадцатый",   "четырнадцатый",
    "пятнадцатый",   "шестнадцатый",   "семнадцатый",   "восемнадцатый", "девятнадцатый"};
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
    if (number < 1 || number > 1000)
        return std::to_string(number);
    if (number == 1000)
        return ordinal ? "тысячный" : "тысяча";
    const int hundreds = number / 100;
    const int tens = number % 100 / 10;
    const int units = number % 10;
    const int belowHundred = number % 100;
    std::string text;
    if (hundreds > 0)
        append(text, belowHundred == 0 && ordinal ? HundredsOrdinal[hundreds] : Hundreds[hundreds]);
    if (belowHundred >= 1 && belowHundred < 20) {
        append(text, ordinal ? SmallOrdinal[belowHundred] : Small[belowHundred]);
    } else if (tens >= 2) {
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

std::string heatCallText(const BoardView& view)
{
    if (!view.now)
        return {};
    const bool last = view.now->heat == view.heats;
    std::string text = "Заезд " + ordinalWords(view.now->heat) + (last ? ", последний." : ".");
    for (const BoardDriver& driver : view.now->drivers) {
        text += " Машина " + countingWords(driver.car) + " — ";
        text += driver.name.empty() ? "участник номер " + countingWords(driver.participant) : driver.name;
        text += '.';
    }
    if (!view.next.empty())
        text += " Готовится заезд " + ordinalWords(view.next.front().heat) + '.';
    return text;
}

} // namespace tarvelon
