#include "cheapdrawfill.h"
#include "fastscore.h"
#include "fill.h"
#include "score.h"
#include "search.h"
#include "seatsampler.h"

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
void searchGrids(benchmark::State& state, double tries, const SearchOptions& options)
{
    GridParams params = paramsOf(state);
    params.tries = tries;
    GridEngine engine;
    engine.useFixedSeed(1);
    NullProgress sink;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.findBestGrid(params, sink, nullptr, options));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tries));
}

void BM_FindBestGrid_Reference(benchmark::State& state)
{
    searchGrids(state, 1000, SearchOptions{.reference = true});
}
BENCHMARK(BM_FindBestGrid_Reference)->Apply(gridSets)->Unit(benchmark::kMillisecond);

void BM_FindBestGrid_Fast1Thread(benchmark::State& state)
{
    searchGrids(state, 100000, SearchOptions{.threads = 1});
}
BENCHMARK(BM_FindBestGrid_Fast1Thread)->Apply(gridSets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindBestGrid_Fast2Threads(benchmark::State& state)
{
    searchGrids(state, 100000, SearchOptions{.threads = 2});
}
BENCHMARK(BM_FindBestGrid_Fast2Threads)->Apply(gridSets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillRandom(benchmark::State& state)
{
    const GridParams params = paramsOf(state);
    Random random(1);
    HeatTable grid;
    std::uint64_t freshStarts = 0;
    for (auto _ : state) {
        fillRandom(params, grid, random, nullptr, &freshStarts);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fresh_starts_per_grid"] = static_cast<double>(freshStarts) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FillRandom)->Apply(gridSets);

void BM_FillCheapDraws(benchmark::State& state)
{
    const GridParams params = paramsOf(state);
    CheapDrawFill fill(params);
    Random random(1);
    HeatTable grid;
    for (auto _ : state) {
        fill.fill(grid, random);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillCheapDraws)->Apply(gridSets);

void BM_FillSeatSampler(benchmark::State& state)
{
    const GridParams params = paramsOf(state);
    const SeatSamplerPlan plan(params);
    SeatSamplerFill fill(plan);
    Random random(1);
    HeatTable grid;
    for (auto _ : state) {
        fill.fill(grid, random);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillSeatSampler)->Apply(gridSets);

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

void BM_FastScore(benchmark::State& state)
{
    const GridParams params = paramsOf(state);
    Random random(1);
    HeatTable grid;
    fillRandom(params, grid, random);
    FastScorer scorer(params);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scorer.score(grid));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FastScore)->Apply(gridSets);

} // namespace
BENCHMARK_MAIN();
