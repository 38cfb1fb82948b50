#include "engine/planning/improve.h"
#include "engine/planning/order.h"
#include "engine/search/fill.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace tarvelon;

int sharedBetween(const HeatTable& grid, int a, int b, int cars)
{
    int shared = 0;
    for (int i = 1; i <= cars; ++i)
        for (int j = 1; j <= cars; ++j)
            if (grid.at(a, i) != 0 && grid.at(a, i) == grid.at(b, j))
                ++shared;
    return shared;
}

// The fewest back-to-back drives of any order (a shortest Hamiltonian path by
// Held and Karp); for up to 16 heats.
std::int64_t fewestBackToBack(const GridParams& params, const HeatTable& grid)
{
    const int k = params.heats;
    std::vector<int> shared(static_cast<std::size_t>(k * k));
    for (int a = 0; a < k; ++a)
        for (int b = 0; b < k; ++b)
            shared[a * k + b] = sharedBetween(grid, a + 1, b + 1, params.cars);
    constexpr int Unset = std::numeric_limits<int>::max();
    std::vector<int> cost(static_cast<std::size_t>(k) << k, Unset);
    for (int h = 0; h < k; ++h)
        cost[(static_cast<std::size_t>(1u << h) * k) + h] = 0;
    for (unsigned set = 1; set < (1u << k); ++set)
        for (int last = 0; last < k; ++last) {
            const int here = cost[static_cast<std::size_t>(set) * k + last];
            if (here == Unset)
                continue;
            for (int next = 0; next < k; ++next)
                if (!(set & (1u << next))) {
                    int& there = cost[static_cast<std::size_t>(set | (1u << next)) * k + next];
                    there = std::min(there, here + shared[last * k + next]);
                }
        }
    const unsigned all = (1u << k) - 1;
    return *std::min_element(cost.begin() + static_cast<std::ptrdiff_t>(all) * k, cost.end());
}

// A grid that keeps the seating rules and is made at once, however long: heat
// h seats the next M participants round the list, the heats then shuffled.
// (A random fill of 1000 long heats takes seconds.)
void shuffledRoundRobin(const GridParams& params, HeatTable& grid, Random& random)
{
    std::vector<int> rows(static_cast<std::size_t>(params.heats));
    for (int i = 0; i < params.heats; ++i)
        rows[i] = i;
    for (int i = params.heats - 1; i > 0; --i)
        std::swap(rows[i], rows[random.below(static_cast<std::uint32_t>(i + 1))]);
    for (int h = 1; h <= params.heats; ++h)
        for (int c = 1; c <= params.cars; ++c)
            grid.at(h, c) = (rows[h - 1] * params.cars + c - 1) % params.peoples + 1;
}

// Orders a fresh grid per iteration: a random fill (past 100 heats a shuffled
// round robin), or one improved to (near)
// its best score when the last argument is 1. The time is the ordering alone;
// the counters give the mean back-to-back count, the share of orders without
// one, the mean shortest rest, the slowest ordering and, for up to 16 heats,
// the mean of the fewest back-to-back drives any order has.
void BM_OrderHeats(benchmark::State& state)
{
    const GridParams params = makeParams(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)),
                                         static_cast<std::int32_t>(state.range(2)), 1);
    const bool improved = state.range(3) != 0;
    auto grid = std::make_unique<HeatTable>();
    std::uint64_t seed = 0;
    double backToBack = 0, none = 0, rest = 0, fewest = 0, slowest = 0, spread = 0;
    for (auto _ : state) {
        Random random(++seed);
        if (params.heats <= 100)
            fillRandom(params, *grid, random);
        else
            shuffledRoundRobin(params, *grid, random);
        if (improved) {
            ImproveOptions options;
            options.seed = seed;
            options.maxMoves = 20000;
            improveGrid(params, *grid, options);
        }
        const auto start = std::chrono::steady_clock::now();
        const HeatOrderQuality quality = orderHeats(params, *grid);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds * 1000.0);
        backToBack += static_cast<double>(quality.backToBack);
        none += quality.backToBack == 0 ? 1 : 0;
        rest += quality.shortestRest;
        spread += quality.spreadDeviation;
        if (params.heats <= 16)
            fewest += static_cast<double>(fewestBackToBack(params, *grid));
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["b2b"] = backToBack / runs;
    state.counters["no_b2b"] = none / runs;
    state.counters["rest"] = rest / runs;
    state.counters["spread"] = spread / runs;
    state.counters["slowest_ms"] = slowest;
    if (params.heats <= 16)
        state.counters["fewest_b2b"] = fewest / runs;
}
BENCHMARK(BM_OrderHeats)
    ->ArgNames({"N", "M", "K", "improved"})
    ->Args({16, 4, 16, 0})
    ->Args({16, 4, 16, 1})
    ->Args({24, 6, 24, 0})
    ->Args({24, 6, 24, 1})
    ->Args({40, 8, 40, 0})
    ->Args({40, 8, 40, 1})
    ->Args({8, 4, 16, 0})
    ->Args({8, 4, 16, 1})
    ->Args({250, 10, 1000, 0})
    ->Args({1000, 40, 1000, 0})
    ->Args({100, 40, 1000, 0})
    ->Args({1000, 4, 1000, 0})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
