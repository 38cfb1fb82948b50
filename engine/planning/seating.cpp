/*
 * Checks a grid in two passes, by heat for valid numbers, doubles and drives per participant, then
 * by car for the cap, and returns at the first breach.
 */
#include "engine/planning/seating.h"

#include <algorithm>
#include <vector>

namespace tarvelon {

bool keepsSeatingRules(const GridParams& params, const HeatTable& grid)
{
    if (params.peoples < 0 || params.peoples > MaxPeoples)
        return false;
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    const auto slots = static_cast<std::size_t>(params.peoples) + 1;
    std::vector<std::int32_t> seats(slots, 0);
    std::vector<int> lastHeat(slots, 0);
    for (int h = 1; h <= heats; ++h) {
        for (int c = 1; c <= cars; ++c) {
            const std::int32_t p = grid.at(h, c);
            if (p == 0)
                continue;
            // lastHeat starts at 0 and heats at 1, so a match means a second seat in this same
            // heat. The range tests stand first because p is the index into lastHeat.
            if (p < 0 || p > params.peoples || lastHeat[p] == h)
                return false;
            lastHeat[p] = h;
            ++seats[p];
        }
    }
    for (std::int32_t p = 1; p <= params.peoples; ++p) {
        if (seats[p] != params.seatsEach)
            return false;
    }
    std::vector<std::int32_t> drives(slots, 0);
    for (int c = 1; c <= cars; ++c) {
        std::fill(drives.begin(), drives.end(), 0);
        for (int h = 1; h <= heats; ++h) {
            const std::int32_t p = grid.at(h, c);
            if (p != 0 && ++drives[p] > params.carCap)
                return false;
        }
    }
    return true;
}

} // namespace tarvelon
