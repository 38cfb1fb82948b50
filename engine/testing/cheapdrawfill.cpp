/*
 * Fills a grid by drawing random cells for each participant in turn until one is acceptable. Two
 * small tables, the last participant seated in each heat and the current one's drives per car,
 * replace any scan of the grid. A seat that runs out of draws abandons the whole grid, and filling
 * starts again from an empty one.
 */
#include "engine/testing/cheapdrawfill.h"

#include "engine/progress.h"

#include <algorithm>

namespace tarvelon {

CheapDrawFill::CheapDrawFill(const GridParams& params)
    : params_(params)
{
}

bool CheapDrawFill::fill(HeatTable& grid, Random& random, const std::atomic<bool>* stop,
                         std::uint64_t* freshStarts)
{
    const int heats = params_.heats;
    const int cars = params_.cars;
    const std::int32_t seats = params_.seatsEach;
    const std::int64_t attemptLimit = std::int64_t{10} * heats * cars;
    const auto heatRange = static_cast<std::uint32_t>(heats);
    const auto carRange = static_cast<std::uint32_t>(cars);
    if (seats > 0 && attemptLimit == 0)
        return false; // seats to give but no cell to draw

    for (;;) {
        if (stopRequested(stop))
            return false;
        grid.clear(heats, cars);
        // Numbering restarts at 1 with each grid, so entries left from an abandoned one could pass
        // for the participant now being seated.
        std::fill_n(lastInHeat_.begin(), heats + 1, 0);
        bool gaveUp = false;
        for (std::int32_t p = 1; p <= params_.peoples && !gaveUp; ++p) {
            if (seats > 0 && stopRequested(stop))
                return false;
            std::fill_n(drives_.begin(), cars + 1, 0);
            for (std::int32_t seat = 0; seat < seats && !gaveUp; ++seat) {
                for (std::int64_t attempts = 1;; ++attempts) {
                    const int h = 1 + static_cast<int>(random.below(heatRange));
                    const int c = 1 + static_cast<int>(random.below(carRange));
                    // Tested after drawing, so the last draw is spent but not used: 8 heats of 6
                    // cars allow 479 usable draws, and the 480th gives up.
                    if (attempts >= attemptLimit) {
                        gaveUp = true;
                        break;
                    }
                    std::int32_t& cell = grid.at(h, c);
                    if (cell == 0 && lastInHeat_[h] != p && drives_[c] < params_.carCap) {
                        cell = p;
                        lastInHeat_[h] = p;
                        ++drives_[c];
                        break;
                    }
                }
            }
        }
        if (!gaveUp)
            return true;
        if (freshStarts)
            ++*freshStarts;
    }
}

} // namespace tarvelon
