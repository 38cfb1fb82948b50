#pragma once

#include "engine/planning/grid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvelon {

// The report lines (UTF-8, no line ends): the grid heat by heat, every
// repeated meeting, every pair that never meets, their totals and the
// points table per finishing place.
std::vector<std::string> buildReport(const GridParams& params, const HeatTable& grid);

// Points for finishing place `place` of `peoples`: 100 for the first, 1 for
// the last, evenly spread between, rounded half to even. A lone participant gets 100.
std::int32_t pointsForPlace(std::int32_t place, std::int32_t peoples);

} // namespace tarvelon
