#include "engine/improve/designs.h"
#include "engine/planning/improve.h"
#include "engine/planning/planner.h"
#include "engine/planning/search.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tarvelon;

constexpr std::uint64_t Seeds = 3;

// Every meeting up to 100 participants with 4 or 5 cars where every pair can
// meet exactly once: per seed 1..3 the best of 50 random grids, then up to
// two seconds of seeded improvement on two threads. One line per meeting on
// the standard error: N M K, the median and slowest time to 0, the seeds
// that reached it; with rest (seed 1) the time, the score and the
// back-to-back drives; and how the grid was built. Counters: the meetings where
// some seed missed 0, and the slowest time of all.
void BM_EveryDesign(benchmark::State& state)
{
    double missed = 0;
    double slowest = 0;
    for (auto _ : state) {
        double seconds = 0;
        missed = slowest = 0;
        for (const int cars : {4, 5}) {
            for (int peoples = cars + 1; peoples <= 100; ++peoples) {
                const int pairs = peoples * (peoples - 1);
                if ((peoples - 1) % (cars - 1) != 0 || pairs % (cars * (cars - 1)) != 0)
                    continue;
                const int heats = pairs / (cars * (cars - 1));
                std::vector<double> times;
                int reached = 0;
                for (std::uint64_t seed = 1; seed <= Seeds; ++seed) {
                    MeetingPlanner planner;
                    planner.useFixedSeed(seed);
                    NullProgress sink;
                    const GridParams params = makeParams(peoples, cars, heats, 50);
                    SearchOptions search;
                    search.threads = 2;
                    auto grid = tableOf(planner.findBestGrid(params, sink, nullptr, search).meeting);
                    ImproveOptions options;
                    options.seconds = 2.0;
                    options.seed = seed;
                    options.threads = 2;
                    const ImproveResult result = improveGrid(params, *grid, options);
                    times.push_back(result.seconds);
                    reached += result.bestScore == 0 ? 1 : 0;
                    seconds += result.seconds;
                }
                // With rest, seed 1: the heats also in an order without back-to-back drives where one is found.
                MeetingPlanner planner;
                planner.useFixedSeed(1);
                NullProgress sink;
                SearchOptions search;
                search.threads = 2;
                const GridParams params = makeParams(peoples, cars, heats, 50);
                auto grid = tableOf(planner.findBestGrid(params, sink, nullptr, search).meeting);
                ImproveOptions options;
                options.seconds = 2.0;
                options.seed = 1;
                options.threads = 2;
                options.rest = true;
                const ImproveResult rested = improveGrid(params, *grid, options);
                seconds += rested.seconds;
                std::sort(times.begin(), times.end());
                missed += reached < static_cast<int>(Seeds) ? 1 : 0;
                slowest = std::max(slowest, times.back());
                std::fprintf(stderr, "%3d %d %4d  %6.0f ms / %6.0f ms  %d of %d  rest: %6.0f ms %4lld %4lld  %s\n",
                             peoples, cars, heats, times[times.size() / 2] * 1000.0, times.back() * 1000.0, reached,
                             static_cast<int>(Seeds), rested.seconds * 1000.0,
                             static_cast<long long>(rested.bestScore), static_cast<long long>(rested.backToBack),
                             designNameFor(peoples, cars).c_str());
            }
        }
        state.SetIterationTime(seconds);
    }
    state.counters["missed"] = missed;
    state.counters["slowest_s"] = slowest;
}

} // namespace

void registerDesignBenchmarks(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0 && std::strstr(argv[i], "EveryDesign")) {
            // Up to three minutes: tarvelon-bench --benchmark_filter=EveryDesign
            benchmark::RegisterBenchmark("BM_EveryDesign", BM_EveryDesign)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
            return;
        }
    }
}
