/*
 * Turns a grid into one card per participant by walking its heats and cars in order and appending
 * each occupied seat to that participant's drives.
 */
#include "engine/day/chartdata.h"

#include <algorithm>

namespace tarvelon {

std::vector<DriverCard> driverCards(const GridParams& params, const HeatTable& grid)
{
    const int peoples = std::clamp(params.peoples, 0, MaxPeoples);
    std::vector<DriverCard> cards(static_cast<std::size_t>(peoples));
    for (int p = 1; p <= peoples; ++p)
        cards[p - 1].participant = p;
    for (int h = 1; h <= usedHeats(params); ++h) {
        for (int c = 1; c <= usedCars(params); ++c) {
            const std::int32_t p = grid.at(h, c);
            // Numbers outside 1..peoples are skipped; they would index past the cards.
            if (p >= 1 && p <= peoples)
                cards[p - 1].drives.push_back({h, c});
        }
    }
    return cards;
}

} // namespace tarvelon
