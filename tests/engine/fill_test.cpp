#include "engine/search/fill.h"
#include "tests/engine/table_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarvelon {
namespace {

using testing::seatingFault;

TEST(FillRandom, KeepsTheSeatingRules)
{
    struct Case {
        std::int32_t peoples, cars, heats;
    };
    // C = 1 and C = 2, uneven spreads, every seat full (M = N) and no seat (M = 0).
    const Case cases[] = {{16, 4, 16}, {16, 4, 20}, {6, 4, 3}, {6, 4, 12}, {7, 4, 14}, {4, 2, 6},
                          {5, 5, 5},   {6, 6, 12}, {3, 3, 1}, {16, 0, 16}, {1, 1, 2}, {24, 6, 24}};
    Random random(1234);
    for (const auto& c : cases) {
        const GridParams params = makeParams(c.peoples, c.cars, c.heats, 1);
        HeatTable grid;
        for (int round = 0; round < 20; ++round) {
            ASSERT_TRUE(fillRandom(params, grid, random));
            ASSERT_EQ(seatingFault(params, grid), "") << c.peoples << "/" << c.cars << "/" << c.heats;
        }
    }
}

TEST(FillRandom, EveryRowIsAPermutationWhenAllDrive)
{
    const GridParams params = makeParams(5, 5, 10, 1);
    Random random(99);
    HeatTable grid;
    ASSERT_TRUE(fillRandom(params, grid, random));
    for (int h = 1; h <= 10; ++h) {
        std::vector<bool> seen(6, false);
        for (int c = 1; c <= 5; ++c)
            seen[grid.at(h, c)] = true;
        EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), 5);
    }
}

TEST(FillRandom, ClearsItsRectangleAndNothingElse)
{
    HeatTable grid;
    grid.at(1, 5) = 77;  // outside the four cars
    grid.at(17, 1) = 88; // outside the sixteen heats
    grid.at(2, 2) = 99;  // inside: must be overwritten
    Random random(5);
    ASSERT_TRUE(fillRandom(makeParams(16, 4, 16, 1), grid, random));
    EXPECT_EQ(grid.at(1, 5), 77);
    EXPECT_EQ(grid.at(17, 1), 88);
    EXPECT_NE(grid.at(2, 2), 99);

    // With no cars nothing is seated and nothing is cleared.
    grid.at(1, 1) = 42;
    ASSERT_TRUE(fillRandom(makeParams(16, 0, 16, 1), grid, random));
    EXPECT_EQ(grid.at(1, 1), 42);
}

TEST(FillRandom, StartsOverWhenASeatCannotBePlaced)
{
    // 3 participants, 3 cars, 3 heats: every row a permutation and each car
    // once per participant (a Latin square); random seating dead-ends often.
    const GridParams params = makeParams(3, 3, 3, 1);
    Random random(7);
    HeatTable grid;
    std::uint64_t freshStarts = 0;
    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(fillRandom(params, grid, random, nullptr, &freshStarts));
        ASSERT_EQ(seatingFault(params, grid), "");
    }
    EXPECT_GT(freshStarts, 0u);
}

TEST(FillRandom, StopsFromAnotherThreadWhenNoGridCompletes)
{
    // Offered by the heats list, yet a random complete fill practically never happens.
    const GridParams params = makeParams(16, 16, 32, 1);
    Random random(11);
    HeatTable grid;
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    std::uint64_t freshStarts = 0;
    EXPECT_FALSE(fillRandom(params, grid, random, &stop, &freshStarts));
    stopper.join();
    EXPECT_GT(freshStarts, 0u);
}

} // namespace
} // namespace tarvelon
