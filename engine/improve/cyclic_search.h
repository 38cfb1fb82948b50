#pragma once

#include "engine/improve/meeting_state.h"
#include "engine/planning/random.h"

#include <cstdint>
#include <vector>

namespace tarvelon {

// A grid made of translates: participants are the integers modulo n, in
// `orbits` copies (participant o n + x is x of copy o), and with `fixedPoint`
// participant n is one more that every translate keeps. Each of `baseHeats`
// base heats gives the n heats B + s (s = 0..n-1), adding s to every member
// within its copy; a short heat, when present (one copy only), is the coset
// {0, d, 2d, ...} of size n / d (with the fixed point when
// `shortHasFixedPoint`), which comes back to itself after d steps and so gives
// d heats. The first `withFixedPoint` base heats hold the fixed point. Every
// participant then sits in the same number of heats.
struct CyclicShape {
    int peoples = 0;
    int cars = 0;
    int modulus = 0;       // n
    int orbits = 1;
    bool fixedPoint = false;
    int baseHeats = 0;
    int withFixedPoint = 0;
    int shortStep = 0;     // d; 0 for no short heat
    bool shortHasFixedPoint = false;
};

// The shapes that give exactly K heats of M for N participants, each driving
// K M / N heats: translates modulo N, then modulo N - 1 with a fixed point,
// each without and then with a short heat; then modulo n for the divisors n
// of N in N / n copies. Empty when none fits.
std::vector<CyclicShape> cyclicShapesFor(int peoples, int cars, int heats);

// Tabu search over the base heats of one shape, scored as the grid they
// develop into: a pair {x, x + δ} meets as often as δ occurs as a difference
// within the base heats (between the same two copies), so a move is scored in
// O(M) from the difference counts. A move replaces one member of a base heat
// by another of the same copy, or, with several copies, exchanges the copies
// of two members of different base heats (which keeps every participant's
// number of heats). Perfect difference families, and with them grids where
// every pair meets once, come out in milliseconds where they exist.
class CyclicSearch {
public:
    CyclicSearch(const CyclicShape& shape, Random& random);

    // One move; false when the shape leaves nothing to move.
    bool step();

    std::int64_t score() const { return score_; }
    std::int64_t bestScore() const { return bestScore_; }
    std::uint64_t work() const { return work_; }
    // Steps since the best was found: a shape that stalls long may have no perfect grid at all.
    std::uint64_t stepsSinceBest() const { return steps_ - bestStep_; }
    // The heats of the best base heats found, participants counted from 0.
    std::vector<std::vector<int>> bestHeats() const;

private:
    // Member `index` of base heat `heat` becomes `incoming`; with `other` >= 0
    // as well member `otherIndex` of base heat `other` becomes `otherIncoming`.
    struct Move {
        int heat;
        int index;
        int incoming;
        int other = -1;
        int otherIndex = 0;
        int otherIncoming = 0;
    };
    int classOf(int a, int b) const;
    int stepOf(int cls) const { return halfClass_[cls] ? 2 : 1; }
    std::int64_t classCost(int cls, int meetings) const { return weight_[cls] * pairScore(meetings); }
    void changeMember(int heat, int index, int incoming, int sign);
    std::int64_t deltaOf(const Move& move);
    void apply(const Move& move);
    bool holds(int heat, int member) const;
    void recount();
    void consider(const Move& move, bool tabu, Move& chosen, std::int64_t& chosenDelta, std::uint32_t& ties);
    void shake(int moves);
    std::int64_t scoreFromCounts() const;

    CyclicShape shape_;
    Random& random_;
    std::vector<std::vector<int>> base_; // translating members of each base heat: copy * n + residue
    std::vector<int> counts_;            // meetings of a pair in each class (copies and distance)
    std::vector<std::int64_t> weight_;   // pairs in each class
    std::vector<char> halfClass_;        // distance n / 2 within one copy: both orders count
    std::vector<int> touched_;
    std::vector<int> change_;
    std::vector<std::uint64_t> tabuUntil_; // per base heat and member
    std::vector<std::vector<int>> best_;
    std::int64_t fixedPointCost_ = 0;
    std::int64_t score_ = 0;
    std::int64_t bestScore_ = 0;
    std::uint64_t steps_ = 0;
    std::uint64_t work_ = 0;
    std::uint64_t sinceBest_ = 0;
    std::uint64_t bestStep_ = 0;
    int fruitlessShakes_ = 0;
};

} // namespace tarvelon
