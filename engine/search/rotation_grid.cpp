#include "engine/search/rotation_grid.h"

#include "engine/improve/car_assignment.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tarvelon {

bool buildRotationGrid(const GridParams& params, HeatTable& grid)
{
    // checkParams also refuses fewer than one participant and seats that do not share out evenly.
    if (checkParams(params) || params.heats < 1)
        return false;
    std::vector<std::vector<int>> heats(static_cast<std::size_t>(params.heats));
    std::int64_t next = 0;
    for (auto& heat : heats) {
        for (int c = 0; c < params.cars; ++c)
            heat.push_back(static_cast<int>(next++ % params.peoples));
    }
    auto seated = std::make_unique<HeatTable>();
    if (!assignCars(heats, params.peoples, params.cars, *seated))
        return false;
    grid.copyFrom(*seated, params.heats, params.cars);
    return true;
}

std::uint64_t neverCompletesAfter(const GridParams& params)
{
    const auto cells = static_cast<std::uint64_t>(usedHeats(params)) * static_cast<std::uint64_t>(usedCars(params));
    return std::max(NeverCompletesAfter, NeverCompletesAfterPerCell * cells);
}

} // namespace tarvelon
