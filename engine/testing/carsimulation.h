#pragma once

#include "engine/day/standings.h"

#include <cstdint>

namespace tarvelon {

// Meetings whose results are drawn as a ranking model would draw them: each
// entry's performance is its driver's strength (normal, spread
// `driverSpread`), less `slowTerm` for car 1, plus standard Gumbel noise; the
// highest performance wins. The heats are those the planner makes for the
// counts.
class CarSimulation {
public:
    CarSimulation(int peoples, int cars, int heats, double driverSpread);

    // Every heat raced, from the seed's drivers and noise.
    StandingsInput meeting(std::uint64_t seed, double slowTerm) const;

    // The term of car 1 that costs it `places` on average over its drives,
    // found from common draws of `seeds` meetings.
    double slowTermFor(double places, int seeds) const;

    // The places car 1 loses on average with `slowTerm`, against the same
    // draws with it equal: what the slow car really costs.
    double placesLost(double slowTerm, int seeds) const;

private:
    int peoples_;
    int cars_;
    double driverSpread_;
    StandingsInput plan_;
};

} // namespace tarvelon
