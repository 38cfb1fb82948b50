#include "fill.h"
#include "score.h"
#include "search.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tarvelon;

GridParams paramsOf(const benchmark::State& state)
{
    return makeParams(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)),
                      static_cast<std::int32_t>(state.range(2)), 1);
}

void gridSets(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"N", "M", "K"});
    b->Args({16, 4, 16})->Args({16, 4, 20})->Args({24, 6, 24})->Args({40, 8, 40});
}

// Grids per second of the whole search: fill, progress, score and keeping the best.
void BM_FindBestGrid(benchmark::State& state)
{
    GridParams params = paramsOf(state);
    params.tries = 1000;
    GridEngine engine;
    engine.useFixedSeed(1);
    NullProgress sink;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.findBestGrid(params, sink));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FindBestGrid)->Apply(gridSets)->Unit(benchmark::kMillisecond);

void BM_FillRandom(benchmark::State& state)
{
    const GridParams params = paramsOf(state);
    Random random(1);
    HeatTable grid;
    for (auto _ : state) {
        fillRandom(params, grid, random);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillRandom)->Apply(gridSets);

void BM_ScoreGrid(benchmark::State& state)
{
    const GridParams params = paramsOf(state);
    Random random(1);
    HeatTable grid;
    fillRandom(params, grid, random);
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreGrid(params, grid));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScoreGrid)->Apply(gridSets);

} // namespace

void registerImproveBenchmarks(int argc, char** argv);

int main(int argc, char** argv)
{
    registerImproveBenchmarks(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
