#pragma once

#include "engine/planning/grid.h"
#include "engine/planning/random.h"
#include "engine/replan/plan_search.h"

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace tarvelon::replan {

// The seat plan of the new heats with their cars: heat by heat, an
// assignment that gives each member one of their least used cars, counting
// the cars each participant drove in rows 1..fixedHeats of `grid`. The
// search then removes what is left past the caps. After a stop the heats
// left keep their members' order.
SeatPlan seatInCars(int peoples, int cars, int fixedHeats, const Heats& newHeats, const HeatTable& grid,
                    const std::atomic<bool>* stop = nullptr);

// A seat plan of new heats of these sizes (full ones first) whose cars keep
// every cap, when one is found: who drives which car how often is a flow
// (participants to cars, each edge up to the room the raced heats leave),
// and the heats are the colours of a proper edge colouring of that
// bipartite multigraph (König: as many colours as the largest degree), so
// every full heat holds every car once. Short heats are seated first, each
// by a matching that keeps the rest colourable; none when that fails or
// the flow falls short (then no fair plan has these drives).
std::optional<SeatPlan> fairSeating(int peoples, int cars, int fixedHeats, const std::vector<int>& newDrives,
                                    const std::vector<int>& heatSizes, const HeatTable& grid, Random& random);

// Moves drives past a car's cap (plan.use over plan.cap) onto cars with
// room by exchanging cars within heats, never changing who sits in which
// heat. Each step is an alternating chain over two cars a and b: p leaves a
// for b in one heat, whoever held b there takes a and gives up an a in
// another heat, and so on until a heat with b free or a participant with
// room on a; a breadth-first search finds such a chain whenever the two
// cars' flow has one. Returns the excess left; ends early once `giveUp`
// says so.
long long balanceCars(SeatPlan& plan, const std::function<bool()>& giveUp = {});

// The seat plan of rows fixedHeats + 1..heats of `grid` as they stand.
SeatPlan seatsOfRows(int peoples, int cars, int fixedHeats, int heats, const HeatTable& grid);

// Writes the plan into rows fixedHeats + 1.. of `grid`.
void writeSeats(const SeatPlan& plan, int fixedHeats, HeatTable& grid);

// Drives past each participant's fair share of a car, ceil(drives / M),
// over rows 1..heats.
long long carShareExcess(int peoples, int cars, int heats, const HeatTable& grid);

} // namespace tarvelon::replan
