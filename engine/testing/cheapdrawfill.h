#pragma once

#include "engine/planning/grid.h"
#include "engine/planning/random.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tarvelon {

// fillRandom's own draws, each checked in constant time instead of by
// scanning a row and a column. Same generator, same draws, same give-ups:
// from the same state it makes exactly the grids fillRandom makes.
// Parameters must pass checkParams.
class CheapDrawFill {
public:
    explicit CheapDrawFill(const GridParams& params);

    // As fillRandom: false when `stop` was raised before the grid was complete.
    bool fill(HeatTable& grid, Random& random, const std::atomic<bool>* stop = nullptr,
              std::uint64_t* freshStarts = nullptr);

private:
    GridParams params_;
    // Participants are seated in ascending order, so p sits in heat h exactly
    // when p was the last one seated there.
    std::array<std::int32_t, MaxHeats + 1> lastInHeat_{};
    std::array<std::int32_t, MaxCars + 1> drives_{}; // of the participant being seated
};

} // namespace tarvelon
