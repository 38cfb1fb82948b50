/*
 * Checks the arithmetic and limits behind a heat plan, and the table that holds it. makeParams
 * derives seats and a car cap from any numbers, checkParams and checkHeatCount say whether those
 * numbers can be used, and heatCountsFor lists the counts to offer. The tests hold the last two
 * against each other: a count that is offered must not be refused. Refusals are optional failures,
 * so an empty one means the numbers are accepted.
 */
#include "engine/planning/grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace tarvelon {
namespace {

struct Derivation {
    std::int32_t peoples, cars, heats, seats, cap;
};

TEST(GridParams, DerivesSeatsAndCarCap)
{
    // Seats are cars * heats / peoples: 4 * 20 / 16 = 5. The caps match heats / peoples rounded
    // up, so 20 / 16 gives 2, and no cars still gives 1. In the last row the seats exceed 32 bits
    // and are expected to stop at INT32_MAX.
    const Derivation cases[] = {
        {16, 4, 16, 4, 1}, {16, 4, 20, 5, 2}, {6, 4, 3, 2, 1}, {16, 0, 16, 0, 1}, {7, 4, 14, 8, 2},
        // Products beyond 32 bits are worked out in 64.
        {INT32_MAX, INT32_MAX, 1000, 1000, 1}, {2, INT32_MAX, INT32_MAX, INT32_MAX, 1073741824},
    };
    for (const auto& c : cases) {
        const GridParams p = makeParams(c.peoples, c.cars, c.heats, 1.0);
        EXPECT_EQ(p.seatsEach, c.seats) << c.peoples << "/" << c.cars << "/" << c.heats;
        EXPECT_EQ(p.carCap, c.cap) << c.peoples << "/" << c.cars << "/" << c.heats;
    }
}

TEST(GridParams, RefusesWhatTheTablesCannotHold)
{
    struct Case {
        GridParams params;
        const char* message;
    };
    // A null message means accepted. Limits are inclusive: 40 cars, 1000 heats and MaxTries pass.
    // The row with 1200 heats shares out evenly, 4 * 1200 / 800 = 6, so it fails on the heat limit
    // alone. Zero cars or zero heats also divide evenly and pass here.
    const Case cases[] = {
        {makeParams(16, 4, 16, 1e5), nullptr},
        {makeParams(40, 40, 1000, MaxTries), nullptr},
        {makeParams(16, 4, 16, -3), nullptr},
        {makeParams(0, 0, 0, 1), "Число участников должно быть не меньше 1!"},
        {makeParams(1001, 0, 1, 1), "Число участников не может быть больше 1000!"},
        {makeParams(4, 5, 4, 1), "Число машин не может быть больше числа участников!"},
        {makeParams(50, 41, 50, 1), "Число машин не может быть больше 40!"},
        {makeParams(16, -1, 16, 1), "Число машин не может быть отрицательным!"},
        {makeParams(800, 4, 1200, 1), "Число заездов не может быть больше 1000!"},
        {makeParams(16, 4, -16, 1), "Число заездов не может быть отрицательным!"},
        {makeParams(16, 4, 16, MaxTries * 2), "Перебор не может быть больше 9007199254740992!"},
        // Uneven seats: with R = 2 but C = 2 from K and N, someone would drive one car twice.
        {makeParams(5, 2, 6, 1), "Участники не могут проехать поровну: K × M должно делиться на N!"},
        {makeParams(16, 4, 6, 1), "Участники не могут проехать поровну: K × M должно делиться на N!"},
        {makeParams(5, 2, 10, 1), nullptr},
        {makeParams(5, 0, 6, 1), nullptr},
        {makeParams(5, 2, 0, 0), nullptr},
    };
    for (const auto& c : cases) {
        const auto refusal = checkParams(c.params);
        if (c.message) {
            ASSERT_TRUE(refusal.has_value()) << c.message;
            EXPECT_EQ(refusal->message, c.message);
            EXPECT_EQ(refusal->kind, Failure::Kind::Refused);
        } else {
            EXPECT_FALSE(refusal.has_value()) << refusal->message;
        }
    }
}

TEST(HeatCounts, OfferOnlyCountsWhereEveryoneDrivesEquallyUpToTwiceThePeopleOrTheTable)
{
    struct Case {
        std::int32_t peoples, cars;
        std::vector<std::int32_t> counts;
    };
    // The step is the smallest count that shares the seats evenly: 6 participants on 4 cars need 3
    // heats, as 12 / 6 = 2. Multiples follow up to 2N, here 12. Without participants the list is
    // empty.
    const Case cases[] = {
        {16, 4, {4, 8, 12, 16, 20, 24, 28, 32}},
        {7, 4, {7, 14}},
        {6, 4, {3, 6, 9, 12}},
        {1, 1, {1, 2}},
        {600, 3, {200, 400, 600, 800, 1000}}, // stops at the table, not at 2N
        {5, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, 4, {}},
        {-3, 4, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(heatCountsFor(c.peoples, c.cars), c.counts) << c.peoples << "/" << c.cars;
}

TEST(HeatCounts, CheckSaysWhyACountCannotBeRun)
{
    struct Case {
        GridParams params;
        const char* message; // nullptr: runs
    };
    // Beyond the window's list (2N) too, up to the table.
    const Case cases[] = {
        {makeParams(16, 4, 16, 1), nullptr},
        {makeParams(16, 4, 32, 1), nullptr},
        {makeParams(16, 4, 36, 1), nullptr},
        {makeParams(15, 3, 35, 1), nullptr},
        {makeParams(37, 4, 111, 1), nullptr},
        {makeParams(4, 4, 1000, 1), nullptr},
        {makeParams(16, 4, 0, 1), "Число заездов должно быть не меньше 1!"},
        {makeParams(4, 4, 1001, 1), "Число заездов не может быть больше 1000!"},
        {makeParams(16, 4, 6, 1), "Участники не могут проехать поровну: K × M должно делиться на N!"},
        {makeParams(15, 3, 34, 1), "Участники не могут проехать поровну: K × M должно делиться на N!"},
    };
    for (const auto& c : cases) {
        const auto refusal = checkHeatCount(c.params);
        // Every count the window offers runs.
        const std::vector<std::int32_t> offered = heatCountsFor(c.params.peoples, c.params.cars);
        // Ties the two functions together: a row whose count is offered may not expect a refusal.
        // Rows past 2N, such as 36 heats for 16 participants, skip this and are judged by the
        // message alone.
        if (std::find(offered.begin(), offered.end(), c.params.heats) != offered.end()) {
            EXPECT_EQ(c.message, nullptr) << c.params.heats;
        }
        // The stand-by text makes an unexpected acceptance fail as a plain mismatch, without
        // reading an empty optional.
        if (c.message)
            EXPECT_EQ(refusal.value_or(Failure{Failure::Kind::Refused, "<offered>"}).message, c.message);
        else
            EXPECT_FALSE(refusal.has_value()) << refusal->message;
    }
}

TEST(HeatTable, ClearAndCopyTouchOnlyTheRectangle)
{
    HeatTable a;
    HeatTable b;
    // Each cell holds its own position, heat * 10 + car, so a value that lands in the wrong cell
    // is noticed. Indices start at 1.
    for (int h = 1; h <= 3; ++h)
        for (int c = 1; c <= 3; ++c)
            a.at(h, c) = h * 10 + c;
    // Copies heats 1 to 2 and cars 1 to 2. Cells outside keep b's initial 0, although a has 33 and
    // 23 there.
    b.copyFrom(a, 2, 2);
    EXPECT_EQ(b.at(2, 2), 22);
    EXPECT_EQ(b.at(3, 3), 0);
    EXPECT_EQ(b.at(2, 3), 0);
    a.clear(2, 2);
    // Cleared cells become 0, while car 3 and heat 3, just past the two edges, keep their values.
    EXPECT_EQ(a.at(1, 1), 0);
    EXPECT_EQ(a.at(1, 3), 13);
    EXPECT_EQ(a.at(3, 1), 31);
    // The far corner of the table is addressable.
    a.at(MaxHeats, MaxCars) = 7;
    EXPECT_EQ(a.at(MaxHeats, MaxCars), 7);
}

} // namespace
} // namespace tarvelon
