#include "engine/planning/score.h"
#include "engine/planning/planner.h"
#include "engine/planning/search.h"
#include "engine/search/fastscore.h"
#include "engine/search/fill.h"
#include "engine/search/seatsampler.h"
#include "engine/testing/cheapdrawfill.h"
#include "engine/testing/wordbitsetfill.h"

#include <benchmark/benchmark.h>

// The reference engine and the fast one side by side: grids per second
// (items_per_second) of the whole search, of the fill alone and of the score
// alone, on the same parameter sets.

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

// The whole search: fill, progress, score and keeping the best.
void BM_FindBestGrid(benchmark::State& state, SearchOptions options, double tries)
{
    GridParams params = paramsOf(state);
    params.tries = tries;
    MeetingPlanner planner;
    planner.useFixedSeed(1);
    NullProgress sink;
    for (auto _ : state)
        benchmark::DoNotOptimize(planner.findBestGrid(params, sink, nullptr, options).result);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tries));
}
// Wall-clock time, with the CPU time of all threads beside it: the fast
// search's calling thread only waits for its workers. The fast search makes a
// million grids a run, as in the long runs it is for, so that starting its
// threads is a small part of the time.
BENCHMARK_CAPTURE(BM_FindBestGrid, reference, SearchOptions{.reference = true}, 1000)
    ->Apply(gridSets)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_FindBestGrid, fast_1_thread, SearchOptions{.threads = 1}, 1000000)
    ->Apply(gridSets)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_FindBestGrid, fast_2_threads, SearchOptions{.threads = 2}, 1000000)
    ->Apply(gridSets)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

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
    state.counters["fresh_starts_per_grid"] =
        static_cast<double>(freshStarts) / static_cast<double>(state.iterations());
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

void BM_FillSeatSampler(benchmark::State& state, BitInstructions instructions)
{
    const GridParams params = paramsOf(state);
    const SeatSamplerPlan plan(params);
    SeatSamplerFill fill(plan, instructions);
    if (fill.instructions() != instructions) {
        state.SkipWithError("this processor lacks the bit instructions");
        return;
    }
    Random random(1);
    HeatTable grid;
    std::uint64_t freshStarts = 0;
    for (auto _ : state) {
        fill.fill(grid, random, nullptr, &freshStarts);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fresh_starts_per_grid"] =
        static_cast<double>(freshStarts) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_FillSeatSampler, processor, BitInstructions::Processor)->Apply(gridSets);
BENCHMARK_CAPTURE(BM_FillSeatSampler, portable, BitInstructions::Portable)->Apply(gridSets);

// Grids beyond six words of cells: the fill in use (a pass over every cell
// for each seat up to 40 words, kept counts beyond) against the pass over
// every cell alone, both with the portable bit counting; same grids either way.
void largeGridSets(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"N", "M", "K"});
    b->Args({30, 10, 60})->Args({100, 16, 100})->Args({300, 40, 75})->Args({250, 8, 500})->Args({500, 20, 500});
    b->Unit(benchmark::kMillisecond);
}

void BM_FillLargeGrid(benchmark::State& state, bool inUse)
{
    const GridParams params = paramsOf(state);
    const SeatSamplerPlan plan(params);
    SeatSamplerFill fill(plan, BitInstructions::Portable);
    WordBitsetFill plain(plan);
    Random random(1);
    HeatTable grid;
    for (auto _ : state) {
        if (inUse)
            fill.fill(grid, random);
        else
            plain.fill(grid, random);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_FillLargeGrid, in_use, true)->Apply(largeGridSets);
BENCHMARK_CAPTURE(BM_FillLargeGrid, every_cell, false)->Apply(largeGridSets);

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

// The repeats and misses the window's status line shows once a run has ended,
// up to the largest table a run can make.
void BM_MeetingTotals(benchmark::State& state)
{
    const GridParams params = paramsOf(state);
    Random random(1);
    HeatTable grid;
    fillRandom(params, grid, random);
    for (auto _ : state)
        benchmark::DoNotOptimize(meetingTotals(params, grid));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeetingTotals)->Apply(gridSets)->Args({1000, 40, 1000})->Unit(benchmark::kMicrosecond);

void BM_FastScore(benchmark::State& state, BitInstructions instructions)
{
    const GridParams params = paramsOf(state);
    Random random(1);
    HeatTable grid;
    fillRandom(params, grid, random);
    FastScorer scorer(params, instructions);
    if (scorer.instructions() != instructions) {
        state.SkipWithError("this processor lacks the bit instructions");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(scorer.score(grid));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_FastScore, processor, BitInstructions::Processor)->Apply(gridSets);
BENCHMARK_CAPTURE(BM_FastScore, portable, BitInstructions::Portable)->Apply(gridSets);

} // namespace

void registerImproveBenchmarks(int argc, char** argv);
void registerDesignBenchmarks(int argc, char** argv);

int main(int argc, char** argv)
{
    registerImproveBenchmarks(argc, argv);
    registerDesignBenchmarks(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
