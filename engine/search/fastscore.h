#pragma once

#include "engine/planning/grid.h"
#include "engine/search/bits.h"

#include <cstdint>
#include <vector>

namespace tarvelon {

class FastScorer;

namespace detail {
using ScoreFunction = std::int64_t (*)(FastScorer&, const HeatTable&);
}

// scoreGrid's number from bit sets instead of pair by pair. Summed over all
// pairs, the meetings are sum over heats of n(n - 1) / 2 (n the participants
// of the heat), so with D the pairs that meet at all and P = N(N - 1) / 2:
//   score = meetings - D + 5 * (P - D) = meetings + 5P - 6D.
// D comes from OR-ing, for every participant, the participant sets of the
// heats they drive. It always works out the full score, which keeps
// scoreGrid's early-stop contract for any limit.
// Cells outside 1..N count as empty seats, as in scoreGrid.
// Parameters must pass checkParams; the scratch is sized once from them.
class FastScorer {
public:
    explicit FastScorer(const GridParams& params, BitInstructions wanted = BitInstructions::Processor);

    std::int64_t score(const HeatTable& grid) { return score_(*this, grid); }

    BitInstructions instructions() const { return instructions_; }

    // For the scoring loops.
    std::int32_t peoples() const { return peoples_; }
    int heats() const { return heats_; }
    int cars() const { return cars_; }
    std::size_t words() const { return words_; }
    std::uint64_t* inHeat() { return inHeat_.data(); }
    std::uint64_t* metWith() { return metWith_.data(); }

private:
    std::int32_t peoples_ = 0;
    int heats_ = 0;
    int cars_ = 0;
    std::size_t words_ = 0;              // per participant set; bit p - 1 stands for participant p
    std::vector<std::uint64_t> inHeat_;  // one heat's set
    std::vector<std::uint64_t> metWith_; // participant by participant, from 1
    BitInstructions instructions_ = BitInstructions::Portable;
    detail::ScoreFunction score_ = nullptr;
};

} // namespace tarvelon
