#include "engine/planning/score.h"
#include "engine/search/fill.h"
#include "engine/search/seatsampler.h"
#include "engine/testing/cheapdrawfill.h"
#include "engine/testing/wordbitsetfill.h"
#include "tests/engine/table_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace tarvelon {
namespace {

using testing::seatingFault;
using testing::nameOf;
using testing::Shape;

std::string rectangleOf(const HeatTable& grid, const GridParams& params)
{
    std::string text;
    for (int h = 1; h <= params.heats; ++h) {
        for (int c = 1; c <= params.cars; ++c)
            text += std::to_string(grid.at(h, c)) + ",";
        text += ";";
    }
    return text;
}

std::vector<BitInstructions> bothInstructionSets()
{
    return {BitInstructions::Portable, BitInstructions::Processor};
}

TEST(CheapDrawFill, MakesExactlyTheReferenceGrids)
{
    // Same draws from the same generator: grid for grid and give-up for give-up.
    const Shape shapes[] = {{16, 4, 16}, {16, 4, 20}, {3, 3, 3}, {7, 4, 3}, {6, 6, 12}, {16, 0, 16}, {24, 6, 24}};
    for (const auto& shape : shapes) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        CheapDrawFill fast(params);
        Random referenceRandom(77);
        Random fastRandom(77);
        HeatTable referenceGrid;
        HeatTable fastGrid;
        std::uint64_t referenceStarts = 0;
        std::uint64_t fastStarts = 0;
        for (int round = 0; round < 30; ++round) {
            ASSERT_TRUE(fillRandom(params, referenceGrid, referenceRandom, nullptr, &referenceStarts));
            ASSERT_TRUE(fast.fill(fastGrid, fastRandom, nullptr, &fastStarts));
            ASSERT_EQ(rectangleOf(fastGrid, params), rectangleOf(referenceGrid, params)) << nameOf(shape);
        }
        EXPECT_EQ(fastStarts, referenceStarts) << nameOf(shape);
    }
}

TEST(SeatSamplerPlan, GivesUpWithTheChanceOfTheReferenceDraws)
{
    struct Case {
        Shape shape;
        int acceptable;
    };
    // Only the first L - 1 = 10 * K * M - 1 draws may place; the chance falls below 2^-64 from a few cells on.
    const Case cases[] = {{{16, 4, 16}, 1}, {{16, 4, 16}, 2}, {{24, 6, 24}, 1}, {{2, 1, 1}, 1}, {{3, 3, 3}, 4}};
    for (const auto& c : cases) {
        const GridParams params = makeParams(c.shape.peoples, c.shape.cars, c.shape.heats, 1);
        const SeatSamplerPlan plan(params);
        const double cells = static_cast<double>(params.heats) * params.cars;
        const double expected = std::pow(1.0 - c.acceptable / cells, 10.0 * cells - 1.0);
        const double actual = std::ldexp(static_cast<double>(plan.giveUpBelow(c.acceptable)), -64);
        EXPECT_NEAR(actual, expected, expected * 1e-12 + 1e-19) << nameOf(c.shape) << " a=" << c.acceptable;
    }
    const SeatSamplerPlan plan(makeParams(16, 4, 16, 1));
    EXPECT_NE(plan.giveUpBelow(plan.neverGivesUpFrom() - 1), 0u);
    EXPECT_EQ(plan.giveUpBelow(plan.neverGivesUpFrom()), 0u);
}

TEST(SeatSamplerFill, KeepsTheSeatingRules)
{
    // One to six words of cells, and beyond (60/8/60, 100/10/50); C of 1, 2 and
    // more; every seat full (M = N), empty seats left (7/4/3), no seat (M = 0), one participant.
    const Shape shapes[] = {{16, 4, 16}, {16, 4, 20}, {6, 4, 3},   {7, 4, 3},   {7, 4, 14},  {4, 2, 6},
                            {5, 5, 5},   {6, 6, 12}, {3, 3, 1},   {16, 0, 16}, {1, 1, 2},   {24, 6, 24},
                            {40, 8, 40}, {20, 8, 40}, {60, 8, 60}, {100, 10, 50}};
    for (const BitInstructions instructions : bothInstructionSets()) {
        for (const auto& shape : shapes) {
            const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
            const SeatSamplerPlan plan(params);
            SeatSamplerFill fill(plan, instructions);
            Random random(1234);
            HeatTable grid;
            for (int round = 0; round < 10; ++round) {
                ASSERT_TRUE(fill.fill(grid, random));
                ASSERT_EQ(seatingFault(params, grid), "") << nameOf(shape);
            }
        }
    }
}

TEST(SeatSamplerFill, WritesItsRectangleAndNothingElse)
{
    const Shape shapes[] = {{16, 4, 16}, {7, 4, 3}, {60, 8, 60}, {16, 0, 16}};
    for (const auto& shape : shapes) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        HeatTable grid;
        for (int h = 1; h <= MaxHeats; ++h)
            for (int c = 1; c <= MaxCars; ++c)
                grid.at(h, c) = -7;
        const SeatSamplerPlan plan(params);
        SeatSamplerFill fill(plan);
        Random random(5);
        ASSERT_TRUE(fill.fill(grid, random));
        for (int h = 1; h <= MaxHeats; ++h) {
            for (int c = 1; c <= MaxCars; ++c) {
                const bool inside = h <= params.heats && c <= params.cars;
                ASSERT_EQ(grid.at(h, c) == -7, !inside) << nameOf(shape) << " heat " << h << " car " << c;
            }
        }
    }
}

TEST(SeatSamplerFill, BothInstructionSetsMakeTheSameGrids)
{
    const Shape shapes[] = {{16, 4, 16}, {16, 4, 20}, {24, 6, 24}, {40, 8, 40}, {7, 4, 3}, {60, 8, 60}};
    for (const auto& shape : shapes) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        const SeatSamplerPlan plan(params);
        SeatSamplerFill portable(plan, BitInstructions::Portable);
        SeatSamplerFill processor(plan, BitInstructions::Processor);
        if (processor.instructions() != BitInstructions::Processor)
            GTEST_SKIP() << "this processor lacks the bit instructions";
        Random portableRandom(9);
        Random processorRandom(9);
        HeatTable portableGrid;
        HeatTable processorGrid;
        std::uint64_t portableStarts = 0;
        std::uint64_t processorStarts = 0;
        for (int round = 0; round < 20; ++round) {
            ASSERT_TRUE(portable.fill(portableGrid, portableRandom, nullptr, &portableStarts));
            ASSERT_TRUE(processor.fill(processorGrid, processorRandom, nullptr, &processorStarts));
            ASSERT_EQ(rectangleOf(processorGrid, params), rectangleOf(portableGrid, params)) << nameOf(shape);
        }
        EXPECT_EQ(processorStarts, portableStarts) << nameOf(shape);
    }
}

TEST(SeatSamplerFill, MakesExactlyTheGridsOfAPassOverEveryCellOnLargeGrids)
{
    // Beyond six words of cells, on both sides of the switch to kept counts
    // (40 words): C of 1 and more, every seat taken, heat counts that
    // are and are not a multiple of the counts' blocks, few cars to a heat,
    // and from none to over a hundred grids given up on the way.
    const Shape shapes[] = {{60, 8, 60},   {30, 10, 60},  {20, 20, 21},  {200, 40, 35},
                            {300, 40, 75}, {250, 8, 500}, {400, 40, 100}, {500, 20, 500}};
    for (const BitInstructions instructions : bothInstructionSets()) {
        for (const auto& shape : shapes) {
            const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
            const SeatSamplerPlan plan(params);
            ASSERT_GT(plan.words(), SeatSamplerPlan::MaxSmallWords) << nameOf(shape);
            SeatSamplerFill fast(plan, instructions);
            WordBitsetFill plain(plan);
            Random fastRandom(21);
            Random plainRandom(21);
            HeatTable fastGrid;
            HeatTable plainGrid;
            std::uint64_t fastStarts = 0;
            std::uint64_t plainStarts = 0;
            for (int round = 0; round < 5; ++round) {
                ASSERT_TRUE(fast.fill(fastGrid, fastRandom, nullptr, &fastStarts));
                plain.fill(plainGrid, plainRandom, &plainStarts);
                ASSERT_EQ(rectangleOf(fastGrid, params), rectangleOf(plainGrid, params)) << nameOf(shape);
            }
            EXPECT_EQ(fastStarts, plainStarts) << nameOf(shape);
            EXPECT_EQ(fastRandom.next(), plainRandom.next()) << nameOf(shape);
        }
    }
}

TEST(SeatSamplerFill, DependsOnlyOnTheGeneratorAfterARestart)
{
    const GridParams params = makeParams(16, 4, 16, 1);
    const SeatSamplerPlan plan(params);
    SeatSamplerFill fill(plan);
    HeatTable grid;
    std::vector<std::string> first;
    Random random(3);
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(fill.fill(grid, random));
        first.push_back(rectangleOf(grid, params));
    }
    // Grids left in progress by another generator must not leak into the next run.
    Random other(4);
    ASSERT_TRUE(fill.fill(grid, other));
    fill.restart();
    random = Random(3);
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(fill.fill(grid, random));
        EXPECT_EQ(rectangleOf(grid, params), first[static_cast<std::size_t>(round)]);
    }
}

// Mean and variance of a sample, for comparing two samples by standard errors.
struct Moments {
    double count = 0;
    double sum = 0;
    double squares = 0;
    void add(double x)
    {
        ++count;
        sum += x;
        squares += x * x;
    }
    double mean() const { return sum / count; }
    double variance() const { return (squares - sum * sum / count) / (count - 1); }
};

// |x - y| in standard errors; samples without any spread must agree exactly.
double standardErrors(double x, double y, double error)
{
    if (error == 0)
        return x == y ? 0 : INFINITY;
    return std::abs(x - y) / error;
}

// How many standard errors apart the means of two samples are.
double meanGap(const Moments& a, const Moments& b)
{
    return standardErrors(a.mean(), b.mean(), std::sqrt(a.variance() / a.count + b.variance() / b.count));
}

// The same for their standard deviations (a normal sample's deviation has a standard error of sd / sqrt(2n)).
double spreadGap(const Moments& a, const Moments& b)
{
    return standardErrors(std::sqrt(a.variance()), std::sqrt(b.variance()),
                          std::sqrt(a.variance() / (2 * a.count) + b.variance() / (2 * b.count)));
}

TEST(SeatSamplerFill, MatchesTheReferenceScoresAndFreshStarts)
{
    struct Case {
        Shape shape;
        int grids;
    };
    // Dead ends at the last participants (16/4/16, 24/6/24), C = 2 with many give-ups (16/4/20),
    // empty seats left (7/4/3) and a Latin square that dead-ends every other time (3/3/3).
    const Case cases[] = {{{16, 4, 16}, 6000}, {{16, 4, 20}, 3000}, {{24, 6, 24}, 1500}, {{7, 4, 3}, 20000},
                          {{3, 3, 3}, 20000}};
    for (const auto& c : cases) {
        const GridParams params = makeParams(c.shape.peoples, c.shape.cars, c.shape.heats, 1);
        const SeatSamplerPlan plan(params);
        SeatSamplerFill fast(plan);
        Random referenceRandom(2024);
        Random fastRandom(4048);
        HeatTable grid;
        Moments referenceScores, fastScores, referenceStarts, fastStarts;
        for (int i = 0; i < c.grids; ++i) {
            std::uint64_t starts = 0;
            ASSERT_TRUE(fillRandom(params, grid, referenceRandom, nullptr, &starts));
            referenceScores.add(static_cast<double>(scoreGrid(params, grid)));
            referenceStarts.add(static_cast<double>(starts));
            starts = 0;
            ASSERT_TRUE(fast.fill(grid, fastRandom, nullptr, &starts));
            fastScores.add(static_cast<double>(scoreGrid(params, grid)));
            fastStarts.add(static_cast<double>(starts));
        }
        EXPECT_LT(meanGap(fastScores, referenceScores), 4.0) << nameOf(c.shape);
        EXPECT_LT(spreadGap(fastScores, referenceScores), 4.0) << nameOf(c.shape);
        EXPECT_LT(meanGap(fastStarts, referenceStarts), 4.0) << nameOf(c.shape);
    }
}

TEST(SeatSamplerFill, DrawsEachSmallGridAsOftenAsTheReference)
{
    // Few enough distinct grids to count each one: any bias towards particular
    // cells, not only towards particular scores, shows as a large chi-square.
    const Shape shapes[] = {{3, 3, 3}, {4, 2, 4}};
    for (const auto& shape : shapes) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        const SeatSamplerPlan plan(params);
        SeatSamplerFill fast(plan);
        Random referenceRandom(11);
        Random fastRandom(22);
        HeatTable grid;
        std::map<std::string, std::pair<double, double>> counts;
        const int grids = 24000;
        for (int i = 0; i < grids; ++i) {
            ASSERT_TRUE(fillRandom(params, grid, referenceRandom));
            ++counts[rectangleOf(grid, params)].first;
            ASSERT_TRUE(fast.fill(grid, fastRandom));
            ++counts[rectangleOf(grid, params)].second;
        }
        // Two samples of equal size: sum of (a - b)^2 / (a + b) is chi-square with (kinds - 1) degrees.
        double chiSquare = 0;
        for (const auto& [grid_, pair] : counts)
            chiSquare += (pair.first - pair.second) * (pair.first - pair.second) / (pair.first + pair.second);
        const double freedom = static_cast<double>(counts.size()) - 1;
        ASSERT_GT(freedom, 5) << nameOf(shape);
        // Mean `freedom`, deviation sqrt(2 * freedom): five deviations above is far out.
        EXPECT_LT(chiSquare, freedom + 5 * std::sqrt(2 * freedom)) << nameOf(shape) << " over " << counts.size();
    }
}

TEST(SeatSamplerFill, GivesUpOnceTheGridsGivenUpReachTheSeatLimit)
{
    // One set for each way of filling: a few words, a pass over every word, kept counts.
    const Shape shapes[] = {{8, 8, 16}, {16, 16, 32}, {100, 40, 100}};
    for (const auto& shape : shapes) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        const SeatSamplerPlan plan(params);
        for (const BitInstructions instructions : bothInstructionSets()) {
            SeatSamplerFill fill(plan, instructions);
            Random random(3);
            HeatTable grid;
            std::uint64_t freshStarts = 0;
            constexpr std::uint64_t seatLimit = 2000;
            EXPECT_FALSE(fill.fill(grid, random, nullptr, &freshStarts, 0, seatLimit)) << nameOf(shape);
            EXPECT_GE(fill.seatsGivenUp(), seatLimit) << nameOf(shape);
            EXPECT_GT(freshStarts, 0u) << nameOf(shape);
            // The small grids look at the limit every few rounds of seats only.
            EXPECT_LT(fill.seatsGivenUp(), seatLimit + 64 * static_cast<std::uint64_t>(params.heats * params.cars))
                << nameOf(shape);
        }
    }
}

TEST(SeatSamplerFill, MakesTheSameGridsWithLimitsItDoesNotReach)
{
    const Shape shapes[] = {{8, 8, 16}, {16, 4, 16}, {24, 6, 24}, {40, 8, 80}, {400, 40, 400}};
    for (const auto& shape : shapes) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        const SeatSamplerPlan plan(params);
        SeatSamplerFill free(plan);
        SeatSamplerFill limited(plan);
        Random freeRandom(5);
        Random limitedRandom(5);
        HeatTable freeGrid;
        HeatTable limitedGrid;
        for (int round = 0; round < 5; ++round) {
            ASSERT_TRUE(free.fill(freeGrid, freeRandom)) << nameOf(shape);
            ASSERT_TRUE(limited.fill(limitedGrid, limitedRandom, nullptr, nullptr, 1'000'000, 1'000'000'000))
                << nameOf(shape);
            ASSERT_EQ(rectangleOf(limitedGrid, params), rectangleOf(freeGrid, params)) << nameOf(shape);
        }
    }
}

TEST(SeatSamplerFill, StopsFromAnotherThreadWhenNoGridCompletes)
{
    const GridParams params = makeParams(16, 16, 32, 1);
    const SeatSamplerPlan plan(params);
    SeatSamplerFill fill(plan);
    Random random(11);
    HeatTable grid;
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    std::uint64_t freshStarts = 0;
    EXPECT_FALSE(fill.fill(grid, random, &stop, &freshStarts));
    stopper.join();
    EXPECT_GT(freshStarts, 0u);
}

} // namespace
} // namespace tarvelon
