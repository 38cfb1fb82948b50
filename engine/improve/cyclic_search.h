#pragma once

#include "engine/random.h"

#include <cstdint>
#include <vector>

namespace tarvelon {

// A grid made of translates: participants 0..n-1 are the integers modulo n,
// and with `fixedPoint` participant n is one more that every translate keeps.
// Each of `baseHeats` base heats gives the n heats B + s (s = 0..n-1); a short
// heat, when present, is the coset {0, d, 2d, ...} of size n / d (with the
// fixed point when `shortHasFixedPoint`), which comes back to itself after d
// steps and so gives d heats. The first `withFixedPoint` base heats hold the
// fixed point. Every participant then sits in the same number of heats.
struct CyclicShape {
    int peoples = 0;
    int cars = 0;
    int modulus = 0;       // n
    bool fixedPoint = false;
    int baseHeats = 0;
    int withFixedPoint = 0;
    int shortStep = 0;     // d; 0 for no short heat
    bool shortHasFixedPoint = false;
};

// The shapes that give exactly K heats of M for N participants, each driving
// K M / N heats: translates modulo N, then modulo N - 1 with a fixed point,
// each without and then with a short heat. Empty when none fits.
std::vector<CyclicShape> cyclicShapesFor(int peoples, int cars, int heats);

// Tabu search over the base heats of one shape, scored as the grid they
// develop into: a pair {x, x + δ} meets as often as δ occurs as a difference
// within the base heats, so a move (one member of a base heat replaced) is
// scored in O(M) from the difference counts. Perfect difference families, and
// with them grids where every pair meets once, come out in milliseconds where they exist.
class CyclicSearch {
public:
    CyclicSearch(const CyclicShape& shape, Random& random);

    // One move; false when the shape leaves nothing to move.
    bool step();

    std::int64_t score() const { return score_; }
    std::int64_t bestScore() const { return bestScore_; }
    std::uint64_t work() const { return work_; }
    // The heats of the best base heats found, participants counted from 0.
    std::vector<std::vector<int>> bestHeats() const;

private:
    struct Move {
        int heat;
        int index; // of the member replaced, among the heat's translating members
        int incoming;
    };
    int distanceClass(int from, int to) const;
    std::int64_t classCost(int cls, int meetings) const;
    std::int64_t deltaOf(const Move& move);
    void apply(const Move& move);
    void addPairs(int heat, int member, int change);
    void shake(int moves);
    std::int64_t scoreFromCounts() const;

    CyclicShape shape_;
    Random& random_;
    int translating_ = 0;               // members of a base heat that move under translation, per heat
    std::vector<std::vector<int>> base_; // translating members of each base heat
    std::vector<int> counts_;           // meetings of a pair at each distance 1..n/2
    std::vector<int> touched_;
    std::vector<int> change_;
    std::vector<std::uint64_t> tabuUntil_; // per base heat and residue
    std::vector<std::vector<int>> best_;
    std::int64_t fixedPointCost_ = 0;
    std::int64_t score_ = 0;
    std::int64_t bestScore_ = 0;
    std::uint64_t steps_ = 0;
    std::uint64_t work_ = 0;
    std::uint64_t sinceBest_ = 0;
    int fruitlessShakes_ = 0;
};

} // namespace tarvelon
