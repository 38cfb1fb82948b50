#include "engine/day/results.h"
#include "engine/day/standings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace tarvelon;

constexpr int Peoples = 1000;
constexpr int Cars = 40;
constexpr int Heats = 1000;

// 1000 participants over 1000 heats of 40 cars, every heat raced: 40 drives
// each, with others drawn anew every 25 heats. Orders are drawn from a fixed seed; every tenth heat has a dead heat
// for second place and a car out.
StandingsInput largestMeeting(StandingsRules rules)
{
    StandingsInput input;
    input.peoples = Peoples;
    input.cars = Cars;
    input.rules = std::move(rules);
    std::mt19937 random(23);
    // Every 25 heats seat everyone once, in a fresh random order.
    std::vector<int> everyone(Peoples);
    std::iota(everyone.begin(), everyone.end(), 1);
    for (int h = 0; h < Heats; ++h) {
        const int first = h * Cars % Peoples;
        if (first == 0)
            std::shuffle(everyone.begin(), everyone.end(), random);
        input.heats.emplace_back(everyone.begin() + first, everyone.begin() + first + Cars);
        std::vector<int> order(Cars);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        HeatResult result;
        result.cars.resize(Cars);
        for (int i = 0; i < Cars; ++i)
            result.cars[order[i]].place = i + 1;
        if (h % 10 == 0) {
            result.cars[order[2]].place = 2;
            result.cars[order[Cars - 1]] = CarFinish{0, Mark::DidNotFinish};
        }
        input.results.emplace_back(std::move(result));
    }
    return input;
}

// What storing one heat's result costs the standings beside the window: the
// typing read, then the whole standings computed again.
void recomputeAfterOneEntry(benchmark::State& state, const StandingsRules& rules)
{
    StandingsInput input = largestMeeting(rules);
    std::string typed;
    for (int c = Cars; c >= 1; --c)
        typed += std::to_string(c) + (c == 3 ? "=" : " ");
    const HeatSeats seats{input.heats.back()};
    std::size_t rows = 0;
    for (auto _ : state) {
        auto parsed = parseResult(typed, seats);
        if (auto* failure = std::get_if<Failure>(&parsed)) {
            state.SkipWithError(failure->message.c_str());
            return;
        }
        input.results.back() = std::move(std::get<ParsedResult>(parsed).result);
        const Standings standings = computeStandings(input);
        rows += standings.rows.size();
        benchmark::DoNotOptimize(standings);
    }
    benchmark::DoNotOptimize(rows);
}

void BM_StandingsAfterOneEntry(benchmark::State& state)
{
    recomputeAfterOneEntry(state, {});
}
BENCHMARK(BM_StandingsAfterOneEntry)->Unit(benchmark::kMillisecond);

// A short points list leaves most totals level, so the tie rules do the work.
void BM_StandingsAfterOneEntryPointsListDrop(benchmark::State& state)
{
    recomputeAfterOneEntry(state, {{10, 6, 3, 1}, 2});
}
BENCHMARK(BM_StandingsAfterOneEntryPointsListDrop)->Unit(benchmark::kMillisecond);

// The worst tie: nothing raced yet but the first heat, so almost everyone
// is level on everything and the head-to-head runs over one group of hundreds.
void BM_StandingsOneHeatRaced(benchmark::State& state)
{
    StandingsInput input = largestMeeting({});
    for (std::size_t h = 1; h < input.results.size(); ++h)
        input.results[h].reset();
    for (auto _ : state)
        benchmark::DoNotOptimize(computeStandings(input));
}
BENCHMARK(BM_StandingsOneHeatRaced)->Unit(benchmark::kMillisecond);

// The text and both CSV tables of the largest meeting, as -o and --csv write them.
void BM_StandingsTextAndCsv(benchmark::State& state)
{
    const StandingsInput input = largestMeeting({});
    const Standings standings = computeStandings(input);
    const std::vector<std::string> names(Peoples, "Участник");
    for (auto _ : state) {
        benchmark::DoNotOptimize(standingsText(input, standings, names));
        benchmark::DoNotOptimize(resultsCsvRows(input, names));
        benchmark::DoNotOptimize(standingsCsvRows(standings, names));
    }
}
BENCHMARK(BM_StandingsTextAndCsv)->Unit(benchmark::kMillisecond);

} // namespace
