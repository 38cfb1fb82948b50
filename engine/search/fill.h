#pragma once

#include "engine/planning/grid.h"
#include "engine/planning/random.h"

#include <atomic>
#include <cstdint>

namespace tarvelon {

// Draw-by-draw random fill under the seating rules: each participant in turn
// gets R seats, a seat by drawing a heat and then a car until the cell is
// acceptable; 10 * K * M draws for one seat give the grid up and start over.
// This is the reference every faster fill is measured and tested against.
//
// Returns false when `stop` was raised before the grid was complete; the
// table then holds a partial grid. `freshStarts`, when given, counts the
// grids given up.
bool fillRandom(const GridParams& params, HeatTable& grid, Random& random,
                const std::atomic<bool>* stop = nullptr, std::uint64_t* freshStarts = nullptr);

} // namespace tarvelon
