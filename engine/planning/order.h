#pragma once

#include "engine/planning/grid.h"

#include <cstdint>
#include <optional>

namespace tarvelon {

// How well the heats are spaced for the people who drive them.
struct HeatOrderQuality {
    // Drives in heat h and h + 1 by the same participant, over the reordered
    // span and its seam.
    std::int64_t backToBack = 0;
    // Fewest heats between two drives of one participant (0 when back to
    // back); -1 when nobody drives twice.
    std::int32_t shortestRest = -1;
    // Pairs of drives of one participant at exactly the shortest rest.
    std::int64_t atShortestRest = 0;
    // Root mean square of (gap - ideal gap) over every participant's
    // consecutive drives, in heats; 0 for perfectly even drives.
    double spreadDeviation = 0.0;
};

// Reorders heats fixedHeats+1..K of `grid` without changing any heat's
// contents, cars included; heats 1..fixedHeats stay in place and count as
// already driven. In order of priority: fewest back-to-back drives, the
// longest shortest rest, then drives spread evenly. The result depends only
// on the grid (no clock, no fresh seed).
HeatOrderQuality orderHeats(const GridParams& params, HeatTable& grid, int fixedHeats = 0);

// The same measures for the order as it stands, over all K heats; with
// `afterHeat`, only drives in heats afterHeat + 1.. count (the heats still to
// race of a meeting raced that far, and the seam with its last raced heat).
HeatOrderQuality measureHeatOrder(const GridParams& params, const HeatTable& grid, int afterHeat = 0);

// The back-to-back drives of the order orderHeats would give the grid, which stays as it is.
std::int64_t backToBackWhenOrdered(const GridParams& params, const HeatTable& grid);

// False when no grid with these heats' sizes and drives per participant can
// be run without somebody driving two heats in a row: a participant drives
// more than every second heat, or every two heats have more seats together
// than there are participants. True does not promise such an order. With
// `fixedHeats`, about heats fixedHeats + 1.. only, after the raced ones: a
// driver of the last raced heat cannot drive the first that follows.
bool restCanBeKept(const GridParams& params, const HeatTable& grid, int fixedHeats = 0);

// Orders heats fixedHeats+1.. of `grid` up to the last full one, then the
// short heats after it among themselves; when the two parts meet worse than
// before, the grid stays as it was. The measures are from the last raced heat on.
HeatOrderQuality orderAfterRacedHeats(const GridParams& params, HeatTable& grid, int fixedHeats);

} // namespace tarvelon
