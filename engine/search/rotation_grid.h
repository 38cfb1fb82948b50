#pragma once

#include "engine/planning/grid.h"
#include "engine/planning/random.h"

namespace tarvelon {

// A grid for sets whose random fill practically never completes, drawn at
// random: the participants in R random orders one after the other, cut into
// heats of M. A heat that spans two orders takes the start of the next one
// from those the end of the last one left out, so that it never holds anybody
// twice and everybody drives R heats; the cars are then given so that nobody
// drives one more than C times. Its heats mix like those of a random fill,
// where taking the participants in plain rotation seats the same groups
// together over and over. False, with the rectangle untouched, unless K M
// divides by N and the parameters pass checkParams.
bool buildShuffledGrid(const GridParams& params, HeatTable& grid, Random& random);

// Fresh starts of the first fill of a run after which the set counts as one
// whose random fill practically never completes. Sets that complete in
// practice need far fewer, but large tight sets need many: about 1500 at
// 8/8/16, 8 000 at 1000/40/500 and 30 000 at 200/40/400 on average, so the
// limit grows with the cells, to leave such a set one chance in tens of
// thousands of losing its random tries.
inline constexpr std::uint64_t NeverCompletesAfter = 50000;
inline constexpr std::uint64_t NeverCompletesAfterPerCell = 20;
std::uint64_t neverCompletesAfter(const GridParams& params);

// Seats placed in the grids the run's first fill gave up, after which the set
// counts as one whose random fill practically never completes either: about a
// second of fill on a current processor. Large tight sets give up late in
// every attempt, so that counting fresh starts alone took minutes there
// (100/40/100 gives up after some 4000 seats each time); a set whose single
// grid costs more than this gets the built grid instead of its random tries.
// Counted in work, not time, so that the verdict depends on the seed alone.
inline constexpr std::uint64_t NeverCompletesAfterSeats = 15'000'000;

} // namespace tarvelon
