#pragma once

#include "engine/day/standings.h"

#include <vector>

namespace tarvelon {

// How the standings moved through the day: each participant's place after
// each heat with a result, as the standings stood then.
struct StandingsRace {
    std::vector<int> heats; // the heats with a result (from 1), in heat order
    // places[p - 1][i]: participant p's place once heats[i] was in; 0 while unranked.
    std::vector<std::vector<int>> places;
};

StandingsRace standingsRace(const StandingsInput& input);

// The first `count` ranked participants of `standings`, in standing order.
std::vector<int> leadingParticipants(const Standings& standings, int count);

} // namespace tarvelon
