#include "engine/day/carperformance.h"
#include "engine/testing/carsimulation.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace tarvelon;

// How often the car verdicts are right on simulated meetings: car 1 slower by
// half a place on average (named slower: the rate should be at least 0.9),
// and every car equal (any car named: at most 0.05). Arguments: N, M, K, the
// drivers' spread in tenths, seeds. bench/carperformance_table.txt holds
// recorded figures.
void CarVerdictRates(benchmark::State& state)
{
    const auto peoples = static_cast<int>(state.range(0));
    const auto cars = static_cast<int>(state.range(1));
    const auto heats = static_cast<int>(state.range(2));
    const double spread = static_cast<double>(state.range(3)) / 10;
    const auto seeds = static_cast<int>(state.range(4));
    const CarSimulation simulation(peoples, cars, heats, spread);
    const double slowTerm = simulation.slowTermFor(0.5, 200);
    int slowNamed = 0;
    int equalNamed = 0;
    for (auto _ : state) {
        slowNamed = 0;
        equalNamed = 0;
        for (int s = 0; s < seeds; ++s) {
            const auto seed = static_cast<std::uint64_t>(s) + 1;
            const CarPerformance slow = carPerformance(simulation.meeting(seed, slowTerm));
            if (slow.cars[0].verdict == CarVerdict::Slower)
                ++slowNamed;
            const CarPerformance equal = carPerformance(simulation.meeting(seed, 0.0));
            for (const CarEffect& car : equal.cars)
                if (car.verdict != CarVerdict::Unclear) {
                    ++equalNamed;
                    break;
                }
        }
    }
    state.counters["slow_named"] = static_cast<double>(slowNamed) / seeds;
    state.counters["equal_named"] = static_cast<double>(equalNamed) / seeds;
    state.counters["slow_term"] = slowTerm;
    state.counters["places_lost"] = simulation.placesLost(slowTerm, 200);
}
BENCHMARK(CarVerdictRates)
    ->Args({24, 6, 24, 10, 1000})
    ->Args({24, 6, 24, 20, 1000})
    ->Args({24, 6, 24, 30, 1000})
    ->Args({24, 6, 24, 50, 1000})
    ->Args({24, 6, 24, 80, 1000})
    ->Args({16, 4, 16, 10, 1000})
    ->Args({16, 4, 16, 20, 1000})
    ->Args({16, 4, 16, 30, 1000})
    ->Args({16, 4, 16, 50, 1000})
    ->Args({16, 4, 16, 80, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
