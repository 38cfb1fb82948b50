#pragma once

#include "engine/planning/grid.h"
#include "engine/planning/improve.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvelon {

// One grid along the trade-off between rest and everything else a grid
// gives: where rest costs score, or leaves pairs that never meet, the
// organiser may prefer a few drives in a row.
struct RestChoice {
    std::int64_t backToBack = 0;  // drives in two heats in a row, in the grid's order
    std::int64_t score = 0;
    std::int64_t neverMeet = 0;   // pairs that never meet
    std::int32_t fewestMeetings = 0;
    std::int32_t mostMeetings = 0;
    std::int64_t twinPairs = 0;
    std::unique_ptr<HeatTable> grid;
};

// The ends of the trade-off from `grid`: the best score with the fewest drives
// in a row an order of its heats allows, and the improvement with rest. Each
// comes from improveGrid with `options` (its `rest` is set here); fewest
// drives in a row first, and a choice that no other beats on drives in a row,
// score and pairs that never meet alike. One choice where rest costs nothing.
std::vector<RestChoice> restChoices(const GridParams& params, const HeatTable& grid, const ImproveOptions& options,
                                    const std::atomic<bool>* stop = nullptr);

} // namespace tarvelon
