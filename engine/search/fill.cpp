/*
 * Fills a grid participant by participant, drawing cells at random until each seat lands in an
 * acceptable one. A seat that runs out of draws abandons the whole table, and the outer loop
 * starts again with the generator where it stands, not reseeded, until a grid is complete or stop
 * is raised.
 */
#include "engine/search/fill.h"

#include "engine/progress.h"

namespace tarvelon {

bool fillRandom(const GridParams& params, HeatTable& grid, Random& random,
                const std::atomic<bool>* stop, std::uint64_t* freshStarts)
{
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    const std::int32_t peoples = params.peoples;
    const std::int32_t seats = params.seatsEach;
    const std::int32_t carCap = params.carCap;
    const std::int64_t attemptLimit = std::int64_t{10} * heats * cars;
    if (seats > 0 && attemptLimit == 0)
        return false; // unchecked parameters: seats to give but no cell to draw

    // A give-up loops back here; starting over never nests.
    for (;;) {
        if (stopRequested(stop))
            return false;
        // Seats left from an abandoned attempt would otherwise block cells and count towards
        // carCap.
        grid.clear(heats, cars);
        bool gaveUp = false;
        for (std::int32_t p = 1; p <= peoples && !gaveUp; ++p) {
            if (seats > 0 && stopRequested(stop))
                return false;
            for (std::int32_t seat = 0; seat < seats; ++seat) {
                std::int64_t attempts = 0;
                for (;;) {
                    const int h = 1 + static_cast<int>(random.below(static_cast<std::uint32_t>(heats)));
                    const int c = 1 + static_cast<int>(random.below(static_cast<std::uint32_t>(cars)));
                    bool inHeat = false;
                    for (int col = 1; col <= cars; ++col)
                        inHeat = inHeat || grid.at(h, col) == p;
                    std::int32_t drivesCar = 0;
                    for (int row = 1; row <= heats; ++row)
                        drivesCar += grid.at(row, c) == p ? 1 : 0;
                    // The limit is tested before the cell, so the last draw is never used: 2 heats
                    // and 3 cars give a limit of 60, and only the first 59 draws can seat someone.
                    if (++attempts >= attemptLimit) {
                        gaveUp = true;
                        break;
                    }
                    if (grid.at(h, c) == 0 && !inHeat && drivesCar < carCap) {
                        grid.at(h, c) = p;
                        break;
                    }
                }
                if (gaveUp)
                    break;
            }
        }
        if (!gaveUp)
            return true;
        if (freshStarts)
            ++*freshStarts;
    }
}

} // namespace tarvelon
