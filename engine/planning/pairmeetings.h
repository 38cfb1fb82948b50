#pragma once

#include "engine/planning/grid.h"

#include <cstdint>
#include <vector>

namespace tarvelon {

// How often each pair of participants shares a heat: the report's repeats
// and misses as one table, for the matrix picture.
struct PairMeetings {
    int peoples = 0;
    // counts[(p1 - 1) * peoples + (p2 - 1)], the same both ways; 0 on the diagonal.
    std::vector<int> counts;
    int repeats = 0; // every meeting of a pair after its first, as the report counts them
    int misses = 0;  // pairs that never meet
    int most = 0;    // the largest count

    int at(int p1, int p2) const { return counts[static_cast<std::size_t>((p1 - 1) * peoples + (p2 - 1))]; }
};

PairMeetings pairMeetings(const GridParams& params, const HeatTable& grid);

} // namespace tarvelon
