#include "engine/planning/planner.h"
#include "engine/planning/search.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <set>
#include <tuple>

// One grid (T = 1) for every set of a table up to the largest the program
// takes (N <= 1000, M <= 40, K <= 1000), seeds 1, 2 and 3, one thread: the
// slowest single grid is the slowest_s counter of the slowest row. Sets
// whose random fill practically never completes show built = 1: they get
// the grid built by rotation once the first fill has given up enough work.
// Times are processor time of the process, so that other load on a shared
// machine counts less.

namespace {

using namespace tarvelon;

void BM_OneGrid(benchmark::State& state)
{
    const GridParams params = makeParams(static_cast<std::int32_t>(state.range(0)),
                                         static_cast<std::int32_t>(state.range(1)),
                                         static_cast<std::int32_t>(state.range(2)), 1);
    MeetingPlanner planner;
    NullProgress sink;
    SearchOptions options;
    options.threads = 1;
    std::uint64_t seed = 0;
    double slowest = 0;
    double built = 0;
    for (auto _ : state) {
        planner.useFixedSeed(++seed);
        const std::clock_t start = std::clock();
        const SearchResult result = planner.findBestGrid(params, sink, nullptr, options).result;
        const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
        built += result.constructed ? 1 : 0;
    }
    state.counters["slowest_s"] = slowest;
    state.counters["built"] = built / static_cast<double>(state.iterations());
    state.counters["R"] = params.seatsEach;
    state.counters["C"] = params.carCap;
}

// For every N and M of the table, K at half of N, at N, at twice N and the
// largest K up to 1000 that shares seats out evenly: K a multiple of N is the
// tight case, where everybody drives every car equally often.
void oneGridSets(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"N", "M", "K"});
    std::set<std::tuple<int, int, int>> sets;
    for (const int peoples : {8, 16, 24, 40, 64, 100, 200, 400, 1000}) {
        for (const int cars : {4, 8, 16, 40}) {
            if (cars > peoples)
                continue;
            int largest = MaxHeats;
            while (largest > 0 && (largest * cars) % peoples != 0)
                --largest;
            for (const int heats : {peoples / 2, peoples, 2 * peoples, largest}) {
                if (heats >= 1 && heats <= MaxHeats && (heats * cars) % peoples == 0)
                    sets.insert({peoples, cars, heats});
            }
        }
    }
    for (const auto& [peoples, cars, heats] : sets)
        b->Args({peoples, cars, heats});
}
BENCHMARK(BM_OneGrid)->Apply(oneGridSets)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
