#include "engine/improve/car_assignment.h"
#include "engine/improve/cyclic_search.h"
#include "engine/improve/designs.h"
#include "engine/improve/difference_family.h"
#include "engine/improve/meeting_state.h"
#include "engine/improve/planes.h"
#include "engine/planning/improve.h"
#include "engine/planning/score.h"
#include "engine/planning/planner.h"
#include "engine/planning/search.h"
#include "engine/search/fill.h"
#include "engine/search/rotation_grid.h"
#include "tests/engine/table_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tarvelon {
namespace {

using testing::seatingFault;
using testing::nameOf;
using testing::Shape;

// Seats the heats in cars and checks the grid against the seating rules; the score, or -1.
std::int64_t seatedScore(const Shape& shape, const std::vector<std::vector<int>>& heats)
{
    const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
    auto grid = std::make_unique<HeatTable>();
    if (static_cast<int>(heats.size()) != shape.heats || !assignCars(heats, shape.peoples, shape.cars, *grid))
        return -1;
    const std::string fault = seatingFault(params, *grid);
    EXPECT_EQ(fault, "") << nameOf(shape);
    return fault.empty() ? scoreGrid(params, *grid) : -1;
}

TEST(Planes, EveryPairMeetsOnceInTheAffineAndProjectivePlanes)
{
    // Primes and prime powers (4, 8, 9 need the field's own multiplication).
    for (const int q : {2, 3, 4, 5, 7, 8, 9}) {
        const Shape affine{q * q, q, q * (q + 1)};
        const Shape projective{q * q + q + 1, q + 1, q * q + q + 1};
        for (const Shape& shape : {affine, projective}) {
            const auto heats = planeHeatsFor(shape.peoples, shape.cars, shape.heats);
            ASSERT_TRUE(heats.has_value()) << nameOf(shape);
            EXPECT_EQ(seatedScore(shape, *heats), 0) << nameOf(shape);
        }
    }
}

TEST(Planes, PartsAndRepeatsOfAPlaneStayAtTheBoundWithEvenMeetings)
{
    // Fewer classes than a whole plane: nobody meets twice; more: everybody
    // meets once or twice (16/4/32 takes the five classes of AG(2, 4), then three again).
    const Shape shapes[] = {{25, 5, 10}, {16, 4, 32}, {13, 4, 26}, {49, 7, 21}};
    for (const Shape& shape : shapes) {
        const auto heats = planeHeatsFor(shape.peoples, shape.cars, shape.heats);
        ASSERT_TRUE(heats.has_value()) << nameOf(shape);
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        EXPECT_EQ(seatedScore(shape, *heats), scoreLowerBound(params)) << nameOf(shape);
        const MeetingState state(shape.peoples, *heats, MeetingState::Focus::Repeats);
        EXPECT_LE(state.mostMeetings() - state.fewestMeetings(), 1) << nameOf(shape);
    }
}

TEST(Planes, FitOnlyTheirOwnSizes)
{
    // 6 is no prime power; 10 participants are neither q^2 nor q^2 + q + 1;
    // 16/4/18 is no whole number of classes; 13/4/20 no whole number of planes.
    const Shape shapes[] = {{36, 6, 42}, {10, 3, 10}, {16, 4, 18}, {13, 4, 20}, {16, 5, 16}};
    for (const Shape& shape : shapes)
        EXPECT_FALSE(planeHeatsFor(shape.peoples, shape.cars, shape.heats).has_value()) << nameOf(shape);
}

TEST(Planes, ANearbyPlaneKeepsTheSeatingRulesAndStartsFarBelowARandomGrid)
{
    // Within q - 2 of q^2 + q + 1 participants on either side, with K = N.
    const Shape shapes[] = {{19, 5, 19}, {23, 5, 23}, {28, 6, 28}, {34, 6, 34}, {52, 8, 52}, {56, 8, 56}, {59, 8, 59}, {62, 8, 62}};
    for (const Shape& shape : shapes) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        Random random(11);
        const auto heats = nearbyPlaneHeatsFor(shape.peoples, shape.cars, shape.heats, random);
        ASSERT_TRUE(heats.has_value()) << nameOf(shape);
        const std::int64_t score = seatedScore(shape, *heats);
        ASSERT_GE(score, 0) << nameOf(shape);
        auto randomGrid = std::make_unique<HeatTable>();
        fillRandom(params, *randomGrid, random);
        const std::int64_t bound = scoreLowerBound(params);
        EXPECT_LT(4 * (score - bound), scoreGrid(params, *randomGrid) - bound) << nameOf(shape);
    }
    // Not near enough, the plane itself, no prime power below M, or K other than N.
    const Shape others[] = {{63, 8, 63}, {57, 8, 57}, {43, 7, 43}, {8, 3, 8}, {56, 8, 112}};
    for (const Shape& shape : others) {
        Random random(11);
        EXPECT_FALSE(nearbyPlaneHeatsFor(shape.peoples, shape.cars, shape.heats, random).has_value()) << nameOf(shape);
    }
}

TEST(Designs, EveryPairMeetsOnceInEachConstruction)
{
    // Lines of PG(3, 4), PG(3, 3), PG(4, 2) and of AG(3, 4), AG(3, 3), AG(3, 5);
    // the unitals of 28, 65 and 126 (fields of 9, 16 and 25); groups of 13 in
    // four, of 12 in four with one beyond (fields of 3 and 4 multiplied), of 7
    // in three, and of 6 in three with one beyond (fields of 2 and 3).
    const Shape shapes[] = {{85, 5, 357},  {40, 4, 130}, {31, 3, 155}, {64, 4, 336}, {27, 3, 117},
                            {125, 5, 775}, {28, 4, 63},  {65, 5, 208}, {126, 6, 525}, {52, 4, 221},
                            {49, 4, 196},  {21, 3, 70},  {19, 3, 57}};
    for (const Shape& shape : shapes) {
        const auto heats = designHeatsFor(shape.peoples, shape.cars, shape.heats);
        ASSERT_TRUE(heats.has_value()) << nameOf(shape);
        EXPECT_EQ(seatedScore(shape, *heats), 0) << nameOf(shape);
    }
}

TEST(Designs, RepeatWholeAndFitNothingElse)
{
    // Twice over, every pair meets twice: the bound, as even as can be.
    const Shape twice{49, 4, 392};
    const auto heats = designHeatsFor(twice.peoples, twice.cars, twice.heats);
    ASSERT_TRUE(heats.has_value());
    EXPECT_EQ(seatedScore(twice, *heats), scoreLowerBound(makeParams(twice.peoples, twice.cars, twice.heats, 1)));
    const MeetingState state(twice.peoples, *heats, MeetingState::Focus::Repeats);
    EXPECT_EQ(state.fewestMeetings(), 2);
    EXPECT_EQ(state.mostMeetings(), 2);
    // 85/5/356 is no whole design; 36/6 and 22/4 fail the divisibility of
    // pairs; with N = M there is nothing to build.
    const Shape shapes[] = {{85, 5, 356}, {36, 6, 42}, {22, 4, 35}, {7, 7, 7}};
    for (const Shape& shape : shapes)
        EXPECT_FALSE(designHeatsFor(shape.peoples, shape.cars, shape.heats).has_value()) << nameOf(shape);
}

TEST(Designs, EveryPairMeetsOnceForEachSizeWithFourAndFiveCarsUpToAHundred)
{
    // Every N where a design can exist: N = 1 or 4 modulo 12 with 4 cars,
    // 1 or 5 modulo 20 with 5; each with its K = N (N - 1) / (M (M - 1)).
    for (const int cars : {4, 5}) {
        for (int peoples = cars + 1; peoples <= 100; ++peoples) {
            const int pairs = peoples * (peoples - 1);
            if ((peoples - 1) % (cars - 1) != 0 || pairs % (cars * (cars - 1)) != 0)
                continue;
            const Shape shape{peoples, cars, pairs / (cars * (cars - 1))};
            const auto heats = designHeatsFor(shape.peoples, shape.cars, shape.heats);
            ASSERT_TRUE(heats.has_value()) << nameOf(shape);
            EXPECT_EQ(seatedScore(shape, *heats), 0) << nameOf(shape);
            EXPECT_NE(designNameFor(shape.peoples, shape.cars), "") << nameOf(shape);
        }
    }
    EXPECT_EQ(designNameFor(22, 4), "");
}

TEST(Designs, TheImprovementReachesZeroOnThemFromAShuffledGrid)
{
    // Those it missed within two seconds before they were built (81/5/324
    // ended at 486), the largest, and both short orbits and fixed points;
    // with rest the heats also come in an order without back-to-back drives.
    struct Case {
        Shape shape;
        bool rest;
    };
    const Case cases[] = {{{81, 5, 324}, false}, {{45, 5, 99}, true},  {{25, 4, 50}, false},
                          {{41, 5, 82}, false},  {{100, 4, 825}, false}, {{97, 4, 776}, true},
                          {{85, 4, 595}, false}, {{76, 4, 475}, false}};
    for (const auto& [shape, rest] : cases) {
        SCOPED_TRACE(nameOf(shape) + (rest ? " with rest" : ""));
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        auto grid = std::make_unique<HeatTable>();
        Random random(1);
        ASSERT_TRUE(buildShuffledGrid(params, *grid, random));
        ImproveOptions options;
        options.seconds = 0.01;
        options.seed = 1;
        options.fixedWork = true;
        options.threads = 2;
        options.rest = rest;
        const ImproveResult result = improveGrid(params, *grid, options);
        EXPECT_FALSE(result.failure.has_value());
        EXPECT_EQ(result.bestScore, 0);
        EXPECT_EQ(scoreGrid(params, *grid), 0);
        EXPECT_EQ(seatingFault(params, *grid), "");
        if (rest) {
            EXPECT_EQ(result.backToBack, 0);
        }
    }
}

TEST(DifferenceFamilies, GiveEveryDifferenceOnceOrTellThatNoneExists)
{
    struct Case {
        SmallGroup group;
        int blockSize;
        int subgroupStep; // H: the multiples of this in the elements' numbering
        bool exists;
    };
    // Z_25 and Z_45 have none (their every way is tried), Z_5 x Z_5 and
    // Z_3 x Z_15 have (their H = {0} x 3 Z_15 is numbered 0, 9, 18, ...);
    // Z_40 with the short orbit {0, 10, 20, 30}, Z_39 with {0, 13, 26}.
    const Case cases[] = {{SmallGroup::cyclic(25), 4, 25, false},     {SmallGroup::product({5, 5}), 4, 25, true},
                          {SmallGroup::cyclic(45), 5, 9, false},      {SmallGroup::product({3, 15}), 5, 9, true},
                          {SmallGroup::cyclic(40), 4, 10, true},      {SmallGroup::cyclic(39), 4, 13, true},
                          {SmallGroup::cyclic(41), 5, 41, true}};
    for (const Case& c : cases) {
        const int n = c.group.order();
        SCOPED_TRACE("order " + std::to_string(n) + ", blocks of " + std::to_string(c.blockSize));
        std::vector<char> covered(static_cast<std::size_t>(n), 0);
        for (int x = 0; x < n; x += c.subgroupStep)
            covered[x] = 1;
        std::uint64_t steps = 100'000'000;
        const auto blocks = findBaseBlocks(c.group, c.blockSize, covered, 1, steps);
        EXPECT_GT(steps, 0u); // found, or every way tried, long before
        ASSERT_EQ(blocks.has_value(), c.exists);
        if (!blocks)
            continue;
        std::vector<int> times(static_cast<std::size_t>(n), 0);
        for (const auto& block : *blocks) {
            ASSERT_EQ(static_cast<int>(block.size()), c.blockSize);
            for (int a : block)
                for (int b : block)
                    if (a != b)
                        ++times[c.group.sub(a, b)];
        }
        for (int x = 0; x < n; ++x)
            EXPECT_EQ(times[x], covered[x] ? 0 : 1) << "difference " << x;
    }
}

TEST(CyclicSearch, FindsGridsWhereEveryPairMeetsOnce)
{
    // Modulo N (13, 19, 37), with a short heat (15: {0, 5, 10}), modulo
    // N - 1 with a fixed point (9/3/12 needs it: no cyclic triple system of 9
    // exists), and modulo 7 in four copies (28/4/63, out of reach of the others).
    const Shape shapes[] = {{13, 4, 13}, {19, 3, 57}, {37, 4, 111}, {15, 3, 35}, {9, 3, 12}, {7, 3, 7}, {28, 4, 63}};
    for (const Shape& shape : shapes) {
        const auto cyclicShapes = cyclicShapesFor(shape.peoples, shape.cars, shape.heats);
        ASSERT_FALSE(cyclicShapes.empty()) << nameOf(shape);
        bool found = false;
        for (int attempt = 0; attempt < 3 * static_cast<int>(cyclicShapes.size()) && !found; ++attempt) {
            const CyclicShape& cyclic = cyclicShapes[static_cast<std::size_t>(attempt) % cyclicShapes.size()];
            Random random(7 + static_cast<std::uint64_t>(attempt));
            CyclicSearch search(cyclic, random);
            for (int step = 0; step < 20000 && search.bestScore() > 0; ++step)
                ASSERT_TRUE(search.step());
            // Whatever the search reached, its grid keeps the rules and scores what it says.
            EXPECT_EQ(seatedScore(shape, search.bestHeats()), search.bestScore()) << nameOf(shape);
            found = found || search.bestScore() == 0;
        }
        EXPECT_TRUE(found) << nameOf(shape);
    }
}

TEST(CyclicSearch, OffersOnlyShapesThatMakeTheHeats)
{
    // 80 heats are no whole number of translates of 32 or 31 and no short heat
    // fills the rest, but five of 16 in two copies are.
    const auto copies = cyclicShapesFor(32, 4, 80);
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(copies.front().modulus, 16);
    EXPECT_EQ(copies.front().orbits, 2);
    EXPECT_EQ(copies.front().baseHeats, 5);
    // 5 heats of 4 for 7 do not divide evenly; 16/4/6 neither.
    EXPECT_TRUE(cyclicShapesFor(7, 4, 5).empty());
    EXPECT_TRUE(cyclicShapesFor(16, 4, 6).empty());
    // An improvement where only copies fit reaches the bound: nobody meets twice.
    const GridParams params = makeParams(32, 4, 80, 1);
    Random random(3);
    CyclicSearch search(copies.front(), random);
    for (int step = 0; step < 20000 && search.bestScore() > scoreLowerBound(params); ++step)
        ASSERT_TRUE(search.step());
    EXPECT_EQ(seatedScore({32, 4, 80}, search.bestHeats()), scoreLowerBound(params));
}

TEST(BuiltGrid, KeepsTheSeatingRulesAndMixesTheHeats)
{
    // Heats that span two orders, orders of exactly one heat, tight car caps and the largest table.
    const Shape shapes[] = {{16, 16, 32}, {40, 40, 80}, {8, 8, 16}, {7, 4, 14}, {6, 4, 3}, {10, 4, 5},
                            {1000, 40, 25}, {100, 40, 100}, {200, 40, 1000}, {5, 4, 5}, {9, 6, 9}};
    for (const Shape& shape : shapes) {
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            Random random(seed);
            auto grid = std::make_unique<HeatTable>();
            ASSERT_TRUE(buildShuffledGrid(params, *grid, random)) << nameOf(shape);
            EXPECT_EQ(seatingFault(params, *grid), "") << nameOf(shape) << " seed " << seed;
        }
    }
    // Participants in rotation meet the same few groups again and again; shuffled ones meet nearly everybody.
    const GridParams params = makeParams(100, 40, 100, 1);
    auto shuffled = std::make_unique<HeatTable>();
    Random random(1);
    ASSERT_TRUE(buildShuffledGrid(params, *shuffled, random));
    std::set<int> met;
    for (int h = 1; h <= params.heats; ++h) {
        const std::int32_t* row = shuffled->row(h);
        if (std::find(row + 1, row + 1 + params.cars, 1) == row + 1 + params.cars)
            continue;
        met.insert(row + 1, row + 1 + params.cars);
    }
    EXPECT_GE(met.size(), 91u); // 1 and at least 90 of the other 99
    HeatTable untouched;
    EXPECT_FALSE(buildShuffledGrid(makeParams(16, 4, 6, 1), untouched, random));
}

TEST(BuiltGrid, ASetWhoseFillNeverCompletesGetsOneBuiltGrid)
{
    const GridParams params = makeParams(16, 16, 32, 1000);
    MeetingPlanner planner;
    planner.useFixedSeed(5);
    NullProgress sink;
    const Planned<SearchResult> planned = planner.findBestGrid(params, sink);
    const SearchResult& result = planned.result;
    EXPECT_TRUE(result.constructed);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.gridsMade, 1.0);
    EXPECT_EQ(sink.position(), 1000);
    ASSERT_EQ(planned.meeting.heatCount(), params.heats);
    const auto grid = tableOf(planned.meeting);
    EXPECT_EQ(seatingFault(params, *grid), "");
    EXPECT_EQ(result.bestScore, scoreGrid(params, *grid));

    // 8/8/16 completes about once in 1500 fresh starts: its tries stay random.
    const SearchResult random = planner.findBestGrid(makeParams(8, 8, 16, 20), sink).result;
    EXPECT_FALSE(random.constructed);
    EXPECT_EQ(random.gridsMade, 20.0);
}

TEST(BuiltGrid, ALargeTightSetGetsItsGridAfterBoundedWork)
{
    // Every attempt of a random fill gives up late here, after thousands of seats:
    // fresh starts alone were counted for minutes before the grid was built.
    const GridParams params = makeParams(100, 40, 100, 1);
    MeetingPlanner planner;
    planner.useFixedSeed(1);
    NullProgress sink;
    const Planned<SearchResult> planned = planner.findBestGrid(params, sink);
    const SearchResult& result = planned.result;
    EXPECT_TRUE(result.constructed);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.gridsMade, 1.0);
    EXPECT_EQ(sink.position(), 1000);
    EXPECT_EQ(seatingFault(params, *tableOf(planned.meeting)), "");
}

} // namespace
} // namespace tarvelon
