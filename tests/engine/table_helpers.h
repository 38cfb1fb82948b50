#pragma once

#include "engine/planning/grid.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tarvelon::testing {

// N, M and K of a case in a table of cases, named "N/M/K" in failure messages.
struct Shape {
    std::int32_t peoples, cars, heats;
};

inline std::string nameOf(const Shape& s)
{
    return std::to_string(s.peoples) + "/" + std::to_string(s.cars) + "/" + std::to_string(s.heats);
}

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

// Whether rows 1..heats, columns 1..cars of the two tables agree.
inline bool sameRectangle(const HeatTable& a, const HeatTable& b, int heats, int cars)
{
    for (int h = 1; h <= heats; ++h)
        for (int c = 1; c <= cars; ++c)
            if (a.at(h, c) != b.at(h, c))
                return false;
    return true;
}

// The seating rules a complete fill must keep; an empty string when it does.
// Seats stay empty only when K * M exceeds N * R.
inline std::string seatingFault(const GridParams& params, const HeatTable& grid)
{
    const bool seatsLeftOver = params.heats * params.cars != params.peoples * params.seatsEach;
    std::vector<int> seats(static_cast<std::size_t>(params.peoples) + 1, 0);
    for (int h = 1; h <= params.heats; ++h) {
        std::vector<bool> seen(seats.size(), false);
        for (int c = 1; c <= params.cars; ++c) {
            const std::int32_t p = grid.at(h, c);
            if (p == 0 && seatsLeftOver)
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
