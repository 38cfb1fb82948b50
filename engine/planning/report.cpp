/*
 * Turns a grid into text lines: the seats heat by heat, the pair findings, then the points table.
 * The pair scan writes each repeat as it finds it but holds back the pairs that never meet, so
 * these follow the total of repeats.
 */
#include "engine/planning/report.h"


#include <cmath>

namespace tarvelon {

namespace {

void padTo(std::string& text, std::size_t width)
{
    // Text already at the width or past it stays whole and gets no space after it.
    if (text.size() < width)
        text.append(width - text.size(), ' ');
}

std::string heatLine(const HeatTable& grid, int heat, int cars)
{
    std::string line = std::to_string(heat) + ". ";
    padTo(line, 5);
    for (int c = 1; c <= cars; ++c) {
        std::string number = std::to_string(grid.at(heat, c));
        padTo(number, 4);
        line += number;
    }
    return line;
}

std::string pairText(std::int32_t p1, std::int32_t p2)
{
    return std::to_string(p1) + "+" + std::to_string(p2) + " номера";
}

} // namespace

std::int32_t pointsForPlace(std::int32_t place, std::int32_t peoples)
{
    if (peoples <= 1)
        return 100;
    // Rounding comes before the one is added: place 3 of 5 gives 2 * 99 / 4 = 49.5, which
    // nearbyint takes to 50 in the default rounding mode, so 51 points.
    const double spread = static_cast<double>(peoples - place) * 99.0 / static_cast<double>(peoples - 1);
    return static_cast<std::int32_t>(std::nearbyint(spread)) + 1;
}

std::vector<std::string> buildReport(const GridParams& params, const HeatTable& grid)
{
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    const std::int32_t peoples = params.peoples;

    std::vector<std::string> lines;
    lines.emplace_back();
    lines.emplace_back("Стартовые позиции по заездам:");
    for (int h = 1; h <= heats; ++h)
        lines.push_back(heatLine(grid, h, cars));

    // Which participants drive in each heat, looked up once rather than per pair.
    std::vector<std::vector<bool>> inHeat(static_cast<std::size_t>(heats) + 1);
    for (int h = 1; h <= heats; ++h) {
        // Slot 0 stays unused so that participants index by number; the clamp keeps a negative
        // count from becoming a huge size.
        inHeat[h].assign(static_cast<std::size_t>(std::max(peoples, 0)) + 1, false);
        for (int c = 1; c <= cars; ++c) {
            const std::int32_t p = grid.at(h, c);
            // Skips empty seats and numbers outside the table, which would index past the row.
            if (p >= 1 && p <= peoples)
                inHeat[h][p] = true;
        }
    }

    std::vector<std::pair<std::int32_t, std::int32_t>> misses;
    std::size_t repeats = 0;
    for (std::int32_t p1 = 1; p1 < peoples; ++p1) {
        for (std::int32_t p2 = p1 + 1; p2 <= peoples; ++p2) {
            int first = 0;
            for (int h = 1; h <= heats; ++h) {
                if (!inHeat[h][p1] || !inHeat[h][p2])
                    continue;
                if (first == 0) {
                    first = h;
                } else {
                    lines.push_back("Повтор - " + std::to_string(h) + "+" + std::to_string(first) + " заезды "
                                    + pairText(p1, p2));
                    ++repeats;
                }
            }
            if (first == 0)
                misses.emplace_back(p1, p2);
        }
    }
    lines.push_back("Повторов - " + std::to_string(repeats) + ".");
    for (const auto& [p1, p2] : misses)
        lines.push_back("Пропуск - " + pairText(p1, p2));
    lines.push_back("Пропусков - " + std::to_string(misses.size()) + ".");

    lines.emplace_back();
    lines.emplace_back("Очки за гонку:");
    for (std::int32_t place = 1; place <= peoples; ++place)
        lines.push_back(std::to_string(place) + ". " + std::to_string(pointsForPlace(place, peoples)));
    return lines;
}

} // namespace tarvelon
