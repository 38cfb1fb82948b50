/*
 * Turns the numbers of a draw into a parameter set, checks them, and clears or copies the used
 * part of a heat table. makeParams fills in the derived figures without judging its input, so
 * checkParams has to be asked separately. usedHeats and usedCars hold loop limits within MaxHeats
 * and MaxCars even for parameters that were never checked.
 */
#include "engine/grid.h"

#include <algorithm>
#include <cmath>

namespace tarvelon {

std::int32_t deriveSeatsEach(std::int32_t peoples, std::int32_t cars, std::int32_t heats)
{
    if (peoples == 0)
        return 0;
    // The division drops any remainder: 10 heats of 4 cars give 8 participants 5 seats each, and 7
    // participants also 5. Widening comes first so that the product cannot overflow.
    const std::int64_t seats = std::int64_t{heats} * cars / peoples;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(seats, INT32_MIN, INT32_MAX));
}

std::int32_t deriveCarCap(std::int32_t peoples, std::int32_t heats)
{
    if (peoples == 0)
        return 0;
    // Adding peoples - 1 rounds up: 10 heats among 8 participants give 17 / 8 = 2.
    const std::int64_t cap = (std::int64_t{heats} + peoples - 1) / peoples;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(cap, INT32_MIN, INT32_MAX));
}

GridParams makeParams(std::int32_t peoples, std::int32_t cars, std::int32_t heats, double tries)
{
    GridParams p;
    p.peoples = peoples;
    p.cars = cars;
    p.heats = heats;
    p.tries = tries;
    p.seatsEach = deriveSeatsEach(peoples, cars, heats);
    p.carCap = deriveCarCap(peoples, heats);
    return p;
}

std::optional<std::string> checkParams(const GridParams& p)
{
    if (p.peoples < 1)
        return "Число участников должно быть не меньше 1!";
    if (p.peoples > MaxPeoples)
        return "Число участников не может быть больше " + std::to_string(MaxPeoples) + "!";
    if (p.cars < 0)
        return "Число машин не может быть отрицательным!";
    if (p.cars > p.peoples)
        return "Число машин не может быть больше числа участников!";
    if (p.cars > MaxCars)
        return "Число машин не может быть больше " + std::to_string(MaxCars) + "!";
    if (p.heats < 0)
        return "Число заездов не может быть отрицательным!";
    if (p.heats > MaxHeats)
        return "Число заездов не может быть больше " + std::to_string(MaxHeats) + "!";
    // NaN fails every comparison, so the upper limit alone would let it through.
    if (std::isnan(p.tries) || p.tries > MaxTries)
        return "Перебор не может быть больше 9007199254740992!";
    return std::nullopt;
}

void HeatTable::clear(int heats, int cars)
{
    // Heats and cars count from 1, hence the + 1 past column 0.
    for (int h = 1; h <= heats; ++h)
        std::fill_n(row(h) + 1, cars, 0);
}

void HeatTable::copyFrom(const HeatTable& other, int heats, int cars)
{
    for (int h = 1; h <= heats; ++h)
        std::copy_n(other.row(h) + 1, cars, row(h) + 1);
}

int usedHeats(const GridParams& params)
{
    return std::clamp(params.heats, 0, MaxHeats);
}

int usedCars(const GridParams& params)
{
    return std::clamp(params.cars, 0, MaxCars);
}

} // namespace tarvelon
