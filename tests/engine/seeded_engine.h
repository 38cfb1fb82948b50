#pragma once

#include "engine/day/meeting.h"
#include "engine/planning/grid.h"
#include "engine/planning/planner.h"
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

// The meeting of one run of `tries` grids from a fixed seed on one thread,
// by a planner that keeps that seed for the jobs that follow.
inline Meeting meetingAfterSeededRun(MeetingPlanner& planner, int peoples, int cars, int heats, std::uint64_t seed,
                                     double tries)
{
    planner.useFixedSeed(seed);
    NullProgress progress;
    SearchOptions options;
    options.threads = 1;
    return planner.findBestGrid(makeParams(peoples, cars, heats, tries), progress, nullptr, options).meeting;
}

} // namespace tarvelon::testing
