#pragma once

#include "engine/planning/grid.h"

#include <cstdint>
#include <vector>

namespace tarvelon {

// One drive of a participant: the heat, and the car in it.
struct Drive {
    int heat = 0;
    int car = 0;
};

// What a participant's card lists: their drives in heat order.
struct DriverCard {
    std::int32_t participant = 0;
    std::vector<Drive> drives;
};

// The cards of participants 1..N, in number order; every seat of the grid
// shows up on exactly one card (empty seats on none).
std::vector<DriverCard> driverCards(const GridParams& params, const HeatTable& grid);

} // namespace tarvelon
