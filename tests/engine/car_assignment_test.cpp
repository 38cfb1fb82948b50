/*
 * Checks that assignCars can give out cars for heats already decided, without moving anybody
 * between heats or putting a driver in one car more often than the cap allows. For a range of
 * sizes, a random fill supplies the heats, its cars are thrown away, and the newly filled grid is
 * compared with the shuffled lists and counted car by car.
 */
#include "engine/improve/car_assignment.h"
#include "engine/search/fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tarvelon {
namespace {

TEST(AssignCars, KeepsEveryCarWithinTheCapWhateverTheHeats)
{
    struct Case {
        std::int32_t peoples, cars, heats;
    };
    // One car cap and two or three; everybody in every heat; empty seats.
    const Case cases[] = {{16, 4, 16}, {16, 4, 32}, {6, 4, 12}, {5, 5, 10}, {6, 6, 18},
                          {8, 2, 20},  {24, 6, 24}, {7, 3, 5},  {10, 4, 7}, {40, 8, 40}};
    // One generator serves all cases and rounds, so a case added in the middle changes the draws
    // of those after it.
    Random random(17);
    for (const auto& c : cases) {
        const GridParams params = makeParams(c.peoples, c.cars, c.heats, 1);
        auto grid = std::make_unique<HeatTable>();
        for (int round = 0; round < 10; ++round) {
            ASSERT_TRUE(fillRandom(params, *grid, random));
            // Keep who sits in which heat, forget the cars and shuffle each heat,
            // so that the colouring starts from arbitrary orders.
            std::vector<std::vector<int>> heats(static_cast<std::size_t>(c.heats));
            for (int h = 1; h <= c.heats; ++h) {
                for (int car = 1; car <= c.cars; ++car) {
                    // The grid numbers participants from 1, with 0 for an empty car; assignCars
                    // takes them from 0.
                    if (grid->at(h, car) != 0)
                        heats[h - 1].push_back(grid->at(h, car) - 1);
                }
                for (std::size_t i = heats[h - 1].size(); i > 1; --i)
                    std::swap(heats[h - 1][i - 1], heats[h - 1][random.below(static_cast<std::uint32_t>(i))]);
            }
            // Cars left from the fill must not pass for assigned ones.
            grid->clear(c.heats, c.cars);
            ASSERT_TRUE(assignCars(heats, c.peoples, c.cars, *grid));

            SCOPED_TRACE(std::to_string(c.peoples) + "/" + std::to_string(c.cars) + "/" + std::to_string(c.heats));
            for (int h = 1; h <= c.heats; ++h) {
                std::vector<int> seated;
                for (int car = 1; car <= c.cars; ++car) {
                    if (grid->at(h, car) != 0)
                        seated.push_back(grid->at(h, car) - 1);
                }
                // Both sides are sorted because assignCars may seat a heat's participants in any
                // order.
                std::sort(seated.begin(), seated.end());
                std::sort(heats[h - 1].begin(), heats[h - 1].end());
                ASSERT_EQ(seated, heats[h - 1]) << "heat " << h << " keeps its participants";
            }
            std::vector<std::vector<int>> drives(static_cast<std::size_t>(c.peoples) + 1,
                                                 std::vector<int>(static_cast<std::size_t>(c.cars) + 1, 0));
            // Row 0 counts empty seats, which have no cap: a car may stand empty in up to all
            // heats.
            for (int h = 1; h <= c.heats; ++h)
                for (int car = 1; car <= c.cars; ++car)
                    ASSERT_LE(++drives[grid->at(h, car)][car], grid->at(h, car) == 0 ? c.heats : params.carCap);
        }
    }
}

} // namespace
} // namespace tarvelon
