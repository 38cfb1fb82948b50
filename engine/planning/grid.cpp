/*
 * Turns the number of participants, cars and heats into the full parameter set of a grid and
 * decides which sets can be run. makeParams derives seats and car cap without judging its input;
 * checkParams and checkHeatCount then return the first refusal that applies, or nothing. One
 * divisibility test serves both checks and the list of offered heat counts, so they agree on what
 * an even share is. The table helpers work on the rows and columns given by the caller.
 */
#include "engine/planning/grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvelon {

std::int32_t deriveSeatsEach(std::int32_t peoples, std::int32_t cars, std::int32_t heats)
{
    if (peoples == 0)
        return 0;
    const std::int64_t seats = std::int64_t{heats} * cars / peoples;
    // The quotient can leave 32 bits, as parameters arrive here unchecked; it is then pinned to
    // the nearest limit.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(seats, INT32_MIN, INT32_MAX));
}

std::int32_t deriveCarCap(std::int32_t peoples, std::int32_t heats)
{
    if (peoples == 0)
        return 0;
    // Rounds up for positive counts: 15 heats among 14 participants give 28 / 14 = 2.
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

namespace {

const char* const UnevenSeats = "Участники не могут проехать поровну: K × M должно делиться на N!";

std::int64_t lastOfferedHeatCount(std::int32_t peoples)
{
    return std::min<std::int64_t>(2 * std::int64_t{peoples}, MaxHeats);
}

bool everyoneDrivesEqually(std::int64_t heats, std::int32_t cars, std::int32_t peoples)
{
    // Divides by peoples, so callers must rule out 0 first.
    return heats * cars % peoples == 0;
}

} // namespace

std::optional<Failure> checkParams(const GridParams& p)
{
    if (p.peoples < 1)
        return refusal("Число участников должно быть не меньше 1!");
    if (p.peoples > MaxPeoples)
        return refusal("Число участников не может быть больше " + std::to_string(MaxPeoples) + "!");
    if (p.cars < 0)
        return refusal("Число машин не может быть отрицательным!");
    if (p.cars > p.peoples)
        return refusal(MoreCarsThanPeoples);
    if (p.cars > MaxCars)
        return refusal("Число машин не может быть больше " + std::to_string(MaxCars) + "!");
    if (p.heats < 0)
        return refusal("Число заездов не может быть отрицательным!");
    if (p.heats > MaxHeats)
        return refusal("Число заездов не может быть больше " + std::to_string(MaxHeats) + "!");
    // NaN compares false with everything, so the limit alone would let it through.
    if (std::isnan(p.tries) || p.tries > MaxTries)
        return refusal("Перебор не может быть больше 9007199254740992!");
    // Otherwise R and C do not fit together: someone drives a car more often than C allows.
    if (!everyoneDrivesEqually(p.heats, p.cars, p.peoples))
        return refusal(UnevenSeats);
    return std::nullopt;
}

std::vector<std::int32_t> heatCountsFor(std::int32_t peoples, std::int32_t cars)
{
    std::vector<std::int32_t> counts;
    const std::int64_t last = lastOfferedHeatCount(peoples);
    // With 6 participants and 4 cars this keeps 3, 6, 9 and 12. Below one participant the loop
    // never runs, so nothing is divided by 0.
    for (std::int64_t heats = 1; heats <= last; ++heats) {
        if (everyoneDrivesEqually(heats, cars, peoples))
            counts.push_back(static_cast<std::int32_t>(heats));
    }
    return counts;
}

std::optional<Failure> checkHeatCount(const GridParams& p)
{
    // Zero heats pass checkParams, since 0 divides evenly, and are refused only here.
    if (p.heats < 1)
        return refusal("Число заездов должно быть не меньше 1!");
    if (p.heats > MaxHeats)
        return refusal("Число заездов не может быть больше " + std::to_string(MaxHeats) + "!");
    if (!everyoneDrivesEqually(p.heats, p.cars, p.peoples))
        return refusal(UnevenSeats);
    return std::nullopt;
}

void HeatTable::clear(int heats, int cars)
{
    // No bounds are checked: heats and cars must lie within the table, as usedHeats and usedCars
    // ensure.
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
