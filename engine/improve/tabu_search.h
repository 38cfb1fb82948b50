#pragma once

#include "engine/improve/meeting_state.h"
#include "engine/planning/random.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvelon {

// Tabu search over heat swaps on a MeetingState: each step takes the best
// swap that is not tabu (or that beats the best objective seen), then forbids
// both participants to return to the heat they left for a few steps. After a
// stall it goes back to the best grid seen and shakes it with random swaps,
// more of them after every shake that found nothing better, so that a longer
// run keeps looking further away instead of circling the same valley.
//
// The work count lets a caller stop after a repeatable amount of work
// instead of on the clock.
class TabuSearch {
public:
    TabuSearch(MeetingState& state, Random& random);

    // One swap, by the rules above. False when the grid allows no swap at all.
    bool step();

    // Of the best grid seen: its objective, its score, and its memberships (MeetingState::slots).
    std::int64_t bestObjective() const { return bestObjective_; }
    std::int64_t bestScore() const { return bestScore_; }
    const std::vector<int>& bestSlots() const { return bestSlots_; }
    std::uint64_t steps() const { return steps_; }
    // Swaps weighed and memberships changed so far, in units that cost about
    // the same time whatever the size of the grid.
    std::uint64_t work() const { return work_; }

private:
    std::optional<HeatSwap> bestSwap();
    std::optional<HeatSwap> randomSwap();
    std::optional<HeatSwap> firstSwapFrom(int heat) const;
    int randomMember(int heat);
    bool isTabu(int participant, int heat) const;
    void forbidReturn(int participant, int heat);
    bool isMover(int participant, int heat) const;

    MeetingState& state_;
    Random& random_;
    std::vector<std::uint64_t> tabuUntil_; // per participant and heat: the step until which it may not enter
    std::vector<int> shared_;
    // Scratch of bestSwap: who may leave the heat being looked at, and the
    // participants of the other heat with their side of the objective's change.
    struct Other {
        int participant;
        std::int64_t sideDelta;
        bool tabu;
    };
    std::vector<int> movers_;
    std::vector<Other> others_;
    std::int64_t bestObjective_;
    std::int64_t bestScore_;
    std::vector<int> bestSlots_;
    std::uint64_t steps_ = 0;
    std::uint64_t work_ = 0;
    std::uint64_t sinceBest_ = 0;
    int pendingShakes_ = 0;
    int fruitlessShakes_ = 0;
};

} // namespace tarvelon
