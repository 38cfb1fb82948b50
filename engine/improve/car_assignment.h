#pragma once

#include "engine/planning/grid.h"

#include <vector>

namespace tarvelon {

// Seats the members of each heat in cars so that nobody drives one car more
// than ceil(R / M) <= C times, and writes rows 1..K, columns 1..M of `grid`
// (0 for a seat left empty). `heats[h]` lists heat h + 1's participants,
// counted from 0, at most M of them and each participant in R heats.
//
// This is an edge colouring of the bipartite graph of participants and heats
// with M colours: splitting every participant into blocks of at most M heats
// leaves no vertex of degree above M, and such a graph can always be coloured
// properly (Konig), so each block uses each car at most once. False, with
// the grid untouched, if the colouring ever found no room.
bool assignCars(const std::vector<std::vector<int>>& heats, int peoples, int cars, HeatTable& grid);

} // namespace tarvelon
