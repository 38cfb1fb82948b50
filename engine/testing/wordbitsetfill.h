#pragma once

#include "engine/planning/grid.h"
#include "engine/planning/random.h"
#include "engine/search/seatplan.h"

#include <cstdint>
#include <vector>

namespace tarvelon {

// The seat sampler's large-grid fill done the plain way: bit sets over every
// cell, counted and masked word by word for each seat. The fast fill must
// make exactly its grids from the same generator state.
class WordBitsetFill {
public:
    explicit WordBitsetFill(const SeatSamplerPlan& plan);

    // Always completes; counts the grids given up.
    void fill(HeatTable& grid, Random& random, std::uint64_t* freshStarts = nullptr);

private:
    const SeatSamplerPlan& plan_;
    std::vector<std::uint64_t> free_;       // plus one spare word
    std::vector<std::uint64_t> acceptable_; // for the participant being seated, plus one spare word
    std::vector<std::int32_t> drives_;      // of the participant being seated, by car
};

} // namespace tarvelon
