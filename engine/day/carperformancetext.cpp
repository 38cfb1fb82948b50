/*
 * Turns a car analysis that is already computed into Russian text, table cells and CSV rows; it
 * formats and works out no statistics itself. carPerformanceTables builds the cells, and
 * carPerformanceText calls it and adds only padding and blank lines, so the plain text and the
 * tables carry the same values. The CSV rows take a separate path with two decimals and no signs
 * on positive numbers. The numbers with decimals go through decimalText, which keeps the rounding
 * the same in these outputs. No state is kept between calls.
 */
#include "engine/day/carperformance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tarvelon {

namespace {

// Fixed decimals by integer arithmetic: printf would take the separator from
// the C locale, which a Qt program sets from the user's. No "-0".
std::string decimalText(double value, int decimals, char separator, bool sign = false)
{
    // Any count other than 1 scales by a hundred, so `decimals` has to be 1 or 2.
    const long long scale = decimals == 1 ? 10 : 100;
    // Rounding comes before the split into whole and rest, half away from zero: -1.25 with one
    // decimal becomes -13 and prints as "-1,3".
    const long long scaled = std::llround(value * static_cast<double>(scale));
    const long long whole = std::llabs(scaled);
    // The sign comes from the rounded number: -0.04 with one decimal rounds to 0 and prints "0,0",
    // with no plus even when `sign` is set.
    std::string text = scaled < 0 ? "-" : sign && scaled > 0 ? "+" : "";
    text += std::to_string(whole / scale);
    text += separator;
    const std::string rest = std::to_string(whole % scale);
    // Puts back the zeros that the remainder loses: 0.05 with two decimals leaves "5", which is
    // padded to "05".
    text += std::string(static_cast<std::size_t>(decimals) - rest.size(), '0') + rest;
    return text;
}

std::size_t charCount(const std::string& text)
{
    // Counts the UTF-8 bytes that do not continue a character. A Cyrillic letter takes two bytes,
    // so widths measured with size() would push the columns out of line.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Rows of cells as lines, each column as wide as its widest cell.
std::vector<std::string> aligned(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Rows may differ in length; the widths grow to the longest one.
            widths.resize(std::max(widths.size(), row.size()), 0);
            widths[c] = std::max(widths[c], charCount(row[c]));
        }
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // The last cell of a row gets no padding; the others are filled to the column width
            // plus two spaces.
            if (c + 1 < row.size())
                line += std::string(widths[c] - charCount(row[c]) + 2, ' ');
        }
        lines.push_back(line);
    }
    return lines;
}

const char* verdictWord(CarVerdict verdict)
{
    return verdict == CarVerdict::Slower ? "медленнее" : verdict == CarVerdict::Faster ? "быстрее" : "";
}

} // namespace

std::string placesText(double places)
{
    return decimalText(places, 1, ',');
}

std::string carVerdictText(const CarPerformance& performance)
{
    std::string text;
    for (const CarEffect& car : performance.cars) {
        if (car.verdict == CarVerdict::Unclear)
            continue;
        if (!text.empty())
            text += "; ";
        // The word already gives the direction, so the number loses its sign: an effect of -0.8
        // reads as faster by "0,8".
        text += "машина " + std::to_string(car.car) + " " + verdictWord(car.verdict)
                + " остальных: в среднем на " + placesText(std::abs(car.effect)) + " места";
    }
    return text.empty() ? "данных мало: различий не видно" : text;
}

CarPerformanceTables carPerformanceTables(const CarPerformance& performance, const std::vector<std::string>& names)
{
    CarPerformanceTables tables;
    tables.heading = {"Машины: влияние на место с поправкой на силу гонщиков.",
                      "Влияние — на сколько мест машина хуже (+) или лучше (-) обычных машин; интервал",
                      "верен для всех машин вместе с вероятностью 95 %."};
    tables.cars = {{"Машина", "Заездов", "Среднее место", "Влияние", "Интервал"}};
    for (const CarEffect& car : performance.cars) {
        // Two cases of nothing known: a car without drives has no average either, while a driven
        // car in an unfitted analysis still shows its average and lacks only the effect.
        if (car.drives == 0 || !performance.fitted) {
            tables.cars.push_back({std::to_string(car.car), std::to_string(car.drives),
                                   car.drives == 0 ? "—" : decimalText(car.averagePlace, 1, ','), "—", ""});
            continue;
        }
        tables.cars.push_back({std::to_string(car.car), std::to_string(car.drives),
                               decimalText(car.averagePlace, 1, ','), decimalText(car.effect, 1, ',', true),
                               "от " + decimalText(car.low, 1, ',', true) + " до "
                                   + decimalText(car.high, 1, ',', true)});
    }
    tables.verdict = "Вывод: " + carVerdictText(performance) + ".";
    if (performance.adjusted.empty())
        return tables;
    tables.adjustedCaption = "С поправкой на машины (для сведения, итоги встречи не меняются):";
    tables.adjusted = {{"Место", "№", "Имя", "Заездов", "Среднее место", "С поправкой"}};
    for (const AdjustedStanding& row : performance.adjusted) {
        // A participant of 0 wraps to a huge index, fails the size check below and gets an empty
        // name.
        const auto i = static_cast<std::size_t>(row.participant - 1);
        tables.adjusted.push_back({std::to_string(row.place), std::to_string(row.participant),
                                   i < names.size() ? names[i] : std::string(), std::to_string(row.drives),
                                   decimalText(row.averagePlace, 2, ','), decimalText(row.adjustedPlace, 2, ',')});
    }
    return tables;
}

std::vector<std::string> carPerformanceText(const CarPerformance& performance, const std::vector<std::string>& names)
{
    const CarPerformanceTables tables = carPerformanceTables(performance, names);
    std::vector<std::string> lines = tables.heading;
    lines.emplace_back();
    for (const std::string& line : aligned(tables.cars))
        lines.push_back(line);
    lines.emplace_back();
    lines.push_back(tables.verdict);
    // The column names are added only when there are adjusted places, so an empty table also means
    // that there is no caption to print.
    if (tables.adjusted.empty())
        return lines;
    lines.emplace_back();
    lines.push_back(tables.adjustedCaption);
    for (const std::string& line : aligned(tables.adjusted))
        lines.push_back(line);
    return lines;
}

std::vector<std::vector<std::string>> carPerformanceCsvRows(const CarPerformance& performance, char decimalSeparator)
{
    std::vector<std::vector<std::string>> rows = {{"car", "drives", "average_place", "effect", "low", "high", "verdict"}};
    for (const CarEffect& car : performance.cars) {
        // Unknown numbers stay empty here, not a dash as on the screen, and the row still has the
        // seven cells of the header.
        if (car.drives == 0 || !performance.fitted) {
            rows.push_back({std::to_string(car.car), std::to_string(car.drives),
                            car.drives == 0 ? "" : decimalText(car.averagePlace, 2, decimalSeparator), "", "", "", ""});
            continue;
        }
        rows.push_back({std::to_string(car.car), std::to_string(car.drives),
                        decimalText(car.averagePlace, 2, decimalSeparator), decimalText(car.effect, 2, decimalSeparator),
                        decimalText(car.low, 2, decimalSeparator), decimalText(car.high, 2, decimalSeparator),
                        verdictWord(car.verdict)});
    }
    return rows;
}

} // namespace tarvelon
