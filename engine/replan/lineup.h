#pragma once

#include "engine/planning/grid.h"
#include "engine/planning/replan.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvelon::replan {

// Who is present after a change and how many drives each still needs.
// Indexed by participant number; entry 0 is unused.
struct Lineup {
    int peoples = 0;       // N + newcomers
    int cars = 0;
    int heatsRun = 0;
    int seatsEach = 0;     // R: the most drives anyone has in the meeting as planned
    std::vector<int> done; // drives in heats 1..h
    std::vector<int> need; // drives still to reach R; 0 for those who left
    std::vector<bool> late;
    std::vector<int> carUse; // (peoples + 1) x (cars + 1): drives in each car in heats 1..h
    std::vector<int> leastCarUse; // the fewest drives in any one car in heats 1..h
};

Lineup makeLineup(const GridParams& params, const HeatTable& grid, const LineupChange& change);

// Drives in the new heats per participant, and how full each new heat is.
struct Allocation {
    std::vector<int> drives;    // by participant number
    std::vector<int> heatSizes; // new heats in order; empty until laidOut
    int seats = 0;
    bool everyoneReaches = false;
    int lateFewest = 0;         // total drives of newcomers over the meeting
    int lateMost = 0;
    // Each car is wanted in no more heats than there are: the drives that
    // fair shares force into one car fit the new heats.
    bool fairCars = false;
};

// The fewest participants a new heat holds: two, so that they race each
// other, but one where a single car races alone.
inline int leastHeatSize(int cars)
{
    return cars >= 2 ? 2 : 1;
}

// The drives for `newHeats` heats: each participant at most once a heat and
// never past R; when the seats run short, those who were there from the
// start come first, and within each group the one with fewest drives so far.
// None when the heats cannot all hold leastHeatSize participants.
std::optional<Allocation> allocate(const Lineup& lineup, int newHeats);

// Fills in heatSizes: full heats first, the empty seats in the last heats,
// each heat at least leastHeatSize, and a size vector that a seating by these drives fits.
void layOutHeats(const Lineup& lineup, Allocation& allocation, int newHeats);

ReplanChoices choicesFor(const Lineup& lineup);

// Whether participants with these drives fit heats of these sizes, each at
// most once a heat (Gale and Ryser).
bool seatsFit(const std::vector<int>& drives, std::vector<int> heatSizes);

} // namespace tarvelon::replan
