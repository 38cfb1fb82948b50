#pragma once

#include "engine/planning/grid.h"

namespace tarvelon {

// The seating rules over rows 1..K, columns 1..M: every participant 1..N
// drives exactly R heats, never twice in one heat, and no car more than C
// times; a cell holds a participant number or 0 for an empty seat.
bool keepsSeatingRules(const GridParams& params, const HeatTable& grid);

} // namespace tarvelon
