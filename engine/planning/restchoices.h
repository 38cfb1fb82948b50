#pragma once

#include "engine/planning/grid.h"
#include "engine/planning/improve.h"

#include <atomic>
#include <cstddef>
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
    // Shared, so that a choice can travel by copy from a worker to the window.
    std::shared_ptr<const HeatTable> grid;
};

// The trade-off from `grid`: the improvement with rest, the best score with
// the fewest drives in a row an order of its heats allows, and grids between
// (restChoicesOf). Each end comes from improveGrid with `options` (its `rest`
// is set here). One choice where rest costs nothing.
std::vector<RestChoice> restChoices(const GridParams& params, const HeatTable& grid, const ImproveOptions& options,
                                    const std::atomic<bool>* stop = nullptr);

// The trade-off between `restful`, improved with rest, and `best`, improved
// without it: both in the order with the fewest drives in a row, and up to
// two grids between, made from `best` by trading score for fewer drives in a
// row. By drives in a row, fewest first, each choice with a lower score than
// the one before; of choices alike in both, the one where fewer pairs never meet.
std::vector<RestChoice> restChoicesOf(const GridParams& params, const HeatTable& restful, const HeatTable& best,
                                      const std::atomic<bool>* stop = nullptr);

// The choice to offer first: for most organisers a few drives in a row are a
// smaller price than racers who never meet, so the fewest drives in a row
// among the choices with the fewest pairs that never meet. 0 for none.
std::size_t recommendedRestChoice(const std::vector<RestChoice>& choices);

} // namespace tarvelon
