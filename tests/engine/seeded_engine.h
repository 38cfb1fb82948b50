#pragma once

#include "engine/planning/grid.h"
#include "engine/planning/search.h"
#include "engine/progress.h"

#include <cstdint>
#include <memory>

namespace tarvelon::testing {

// The engine after one run of `tries` grids from a fixed seed on one thread:
// the same grid on any machine, for the tests that start from a plain run.
inline std::unique_ptr<GridEngine> engineAfterSeededRun(int peoples, int cars, int heats, std::uint64_t seed,
                                                        double tries)
{
    auto engine = std::make_unique<GridEngine>();
    engine->useFixedSeed(seed);
    NullProgress progress;
    SearchOptions options;
    options.threads = 1;
    engine->findBestGrid(makeParams(peoples, cars, heats, tries), progress, nullptr, options);
    return engine;
}

} // namespace tarvelon::testing
