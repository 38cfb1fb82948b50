/*
 * Scores a grid pair by pair, counting for each pair the heats that hold both: no shared heat adds
 * MissPenalty, three shared heats add 2.
 */
#include "engine/score.h"

namespace tarvelon {

bool drivesInHeat(const HeatTable& grid, int heat, int cars, std::int32_t participant)
{
    for (int c = 1; c <= cars; ++c) {
        if (grid.at(heat, c) == participant)
            return true;
    }
    return false;
}

std::int64_t scoreGrid(const GridParams& params, const HeatTable& grid, std::int64_t limit)
{
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    std::int64_t score = 0;
    for (std::int32_t p1 = 1; p1 < params.peoples; ++p1) {
        for (std::int32_t p2 = p1 + 1; p2 <= params.peoples; ++p2) {
            std::int64_t meetings = 0;
            for (int h = 1; h <= heats; ++h) {
                if (drivesInHeat(grid, h, cars, p1) && drivesInHeat(grid, h, cars, p2))
                    ++meetings;
            }
            score += meetings == 0 ? MissPenalty : meetings - 1;
            // No pair lowers the sum, so the full score would reach limit too; the partial sum
            // returned here shows only that.
            if (score >= limit)
                return score;
        }
    }
    return score;
}

} // namespace tarvelon
