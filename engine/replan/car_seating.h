#pragma once

#include "engine/grid.h"
#include "engine/replan/plan_search.h"

namespace tarvelon::replan {

// The seat plan of the new heats with their cars: heat by heat, an
// assignment that gives each member one of their least used cars, counting
// the cars each participant drove in rows 1..fixedHeats of `grid`. The
// search then removes what is left past the caps.
SeatPlan seatInCars(int peoples, int cars, int fixedHeats, const Heats& newHeats, const HeatTable& grid);

// The seat plan of rows fixedHeats + 1..heats of `grid` as they stand.
SeatPlan seatsOfRows(int peoples, int cars, int fixedHeats, int heats, const HeatTable& grid);

// Writes the plan into rows fixedHeats + 1.. of `grid`.
void writeSeats(const SeatPlan& plan, int fixedHeats, HeatTable& grid);

// Drives past each participant's fair share of a car, ceil(drives / M),
// over rows 1..heats.
long long carShareExcess(int peoples, int cars, int heats, const HeatTable& grid);

} // namespace tarvelon::replan
