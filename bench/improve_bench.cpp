#include "engine/improve.h"
#include "engine/search/fill.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using namespace tarvelon;

// Improves a fresh random grid per iteration, each from its own seed, until the
// bound or the time limit. The time is the improvement alone; the counters give
// the slowest run, the mean score reached, the bound and the share of runs
// that reached it.
void improveRandomGrids(benchmark::State& state)
{
    const GridParams params = makeParams(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)),
                                         static_cast<std::int32_t>(state.range(2)), 1);
    ImproveOptions options;
    options.seconds = static_cast<double>(state.range(3));
    auto grid = std::make_unique<HeatTable>();
    std::uint64_t seed = 0;
    double slowest = 0;
    double scores = 0;
    double reached = 0;
    for (auto _ : state) {
        Random random(++seed);
        fillRandom(params, *grid, random);
        options.seed = seed;
        const ImproveResult result = improveGrid(params, *grid, options);
        state.SetIterationTime(result.seconds);
        slowest = std::max(slowest, result.seconds);
        scores += static_cast<double>(result.bestScore);
        reached += result.reachedBound ? 1 : 0;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["slowest_s"] = slowest;
    state.counters["score"] = scores / runs;
    state.counters["bound"] = static_cast<double>(scoreLowerBound(params));
    state.counters["reached"] = reached / runs;
}

void BM_ImproveGrid(benchmark::State& state)
{
    improveRandomGrids(state);
}
// Shapes whose bound is reached in well under a second, then 20/5/20, whose
// bound of 10 is out of reach (22 is the best there is): it runs to its limit.
BENCHMARK(BM_ImproveGrid)
    ->ArgNames({"N", "M", "K", "limit_s"})
    ->Args({16, 4, 16, 5})
    ->Args({16, 4, 20, 5})
    ->Args({16, 4, 32, 5})
    ->Args({24, 6, 24, 5})
    ->Args({40, 8, 40, 5})
    ->Args({32, 8, 40, 5})
    ->Args({13, 4, 13, 5})
    ->Args({21, 5, 21, 5})
    ->Args({25, 5, 30, 5})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImproveGrid)
    ->ArgNames({"N", "M", "K", "limit_s"})
    ->Args({20, 5, 20, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A minute each; registered only when asked for by name:
//   tarvelon-bench --benchmark_filter=ImproveGridHard
void BM_ImproveGridHard(benchmark::State& state)
{
    improveRandomGrids(state);
}

bool hardCasesAsked(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0 && std::strstr(argv[i], "Hard"))
            return true;
    }
    return false;
}

} // namespace

void registerImproveBenchmarks(int argc, char** argv)
{
    if (!hardCasesAsked(argc, argv))
        return;
    // 32/4/80: no pair may meet twice; 49/7/56: an affine plane of order 7.
    benchmark::RegisterBenchmark("BM_ImproveGridHard", BM_ImproveGridHard)
        ->ArgNames({"N", "M", "K", "limit_s"})
        ->Args({32, 4, 80, 60})
        ->Args({49, 7, 56, 60})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
