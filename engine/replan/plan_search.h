#pragma once

#include "engine/progress.h"
#include "engine/planning/random.h"
#include "engine/replan/plan_state.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvelon::replan {

struct PlanBudget {
    double seconds = 1.0;
    std::uint64_t maxMoves = 0; // exchanges weighed; 0: the clock alone
};

// The new heats seat by seat: heat h's car c (from 0) holds seats[h * cars + c],
// 0 for an empty seat. `cap` is how often each participant may drive each car
// over the meeting: the fair share ceil(drives / M), or what the raced heats
// already used when that is more; `use` counts the drives so far, raced heats included.
struct SeatPlan {
    int cars = 0;
    std::vector<int> seats;
    std::vector<int> use; // (peoples + 1) x (cars + 1)
    std::vector<int> cap;
};

// Rest between drives in the order the new heats stand in: a participant
// who drives two heats in a row, the last raced heat and the first new one
// included, costs `RestPrice` points while searching, and among plans
// equally fair to the cars the one with fewest such drives is kept first.
struct PlanRest {
    bool keep = false;
    std::vector<char> inLastRaced; // by participant; empty before any heat was raced
};

struct PlanOutcome {
    std::vector<int> bestSeats;
    std::int64_t startScore = 0;
    std::int64_t bestScore = 0;
    long long bestExcess = 0; // drives past `cap` left in the best plan
    std::int64_t bestBackToBack = 0; // with rest: drives in two heats in a row in the best plan
    bool stopped = false;
    std::uint64_t moves = 0;
};

// Simulated annealing over two moves: two participants of different heats
// exchange their seats (heat and car), or two seats of one heat exchange
// their cars. It minimises the score plus a heavy price on every drive past
// a car's cap; worse moves are taken with a probability that falls as the
// budget is used, so that the search leaves the plateaus where every
// exchange looks equal. Ends once the plan is fair and at `bound`, at the
// stop request or at the end of the budget; reports the used share and the best score.
PlanOutcome annealPlan(PlanState& state, SeatPlan& plan, std::int64_t bound, const PlanBudget& budget,
                       Random& random, const std::atomic<bool>* stop, ProgressSink* progress,
                       const PlanRest& rest = {});

} // namespace tarvelon::replan
