#include "engine/search/rotation_grid.h"

#include "engine/improve/car_assignment.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tarvelon {

bool buildShuffledGrid(const GridParams& params, HeatTable& grid, Random& random)
{
    // checkParams also refuses fewer than one participant and seats that do not share out evenly.
    if (checkParams(params) || params.heats < 1)
        return false;
    const int peoples = params.peoples;
    const int cars = params.cars;
    const auto shuffle = [&random](std::vector<int>& list, std::size_t from) {
        for (std::size_t i = list.size(); i > from + 1; --i) {
            const std::size_t j = from + random.below(static_cast<std::uint32_t>(i - from));
            std::swap(list[i - 1], list[j]);
        }
    };
    std::vector<int> order(static_cast<std::size_t>(peoples));
    std::vector<bool> inHeat(static_cast<std::size_t>(peoples), false);
    std::vector<std::vector<int>> heats(static_cast<std::size_t>(params.heats));
    std::size_t heat = 0;
    for (std::int32_t round = 0; round < params.seatsEach; ++round) {
        // The heat being filled keeps what the last order put in it; the next order starts with others.
        std::vector<int>& open = heats[heat];
        for (int p = 0; p < peoples; ++p)
            order[static_cast<std::size_t>(p)] = p;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (!inHeat[static_cast<std::size_t>(order[i])])
                std::swap(order[i], order[kept++]);
        }
        // The first M - |open| places are drawn from those not in the open heat, the rest from everybody left.
        const std::size_t head = static_cast<std::size_t>(cars) - open.size();
        std::vector<int> fresh(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept));
        shuffle(fresh, 0);
        std::vector<int> next(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(head));
        next.insert(next.end(), fresh.begin() + static_cast<std::ptrdiff_t>(head), fresh.end());
        next.insert(next.end(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end());
        shuffle(next, head);
        for (const int p : next) {
            heats[heat].push_back(p);
            inHeat[static_cast<std::size_t>(p)] = true;
            if (static_cast<int>(heats[heat].size()) == cars) {
                for (const int q : heats[heat])
                    inHeat[static_cast<std::size_t>(q)] = false;
                ++heat;
            }
        }
    }
    auto seated = std::make_unique<HeatTable>();
    if (heat != heats.size() || !assignCars(heats, peoples, cars, *seated))
        return false;
    grid.copyFrom(*seated, params.heats, cars);
    return true;
}

std::uint64_t neverCompletesAfter(const GridParams& params)
{
    const auto cells = static_cast<std::uint64_t>(usedHeats(params)) * static_cast<std::uint64_t>(usedCars(params));
    return std::max(NeverCompletesAfter, NeverCompletesAfterPerCell * cells);
}

} // namespace tarvelon
