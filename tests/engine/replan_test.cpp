#include "engine/replan.h"
#include "engine/score.h"
#include "engine/search.h"
#include "tests/engine/table_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace tarvelon;
using tarvelon::testing::sameRectangle;

namespace {

struct ReplanCase {
    const char* name;
    int peoples, cars, heats;
    int heatsRun;
    std::vector<std::int32_t> leaving;
    int joining;
};

std::ostream& operator<<(std::ostream& out, const ReplanCase& c)
{
    return out << c.name;
}

// A grid of a plain run with these counts, improved a little so that its
// raced heats are what a meeting would have raced.
std::unique_ptr<GridEngine> engineWithGrid(int peoples, int cars, int heats)
{
    auto engine = std::make_unique<GridEngine>();
    engine->useFixedSeed(7);
    NullProgress progress;
    SearchOptions options;
    options.threads = 1;
    engine->findBestGrid(makeParams(peoples, cars, heats, 20), progress, nullptr, options);
    return engine;
}

int drivesOf(const HeatTable& grid, int fromHeat, int toHeat, int cars, int participant)
{
    int drives = 0;
    for (int h = fromHeat; h <= toHeat; ++h)
        drives += drivesInHeat(grid, h, cars, participant) ? 1 : 0;
    return drives;
}

int carUse(const HeatTable& grid, int fromHeat, int toHeat, int car, int participant)
{
    int use = 0;
    for (int h = fromHeat; h <= toHeat; ++h)
        use += grid.at(h, car) == participant ? 1 : 0;
    return use;
}

// Every promise of a re-plan, checked from the grid alone; empty when all hold.
std::string brokenPromise(const ReplanCase& c, const GridParams& before, const HeatTable& old,
                          const ReplanResult& result, const HeatTable& grid)
{
    const int h = c.heatsRun;
    const int m = c.cars;
    const GridParams& after = result.params;
    if (after.peoples != c.peoples + c.joining || after.cars != m || after.heats != h + result.newHeats)
        return "counts of the new meeting";
    if (!sameRectangle(old, grid, h, m))
        return "a raced heat changed";
    const std::set<int> leaving(c.leaving.begin(), c.leaving.end());
    int previousSize = m;
    for (int row = h + 1; row <= after.heats; ++row) {
        std::set<int> seen;
        for (int car = 1; car <= m; ++car) {
            const int p = grid.at(row, car);
            if (p == 0)
                continue;
            if (p < 0 || p > after.peoples)
                return "bad number in heat " + std::to_string(row);
            if (leaving.count(p))
                return "participant who left drives in heat " + std::to_string(row);
            if (!seen.insert(p).second)
                return "participant twice in heat " + std::to_string(row);
        }
        const int size = static_cast<int>(seen.size());
        if (size < 2)
            return "heat " + std::to_string(row) + " holds fewer than two";
        if (size > previousSize)
            return "empty seats before a fuller heat at " + std::to_string(row);
        previousSize = size;
    }
    const int r = before.seatsEach;
    for (int p = 1; p <= after.peoples; ++p) {
        if (leaving.count(p))
            continue;
        const bool late = p > c.peoples;
        const int total = drivesOf(grid, 1, after.heats, m, p);
        if (total > std::max(r, drivesOf(old, 1, h, m, p)))
            return "participant " + std::to_string(p) + " drives past R";
        if (!late && result.everyoneReaches && total != r)
            return "participant " + std::to_string(p) + " does not reach R";
        if (late && (total < result.lateDrivesFewest || total > result.lateDrivesMost))
            return "newcomer " + std::to_string(p) + " drives other than said";
        const int share = (total + m - 1) / m;
        for (int car = 1; car <= m; ++car) {
            const int raced = carUse(grid, 1, h, car, p);
            if (carUse(grid, 1, after.heats, car, p) > std::max(share, raced))
                return "participant " + std::to_string(p) + " over the fair share of car " + std::to_string(car);
        }
    }
    if (result.bestScore != scoreGrid(after, grid))
        return "score differs from a recount";
    if (result.bestScore < result.lowerBound)
        return "score below the bound";
    return {};
}

class ReplanPromises : public ::testing::TestWithParam<ReplanCase> {};

} // namespace

TEST_P(ReplanPromises, KeepsRacedHeatsAndEveryRule)
{
    const ReplanCase& c = GetParam();
    auto engine = engineWithGrid(c.peoples, c.cars, c.heats);
    const GridParams before = *engine->lastRun();
    auto old = std::make_unique<HeatTable>(engine->grid());

    ReplanOptions options;
    options.seed = 3;
    options.maxMoves = 2000000;
    const ReplanResult result = engine->replan({c.heatsRun, c.leaving, c.joining}, options);
    ASSERT_FALSE(result.failure) << result.failure->message;
    EXPECT_EQ(result.carExcess, 0);
    EXPECT_EQ(brokenPromise(c, before, *old, result, engine->grid()), "");
    EXPECT_EQ(engine->lastRun()->peoples, result.params.peoples);
    EXPECT_EQ(engine->lastRun()->heats, result.params.heats);
    EXPECT_EQ(engine->fixedHeats(), c.heatsRun);
    EXPECT_TRUE(sameRectangle(engine->grid(), engine->bestGrid(), result.params.heats, c.cars));
}

INSTANTIATE_TEST_SUITE_P(
    Lineups, ReplanPromises,
    ::testing::Values(ReplanCase{"OneLateBeforeAnyHeat", 16, 4, 16, 0, {}, 1},
                      ReplanCase{"OneLateOneLeavingHalfway", 16, 4, 16, 8, {5}, 1},
                      ReplanCase{"TwoLateHalfway", 16, 4, 16, 8, {}, 2},
                      ReplanCase{"TwoLateAfterAllHeats", 16, 4, 16, 16, {}, 2},
                      ReplanCase{"OneLateAfterAllHeats", 16, 4, 16, 16, {}, 1},
                      ReplanCase{"OneLateOneHeatBeforeTheEnd", 16, 4, 16, 15, {}, 1},
                      ReplanCase{"OneLeavingBeforeAnyHeat", 12, 3, 12, 0, {4}, 0},
                      ReplanCase{"ThreeLeaving", 12, 3, 12, 4, {1, 2, 3}, 0},
                      ReplanCase{"ThreeLeavingTwoLate", 12, 3, 12, 6, {2, 7, 11}, 2},
                      ReplanCase{"EveryoneButTwoLeaving", 8, 4, 8, 3, {1, 2, 3, 4, 5, 6}, 0},
                      ReplanCase{"ThreeLateOneLeaving", 24, 6, 24, 12, {9}, 3},
                      ReplanCase{"TwiceInOneCarAllowed", 16, 4, 20, 10, {1}, 1},
                      ReplanCase{"NothingChanges", 10, 5, 10, 4, {}, 0}),
    [](const ::testing::TestParamInfo<ReplanCase>& param) { return std::string(param.param.name); });
