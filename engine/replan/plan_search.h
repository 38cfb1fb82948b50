#pragma once

#include "engine/progress.h"
#include "engine/random.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvelon::replan {

// Participants by heat; numbers count from 1, as in the grid.
using Heats = std::vector<std::vector<int>>;

// The new heats of a meeting whose raced heats are fixed: their meetings
// count in the score but never change. A move exchanges two participants
// between two new heats, so everybody keeps their number of drives and every
// heat its size; each move is scored in O(M) from the pairs' meeting counts.
class PlanState {
public:
    PlanState(int peoples, const Heats& fixedHeats, const Heats& newHeats);

    std::int64_t score() const { return score_; }
    int heatCount() const { return heatCount_; }
    int heatSize(int heat) const { return size_[heat]; }
    int member(int heat, int index) const { return members_[static_cast<std::size_t>(heat) * width_ + index]; }
    bool sitsIn(int participant, int heat) const { return slot_[at(participant, heat)] >= 0; }
    // Meetings of p and q over the whole meeting, raced heats included.
    int meetingsOf(int p, int q) const { return meetings(p, q); }

    // The score change of moving `a` from heat i to j and `b` from j to i;
    // a must sit in i only, b in j only.
    std::int64_t deltaOf(int a, int i, int b, int j) const;
    void apply(int a, int i, int b, int j);

    Heats heats() const;
    const std::vector<int>& slots() const { return members_; }
    Heats heatsFromSlots(const std::vector<int>& slots) const;

    // The score of the meeting: every pair of the `peoples` participants.
    static std::int64_t scoreOf(int peoples, const Heats& fixedHeats, const Heats& newHeats);

private:
    std::size_t at(int participant, int heat) const
    {
        return static_cast<std::size_t>(participant) * static_cast<std::size_t>(heatCount_) +
               static_cast<std::size_t>(heat);
    }
    int& meetings(int p, int q) { return meet_[static_cast<std::size_t>(p) * stride_ + static_cast<std::size_t>(q)]; }
    int meetings(int p, int q) const { return meet_[static_cast<std::size_t>(p) * stride_ + static_cast<std::size_t>(q)]; }
    void changeMeetings(int p, int q, int by);

    int peoples_;
    std::size_t stride_;
    int heatCount_;
    std::size_t width_ = 0;
    std::int64_t score_ = 0;
    std::vector<int> members_;
    std::vector<int> size_;
    std::vector<int> slot_;
    std::vector<int> meet_;
};

// Lower bound of the score for these new heats: each new meeting costs 1,
// except a first meeting of a pair that had not met, which saves 5; at most
// every such pair, and every participant's share of them, can be met.
std::int64_t planLowerBound(int peoples, const Heats& fixedHeats, const std::vector<int>& drives,
                            const std::vector<int>& heatSizes);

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

struct PlanOutcome {
    std::vector<int> bestSeats;
    std::int64_t startScore = 0;
    std::int64_t bestScore = 0;
    long long bestExcess = 0; // drives past `cap` left in the best plan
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
                       Random& random, const std::atomic<bool>* stop, ProgressSink* progress);

// Seats participants with these drives into heats of these sizes, nobody
// twice in a heat; empty when the sizes do not fit the drives.
Heats initialPlan(const std::vector<int>& drives, const std::vector<int>& heatSizes, Random& random);

} // namespace tarvelon::replan
