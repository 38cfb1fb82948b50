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

std::vector<RestChoice> choicesFor(const Shape& shape)
{
    const GridParams params = makeParams(shape.peoples, shape.cars, shape.heats, 1);
    auto grid = std::make_unique<HeatTable>();
    Random random(4);
    EXPECT_TRUE(fillRandom(params, *grid, random));
    ImproveOptions options;
    options.seconds = 60;
    options.seed = 4;
    options.maxMoves = 20000;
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
