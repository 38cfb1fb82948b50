#pragma once

#include "engine/planning/random.h"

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
    int member(int heat, int index) const { return members_[static_cast<std::size_t>(heat) * width_ + index]; }
    bool sitsIn(int participant, int heat) const { return slot_[at(participant, heat)] >= 0; }
    // Meetings of p and q over the whole meeting, raced heats included.
    int meetingsOf(int p, int q) const { return meetings(p, q); }

    // The score change of moving `a` from heat i to j and `b` from j to i;
    // a must sit in i only, b in j only.
    std::int64_t deltaOf(int a, int i, int b, int j) const;
    void apply(int a, int i, int b, int j);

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

// Seats participants with these drives into heats of these sizes, nobody
// twice in a heat; empty when the sizes do not fit the drives.
Heats initialPlan(const std::vector<int>& drives, const std::vector<int>& heatSizes, Random& random);

} // namespace tarvelon::replan
