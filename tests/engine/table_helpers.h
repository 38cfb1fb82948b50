#pragma once

#include "grid.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tarvelon::testing {

// A table whose rows 1.. are the given heats, cars from 1 in each row.
inline HeatTable tableOf(std::initializer_list<std::vector<std::int32_t>> heats)
{
    HeatTable table;
    int h = 1;
    for (const auto& row : heats) {
        int c = 1;
        for (std::int32_t p : row)
            table.at(h, c++) = p;
        ++h;
    }
    return table;
}

// The seating rules a complete fill must keep; an empty string when it does.
inline std::string seatingFault(const GridParams& params, const HeatTable& grid)
{
    std::vector<int> seats(static_cast<std::size_t>(params.peoples) + 1, 0);
    // Seats are left empty only where the grid has more cells than the participants' seats.
    const bool emptySeatsLeft = std::int64_t{params.heats} * params.cars > std::int64_t{params.peoples} * params.seatsEach;
    for (int h = 1; h <= params.heats; ++h) {
        std::vector<bool> seen(seats.size(), false);
        for (int c = 1; c <= params.cars; ++c) {
            const std::int32_t p = grid.at(h, c);
            if (p == 0 && emptySeatsLeft)
                continue;
            if (p < 1 || p > params.peoples)
                return "bad cell at heat " + std::to_string(h) + " car " + std::to_string(c);
            if (seen[p])
                return "participant " + std::to_string(p) + " twice in heat " + std::to_string(h);
            seen[p] = true;
            ++seats[p];
        }
    }
    for (int c = 1; c <= params.cars; ++c) {
        std::vector<int> drives(seats.size(), 0);
        for (int h = 1; h <= params.heats; ++h) {
            if (grid.at(h, c) != 0 && ++drives[grid.at(h, c)] > params.carCap)
                return "participant " + std::to_string(grid.at(h, c)) + " over the cap in car " + std::to_string(c);
        }
    }
    for (std::int32_t p = 1; p <= params.peoples; ++p) {
        if (seats[p] != params.seatsEach)
            return "participant " + std::to_string(p) + " has " + std::to_string(seats[p]) + " seats";
    }
    return {};
}

} // namespace tarvelon::testing
