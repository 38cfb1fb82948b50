#include "engine/planning/improve.h"
#include "engine/planning/planner.h"
#include "engine/planning/search.h"
#include "engine/search/fill.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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
    options.seconds = static_cast<double>(state.range(3)) / 1000.0;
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
// Shapes whose bound must be reached within a tenth of a second, then
// 20/5/20, whose bound of 10 is out of reach (22 is the best there is): it runs to its limit.
BENCHMARK(BM_ImproveGrid)
    ->ArgNames({"N", "M", "K", "limit_ms"})
    ->Args({16, 4, 16, 100})
    ->Args({16, 4, 20, 100})
    ->Args({16, 4, 32, 100})
    ->Args({24, 6, 24, 100})
    ->Args({40, 8, 40, 100})
    ->Args({32, 8, 40, 100})
    ->Args({13, 4, 13, 100})
    ->Args({21, 5, 21, 100})
    ->Args({25, 5, 30, 100})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImproveGrid)
    ->ArgNames({"N", "M", "K", "limit_ms"})
    ->Args({20, 5, 20, 1000})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A minute each; registered only when asked for by name:
//   tarvelon-bench --benchmark_filter=ImproveGridHard
void BM_ImproveGridHard(benchmark::State& state)
{
    improveRandomGrids(state);
}

bool casesAsked(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0 && std::strstr(argv[i], name))
            return true;
    }
    return false;
}

// What the command line does with `N M K 50 --improve S`: the best of 50
// random grids from seed 1, then S seconds of improvement on two threads.
ImproveResult improveBestOfFifty(std::int32_t peoples, std::int32_t cars, std::int32_t heats, double seconds)
{
    MeetingPlanner planner;
    planner.useFixedSeed(1);
    NullProgress sink;
    const GridParams params = makeParams(peoples, cars, heats, 50);
    SearchOptions search;
    search.threads = 2;
    auto grid = tableOf(planner.findBestGrid(params, sink, nullptr, search).meeting);
    ImproveOptions options;
    options.seconds = seconds;
    options.seed = 1;
    options.threads = 2;
    return improveGrid(params, *grid, options);
}

// One second on two threads per meeting of the targets; the counters give the
// score reached and the bound.
void BM_ImproveTargets(benchmark::State& state)
{
    ImproveResult result;
    for (auto _ : state) {
        result = improveBestOfFifty(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)),
                                    static_cast<std::int32_t>(state.range(2)), 1.0);
        state.SetIterationTime(result.seconds);
    }
    state.counters["score"] = static_cast<double>(result.bestScore);
    state.counters["bound"] = static_cast<double>(result.lowerBound);
    state.counters["fewest"] = result.fewestMeetings;
    state.counters["most"] = result.mostMeetings;
}

// The meetings organisers run most: N 6..60, M 3..8, everybody once in each
// car (K = N), one second each on two threads. Counters: the distance to the
// bound summed over all 327, the meetings at their bound, and the largest distance.
void BM_ImproveMeetingsTable(benchmark::State& state)
{
    double distance = 0;
    double atBound = 0;
    double largest = 0;
    for (auto _ : state) {
        double seconds = 0;
        distance = atBound = largest = 0;
        for (std::int32_t peoples = 6; peoples <= 60; ++peoples) {
            for (std::int32_t cars = 3; cars <= std::min(8, peoples); ++cars) {
                const ImproveResult result = improveBestOfFifty(peoples, cars, peoples, 1.0);
                const auto gap = static_cast<double>(result.bestScore - result.lowerBound);
                distance += gap;
                atBound += gap == 0 ? 1 : 0;
                largest = std::max(largest, gap);
                seconds += result.seconds;
            }
        }
        state.SetIterationTime(seconds);
    }
    state.counters["distance"] = distance;
    state.counters["at_bound"] = atBound;
    state.counters["largest"] = largest;
}

// What the command line does with `N M K 50 --improve S [--rest]`, through
// the planner, which orders the heats afterwards: the best of 50 random grids
// from seed 1, then S seconds of improvement on two threads.
ImproveResult improveThroughPlanner(std::int32_t peoples, std::int32_t cars, std::int32_t heats, double seconds,
                                   bool rest)
{
    MeetingPlanner planner;
    planner.useFixedSeed(1);
    NullProgress sink;
    SearchOptions search;
    search.threads = 2;
    const Meeting searched = planner.findBestGrid(makeParams(peoples, cars, heats, 50), sink, nullptr, search).meeting;
    ImproveOptions options;
    options.seconds = seconds;
    options.threads = 2;
    options.rest = rest;
    return planner.improve(searched, options).result;
}

// Two seconds on two threads with rest and without, per meeting of the
// targets of rest: the scores and the drives back to back of each.
void BM_ImproveRestTargets(benchmark::State& state)
{
    ImproveResult rested;
    ImproveResult plain;
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto m = static_cast<std::int32_t>(state.range(1));
    const auto k = static_cast<std::int32_t>(state.range(2));
    for (auto _ : state) {
        rested = improveThroughPlanner(n, m, k, 2.0, true);
        plain = improveThroughPlanner(n, m, k, 2.0, false);
        state.SetIterationTime(rested.seconds + plain.seconds);
    }
    state.counters["rest_score"] = static_cast<double>(rested.bestScore);
    state.counters["rest_b2b"] = static_cast<double>(rested.backToBack);
    state.counters["plain_score"] = static_cast<double>(plain.bestScore);
    state.counters["plain_b2b"] = static_cast<double>(plain.backToBack);
    state.counters["start"] = static_cast<double>(plain.startScore);
    state.counters["bound"] = static_cast<double>(plain.lowerBound);
}

// The meetings table (N 6..60, M 3..8, K = N) with rest and without, two
// seconds each on two threads; one line per meeting on the standard error:
// N M K, score with rest, score without, drives back to back with rest, and
// without. Counters: the table's distance to the bound with rest and without,
// the largest loss of score to rest, and the meetings left with drives back to back.
void BM_ImproveRestTable(benchmark::State& state)
{
    double restDistance = 0;
    double plainDistance = 0;
    double largestLoss = 0;
    double restless = 0;
    for (auto _ : state) {
        double seconds = 0;
        restDistance = plainDistance = largestLoss = restless = 0;
        for (std::int32_t peoples = 6; peoples <= 60; ++peoples) {
            for (std::int32_t cars = 3; cars <= std::min(8, peoples); ++cars) {
                const ImproveResult rested = improveThroughPlanner(peoples, cars, peoples, 2.0, true);
                const ImproveResult plain = improveThroughPlanner(peoples, cars, peoples, 2.0, false);
                std::fprintf(stderr, "%d %d %d  %lld %lld  %lld %lld%s\n", peoples, cars, peoples,
                             static_cast<long long>(rested.bestScore), static_cast<long long>(plain.bestScore),
                             static_cast<long long>(rested.backToBack), static_cast<long long>(plain.backToBack),
                             rested.restImpossible ? "  impossible" : "");
                restDistance += static_cast<double>(rested.bestScore - rested.lowerBound);
                plainDistance += static_cast<double>(plain.bestScore - plain.lowerBound);
                largestLoss = std::max(largestLoss, static_cast<double>(rested.bestScore - plain.bestScore));
                restless += rested.backToBack > 0 ? 1 : 0;
                seconds += rested.seconds + plain.seconds;
            }
        }
        state.SetIterationTime(seconds);
    }
    state.counters["rest_distance"] = restDistance;
    state.counters["plain_distance"] = plainDistance;
    state.counters["largest_loss"] = largestLoss;
    state.counters["with_b2b"] = restless;
}

// How evenly pairs meet with rest and without, per meeting of the table
// (N 6..60, M 3..8, K = N), through the planner as the command line does it,
// with range(0) milliseconds of seeded work on two threads. One line per
// meeting on the standard error: N M K, then with rest and without: distance
// to the bound, fewest-most meetings of a pair, pairs of twins (the same
// heats), drives back to back. Counters: meetings with twins with rest and
// without, meetings where rest leaves a pair meeting more often (or a pair
// never meeting that meets without rest), and the distances to the bound.
void BM_ImproveRestEvenness(benchmark::State& state)
{
    const double seconds = static_cast<double>(state.range(0)) / 1000.0;
    double twinsRest = 0;
    double twinsPlain = 0;
    double lessEven = 0;
    double restDistance = 0;
    double plainDistance = 0;
    for (auto _ : state) {
        double elapsed = 0;
        twinsRest = twinsPlain = lessEven = restDistance = plainDistance = 0;
        for (std::int32_t peoples = 6; peoples <= 60; ++peoples) {
            for (std::int32_t cars = 3; cars <= std::min(8, peoples); ++cars) {
                const ImproveResult rested = improveThroughPlanner(peoples, cars, peoples, seconds, true);
                const ImproveResult plain = improveThroughPlanner(peoples, cars, peoples, seconds, false);
                std::fprintf(stderr, "%d %d %d  rest %lld %d-%d %lld %lld  without %lld %d-%d %lld %lld%s\n", peoples,
                             cars, peoples, static_cast<long long>(rested.bestScore - rested.lowerBound),
                             static_cast<int>(rested.fewestMeetings), static_cast<int>(rested.mostMeetings),
                             static_cast<long long>(rested.twinPairs), static_cast<long long>(rested.backToBack),
                             static_cast<long long>(plain.bestScore - plain.lowerBound),
                             static_cast<int>(plain.fewestMeetings), static_cast<int>(plain.mostMeetings),
                             static_cast<long long>(plain.twinPairs), static_cast<long long>(plain.backToBack),
                             rested.restImpossible ? "  impossible" : "");
                twinsRest += rested.twinPairs > 0 ? 1 : 0;
                twinsPlain += plain.twinPairs > 0 ? 1 : 0;
                lessEven += rested.mostMeetings > plain.mostMeetings || rested.fewestMeetings < plain.fewestMeetings ? 1 : 0;
                restDistance += static_cast<double>(rested.bestScore - rested.lowerBound);
                plainDistance += static_cast<double>(plain.bestScore - plain.lowerBound);
                elapsed += rested.seconds + plain.seconds;
            }
        }
        state.SetIterationTime(elapsed);
    }
    state.counters["twins_rest"] = twinsRest;
    state.counters["twins_plain"] = twinsPlain;
    state.counters["less_even"] = lessEven;
    state.counters["rest_distance"] = restDistance;
    state.counters["plain_distance"] = plainDistance;
}

// Designs where every pair meets exactly once: per seed 1..5 the best of 50
// random grids, then up to two seconds of seeded improvement on two threads.
// Counters: the median and slowest time of the improvement, and the share of seeds reaching 0.
void BM_ImproveDesigns(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto m = static_cast<std::int32_t>(state.range(1));
    const auto k = static_cast<std::int32_t>(state.range(2));
    std::vector<double> times;
    double reached = 0;
    for (auto _ : state) {
        times.clear();
        reached = 0;
        for (std::uint64_t seed = 1; seed <= 5; ++seed) {
            MeetingPlanner planner;
            planner.useFixedSeed(seed);
            NullProgress sink;
            const GridParams params = makeParams(n, m, k, 50);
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
        }
        double total = 0;
        for (double t : times)
            total += t;
        state.SetIterationTime(total);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_s"] = times[times.size() / 2];
    state.counters["slowest_s"] = times.back();
    state.counters["reached"] = reached / static_cast<double>(times.size());
}

} // namespace

void registerImproveBenchmarks(int argc, char** argv)
{
    if (casesAsked(argc, argv, "Targets")) {
        // A minute in all; registered only when asked for by name:
        //   tarvelon-bench --benchmark_filter=ImproveTargets
        auto* targets = benchmark::RegisterBenchmark("BM_ImproveTargets", BM_ImproveTargets);
        targets->ArgNames({"N", "M", "K"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        for (const auto& [n, m, k] : {std::array{15, 3, 35}, std::array{19, 3, 57}, std::array{13, 4, 13},
                                      std::array{28, 4, 63}, std::array{37, 4, 111}, std::array{16, 4, 20},
                                      std::array{25, 5, 30}, std::array{21, 5, 21}, std::array{31, 6, 31},
                                      std::array{49, 7, 56}, std::array{57, 8, 57}, std::array{64, 8, 72},
                                      std::array{32, 4, 80}, std::array{16, 4, 32}, std::array{24, 6, 24}})
            targets->Args({n, m, k});
    }
    if (casesAsked(argc, argv, "MeetingsTable")) {
        // About five minutes: tarvelon-bench --benchmark_filter=ImproveMeetingsTable
        benchmark::RegisterBenchmark("BM_ImproveMeetingsTable", BM_ImproveMeetingsTable)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    if (casesAsked(argc, argv, "RestTargets")) {
        // Twelve seconds: tarvelon-bench --benchmark_filter=ImproveRestTargets
        auto* targets = benchmark::RegisterBenchmark("BM_ImproveRestTargets", BM_ImproveRestTargets);
        targets->ArgNames({"N", "M", "K"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        for (const auto& [n, m, k] : {std::array{16, 4, 16}, std::array{24, 6, 24}, std::array{40, 8, 40}})
            targets->Args({n, m, k});
    }
    if (casesAsked(argc, argv, "RestTable")) {
        // Up to twenty minutes: tarvelon-bench --benchmark_filter=ImproveRestTable
        benchmark::RegisterBenchmark("BM_ImproveRestTable", BM_ImproveRestTable)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    if (casesAsked(argc, argv, "RestEvenness")) {
        // The table at a quarter second of work per run, about half an hour on a
        // shared machine: tarvelon-bench --benchmark_filter=ImproveRestEvenness
        benchmark::RegisterBenchmark("BM_ImproveRestEvenness", BM_ImproveRestEvenness)
            ->ArgNames({"work_ms"})
            ->Arg(250)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    if (casesAsked(argc, argv, "Designs")) {
        // Under a minute: tarvelon-bench --benchmark_filter=ImproveDesigns
        auto* designs = benchmark::RegisterBenchmark("BM_ImproveDesigns", BM_ImproveDesigns);
        designs->ArgNames({"N", "M", "K"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        for (const auto& [n, m, k] : {std::array{49, 4, 196}, std::array{52, 4, 221}, std::array{64, 4, 336},
                                      std::array{65, 5, 208}, std::array{85, 5, 357}, std::array{28, 4, 63}})
            designs->Args({n, m, k});
    }
    if (!casesAsked(argc, argv, "Hard"))
        return;
    // 32/4/80: no pair may meet twice; 28/4/63: every pair once, out of reach of the cyclic shapes.
    benchmark::RegisterBenchmark("BM_ImproveGridHard", BM_ImproveGridHard)
        ->ArgNames({"N", "M", "K", "limit_ms"})
        ->Args({32, 4, 80, 60000})
        ->Args({28, 4, 63, 60000})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
