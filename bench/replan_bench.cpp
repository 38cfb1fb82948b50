#include "engine/planning/improve.h"
#include "engine/planning/planner.h"
#include "engine/planning/random.h"
#include "engine/planning/replan.h"
#include "engine/planning/search.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace tarvelon;

// A meeting as it would be raced: a grid improved to its bound (or as near as
// a second gets), then changed on the day after `done` heats.
void replanAfterChange(benchmark::State& state, int peoples, int cars, int heats, const LineupChange& change)
{
    MeetingPlanner planner;
    planner.useFixedSeed(1);
    NullProgress progress;
    SearchOptions search;
    search.threads = 1;
    const GridParams params = makeParams(peoples, cars, heats, 10);
    const Meeting searched = planner.findBestGrid(params, progress, nullptr, search).meeting;
    ImproveOptions improve;
    improve.seconds = 1;
    const auto improved = tableOf(planner.improve(searched, improve).meeting);
    auto grid = std::make_unique<HeatTable>();

    ReplanOptions options;
    options.seconds = 0.9;
    std::uint64_t seed = 0;
    double scores = 0;
    double bounds = 0;
    double slowest = 0;
    for (auto _ : state) {
        grid->copyFrom(*improved, heats, cars);
        options.seed = ++seed;
        const ReplanResult result = replanGrid(params, *grid, change, options);
        if (result.failure) {
            state.SkipWithError(result.failure->message.c_str());
            return;
        }
        state.SetIterationTime(result.seconds);
        slowest = std::max(slowest, result.seconds);
        scores += static_cast<double>(result.bestScore);
        bounds += static_cast<double>(result.lowerBound);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["score"] = scores / runs;
    state.counters["bound"] = bounds / runs;
    state.counters["slowest_s"] = slowest;
}

// 16/4/16 after 8 heats, participant 5 leaves and one newcomer joins.
void BM_ReplanOneLateOneLeaving(benchmark::State& state)
{
    replanAfterChange(state, 16, 4, 16, {8, {5}, 1});
}
BENCHMARK(BM_ReplanOneLateOneLeaving)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// 40/8/40 after 20 heats, three newcomers.
void BM_ReplanThreeLate(benchmark::State& state)
{
    replanAfterChange(state, 40, 8, 40, {20, {}, 3});
}
BENCHMARK(BM_ReplanThreeLate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The second half of a grid at its bound planned anew with nobody changed:
// the bound is reached only by finding the very pairs still to meet.
void BM_ReplanUnchangedSecondHalf(benchmark::State& state)
{
    replanAfterChange(state, 24, 6, 24, {12, {}, 0});
}
BENCHMARK(BM_ReplanUnchangedSecondHalf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The counts the lineup dialog offers, worked out again on every change of
// its fields: 1000/40/1000 after 500 heats, two leaving and three newcomers.
// The grid seats heat h with the next M participants round the list, each
// heat's cars shuffled, the heats shuffled; no search is needed for this.
void BM_ReplanChoicesLargest(benchmark::State& state)
{
    const GridParams params = makeParams(1000, 40, 1000, 1);
    auto grid = std::make_unique<HeatTable>();
    Random random(1);
    std::vector<int> rows(static_cast<std::size_t>(params.heats));
    for (int i = 0; i < params.heats; ++i)
        rows[i] = i;
    for (int i = params.heats - 1; i > 0; --i)
        std::swap(rows[i], rows[random.below(static_cast<std::uint32_t>(i + 1))]);
    for (int h = 1; h <= params.heats; ++h) {
        std::int32_t* row = grid->row(h);
        for (int c = 1; c <= params.cars; ++c)
            row[c] = (rows[h - 1] * params.cars + c - 1) % params.peoples + 1;
        for (int c = params.cars; c > 1; --c)
            std::swap(row[c], row[1 + random.below(static_cast<std::uint32_t>(c))]);
    }
    const LineupChange change{500, {7, 400}, 3};
    std::size_t offered = 0;
    for (auto _ : state) {
        const ReplanChoices choices = replanChoices(params, *grid, change);
        offered = choices.counts.size();
        benchmark::DoNotOptimize(offered);
    }
    state.counters["offered"] = static_cast<double>(offered);
}
BENCHMARK(BM_ReplanChoicesLargest)->Unit(benchmark::kMillisecond);

// A grid as `tarvelon-cli N M K 10 --seed 1` makes it: ten random grids, the best kept.
std::unique_ptr<HeatTable> searchedGrid(const GridParams& params)
{
    MeetingPlanner planner;
    planner.useFixedSeed(1);
    NullProgress progress;
    SearchOptions search;
    search.threads = 1;
    return tableOf(planner.findBestGrid(params, progress, nullptr, search).meeting);
}

// The fair car share after a re-plan with nobody leaving or joining, whose
// heats to come could all be driven fairly: `excess` is the drives past a
// car's fair share left (0 wanted), `seconds` the time of the re-plan, with
// a fixed seed and 5 million exchanges (a second of --improve).
void replanFairness(benchmark::State& state, int peoples, int cars, int heats, int done)
{
    const GridParams params = makeParams(peoples, cars, heats, 10);
    const auto searched = searchedGrid(params);
    auto grid = std::make_unique<HeatTable>();
    ReplanOptions options;
    options.seconds = 0;
    options.maxMoves = static_cast<std::uint64_t>(ReplanMovesPerSecond);
    std::uint64_t seed = 0;
    double excess = 0;
    double worst = 0;
    for (auto _ : state) {
        grid->copyFrom(*searched, heats, cars);
        options.seed = ++seed;
        const ReplanResult result = replanGrid(params, *grid, {done, {}, 0}, options);
        if (result.failure) {
            state.SkipWithError(result.failure->message.c_str());
            return;
        }
        state.SetIterationTime(result.seconds);
        excess += static_cast<double>(result.carExcess);
        worst = std::max(worst, static_cast<double>(result.carExcess));
    }
    state.counters["excess"] = excess / static_cast<double>(state.iterations());
    state.counters["worst_excess"] = worst;
}

void BM_ReplanFairCars200AfterHalf(benchmark::State& state)
{
    replanFairness(state, 200, 40, 200, 100);
}
BENCHMARK(BM_ReplanFairCars200AfterHalf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplanFairCars1000AfterTen(benchmark::State& state)
{
    replanFairness(state, 1000, 40, 1000, 10);
}
BENCHMARK(BM_ReplanFairCars1000AfterTen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// How long a re-plan of the largest meeting (1000/40/1000 after 10 heats,
// two leaving) runs on after the stop is asked for, the
// stop coming the given milliseconds after the start: early stops land in
// the seating, later ones in the search and its end. The re-plan is given a
// minute, so that only the stop ends it.
void BM_ReplanStopLatency(benchmark::State& state)
{
    const GridParams params = makeParams(1000, 40, 1000, 10);
    const auto searched = searchedGrid(params);
    auto grid = std::make_unique<HeatTable>();
    ReplanOptions options;
    options.seconds = 60;
    options.seed = 1;
    const auto delay = std::chrono::milliseconds(state.range(0));
    double slowest = 0;
    for (auto _ : state) {
        grid->copyFrom(*searched, params.heats, params.cars);
        std::atomic<bool> stop{false};
        std::chrono::steady_clock::time_point asked;
        std::thread stopper([&] {
            std::this_thread::sleep_for(delay);
            asked = std::chrono::steady_clock::now();
            stop = true;
        });
        const ReplanResult result = replanGrid(params, *grid, {10, {7, 400}, 0}, options, &stop);
        const auto ended = std::chrono::steady_clock::now();
        stopper.join();
        if (result.failure) {
            state.SkipWithError(result.failure->message.c_str());
            return;
        }
        const double latency = std::max(0.0, std::chrono::duration<double>(ended - asked).count());
        state.SetIterationTime(latency);
        slowest = std::max(slowest, latency);
        state.counters["stopped"] = result.stopped ? 1 : 0;
        state.counters["excess"] = static_cast<double>(result.carExcess);
    }
    state.counters["slowest_ms"] = slowest * 1000;
}
BENCHMARK(BM_ReplanStopLatency)
    ->Arg(0)
    ->Arg(30)
    ->Arg(150)
    ->Arg(600)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A change of lineup in a meeting run with rest, re-planned with rest and
// without: per case and seed 1..3 one line on the standard error: N M K, the
// heats raced, who left and how many joined, then the score with rest and
// without, and the drives in two heats in a row (new heats and the seam) with
// rest and without. Each meeting was improved with rest for half a second of
// work from seed 1; each re-plan is seeded, a second of moves.
void BM_ReplanRestTable(benchmark::State& state)
{
    struct Case {
        int peoples, cars, heats;
        LineupChange change;
    };
    const Case cases[] = {{16, 4, 16, {8, {5}, 1}}, {24, 6, 24, {10, {3}, 1}}, {20, 5, 20, {7, {4}, 1}},
                          {40, 8, 40, {20, {}, 3}}, {12, 3, 12, {6, {2, 7, 11}, 2}}, {6, 4, 12, {6, {}, 0}}};
    double restLoss = 0;
    double restLeft = 0;
    for (auto _ : state) {
        double seconds = 0;
        restLoss = restLeft = 0;
        for (const Case& c : cases) {
            MeetingPlanner planner;
            planner.useFixedSeed(1);
            NullProgress progress;
            SearchOptions search;
            search.threads = 1;
            const GridParams params = makeParams(c.peoples, c.cars, c.heats, 10);
            const Meeting searched = planner.findBestGrid(params, progress, nullptr, search).meeting;
            ImproveOptions improve;
            improve.seconds = 0.5;
            improve.threads = 1;
            improve.rest = true;
            const auto improved = tableOf(planner.improve(searched, improve).meeting);
            auto grid = std::make_unique<HeatTable>();
            for (std::uint64_t seed = 1; seed <= 3; ++seed) {
                ReplanResult results[2];
                for (const bool rest : {true, false}) {
                    grid->copyFrom(*improved, c.heats, c.cars);
                    ReplanOptions options;
                    options.seed = seed;
                    options.rest = rest;
                    results[rest ? 0 : 1] = replanGrid(params, *grid, c.change, withSeedRule(options));
                    seconds += results[rest ? 0 : 1].seconds;
                }
                const ReplanResult& rested = results[0];
                const ReplanResult& plain = results[1];
                std::fprintf(stderr, "%d %d %d  after %d, leaving %zu, joining %d, seed %llu:  %lld %lld  %lld %lld%s\n",
                             c.peoples, c.cars, c.heats, c.change.heatsRun, c.change.leaving.size(), c.change.joining,
                             static_cast<unsigned long long>(seed), static_cast<long long>(rested.bestScore),
                             static_cast<long long>(plain.bestScore), static_cast<long long>(rested.backToBack),
                             static_cast<long long>(plain.backToBack), rested.restImpossible ? "  impossible" : "");
                restLoss += static_cast<double>(rested.bestScore - plain.bestScore);
                restLeft += rested.restImpossible ? 0 : static_cast<double>(rested.backToBack);
            }
        }
        state.SetIterationTime(seconds);
    }
    state.counters["rest_loss"] = restLoss;
    state.counters["b2b_left_where_possible"] = restLeft;
}
BENCHMARK(BM_ReplanRestTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
