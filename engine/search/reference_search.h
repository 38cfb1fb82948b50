#pragma once

#include "engine/planning/grid.h"
#include "engine/planning/random.h"
#include "engine/planning/search.h"
#include "engine/progress.h"

#include <atomic>
#include <cstdint>

namespace tarvelon {

// The one-thread search: fillRandom and scoreGrid drawing from `random`
// reseeded with `seed`. Keeps the first grid of the lowest score in
// `bestGrid` and finally copies it into `grid`.
SearchResult searchByReference(const GridParams& params, std::uint64_t seed, Random& random, HeatTable& grid,
                               HeatTable& bestGrid, ProgressSink& sink, const std::atomic<bool>* stop);

} // namespace tarvelon
