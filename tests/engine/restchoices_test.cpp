#include "engine/planning/restchoices.h"
#include "engine/planning/order.h"
#include "engine/planning/score.h"
#include "engine/search/fill.h"
#include "tests/engine/table_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tarvelon {
namespace {

using testing::nameOf;
using testing::seatingFault;
using testing::Shape;

std::vector<RestChoice> choicesFor(const Shape& shape, std::uint64_t seed = 4)
{
    const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
    auto grid = std::make_unique<HeatTable>();
    Random random(seed);
    EXPECT_TRUE(fillRandom(params, *grid, random));
    ImproveOptions options;
    options.seconds = 60;
    options.seed = seed;
    options.maxMoves = 20000;
    // One thread: the work is then the same on every run, however busy the machine.
    options.threads = 1;
    return restChoices(params, *grid, options);
}

// Where rest costs score and keeps pairs apart (8/4/8: the two halves of the
// field take turns; 9/4/9), the choices run from no drives in a row to a grid
// where every pair meets, each trading one for the other, and each states
// what its grid holds.
TEST(RestChoices, OfferAGridWhereEveryPairMeetsBesideOneWithoutDrivesInARow)
{
    for (const Shape shape : {Shape{8, 4, 8}, Shape{9, 4, 9}}) {
        SCOPED_TRACE(nameOf(shape));
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        const std::vector<RestChoice> choices = choicesFor(shape);
        ASSERT_GE(choices.size(), 2u);
        EXPECT_EQ(choices.front().backToBack, 0);
        EXPECT_EQ(choices.back().neverMeet, 0);
        EXPECT_GT(choices.front().neverMeet, 0);
        for (std::size_t i = 0; i < choices.size(); ++i) {
            const RestChoice& choice = choices[i];
            EXPECT_EQ(seatingFault(params, *choice.grid), "");
            EXPECT_EQ(choice.backToBack, measureHeatOrder(params, *choice.grid).backToBack);
            EXPECT_EQ(choice.score, scoreGrid(params, *choice.grid));
            EXPECT_EQ(choice.neverMeet, meetingTotals(params, *choice.grid).misses);
            EXPECT_EQ(choice.twinPairs, twinPairs(params, *choice.grid));
            EXPECT_EQ(choice.fewestMeetings == 0, choice.neverMeet > 0);
            if (i > 0) {
                EXPECT_GT(choice.backToBack, choices[i - 1].backToBack);
                EXPECT_LT(choice.score, choices[i - 1].score);
            }
        }
    }
}

// The walk from the best grid towards rest puts grids between the ends
// (12/4/12: 0 drives in a row at 42 against 6 at the best score), each a
// recount of its own grid as the ends are, with pairs meeting as often as
// the counts of its grid say.
TEST(RestChoices, PutGridsBetweenTheEnds)
{
    for (const Shape shape : {Shape{8, 4, 8}, Shape{12, 4, 12}}) {
        SCOPED_TRACE(nameOf(shape));
        const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
        // A seed whose walk stops between the ends on both shapes: at some seeds 8/4/8 has none.
        const std::vector<RestChoice> choices = choicesFor(shape, 5);
        ASSERT_GE(choices.size(), 3u);
        for (std::size_t i = 1; i + 1 < choices.size(); ++i) {
            const RestChoice& between = choices[i];
            EXPECT_EQ(seatingFault(params, *between.grid), "");
            EXPECT_EQ(between.backToBack, measureHeatOrder(params, *between.grid).backToBack);
            EXPECT_EQ(between.score, scoreGrid(params, *between.grid));
            EXPECT_GT(between.backToBack, choices[i - 1].backToBack);
            EXPECT_LT(between.backToBack, choices[i + 1].backToBack);
            EXPECT_LT(between.score, choices[i - 1].score);
            EXPECT_GT(between.score, choices[i + 1].score);
            std::vector<int> met(static_cast<std::size_t>(shape.peoples * shape.peoples), 0);
            for (int h = 1; h <= shape.heats; ++h) {
                for (int a = 1; a <= shape.cars; ++a) {
                    for (int b = a + 1; b <= shape.cars; ++b)
                        ++met[(between.grid->at(h, a) - 1) * shape.peoples + between.grid->at(h, b) - 1];
                }
            }
            int fewest = shape.heats, most = 0;
            for (int x = 0; x < shape.peoples; ++x) {
                for (int y = x + 1; y < shape.peoples; ++y) {
                    const int count = met[x * shape.peoples + y] + met[y * shape.peoples + x];
                    fewest = std::min(fewest, count);
                    most = std::max(most, count);
                }
            }
            EXPECT_EQ(between.fewestMeetings, fewest);
            EXPECT_EQ(between.mostMeetings, most);
        }
    }
}

// The row offered first: the fewest drives in a row among those where the
// fewest pairs never meet.
TEST(RestChoices, RecommendTheFewestDrivesInARowWhereTheFewestPairsNeverMeet)
{
    const auto row = [](std::int64_t backToBack, std::int64_t neverMeet) {
        RestChoice choice;
        choice.backToBack = backToBack;
        choice.neverMeet = neverMeet;
        return choice;
    };
    struct Case {
        std::vector<RestChoice> choices;
        std::size_t recommended;
    };
    const Case cases[] = {
        {{}, 0},
        {{row(0, 0)}, 0},
        {{row(0, 16), row(3, 4), row(5, 0), row(8, 0)}, 2},
        {{row(0, 2), row(4, 2), row(8, 1)}, 2},
        {{row(0, 0), row(6, 0)}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recommendedRestChoice(c.choices), c.recommended);
}

// 16/4/16 reaches its bound with rest: nothing to trade, one choice.
TEST(RestChoices, AreOneWhereRestCostsNothing)
{
    const std::vector<RestChoice> choices = choicesFor(Shape{16, 4, 16});
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices.front().backToBack, 0);
    EXPECT_EQ(choices.front().score, 120);
}

} // namespace
} // namespace tarvelon

