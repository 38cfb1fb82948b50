/*
 * Checks the running counts that MeetingState keeps while participants are swapped between heats.
 * Random legal swaps are applied one after another, each predicted change is compared with the
 * real one, and at intervals the state is turned back into a table and counted afresh by scoreGrid
 * and measureHeatOrder. A small hand-made set of heats then checks which participants are flagged
 * as worth moving. The state counts heats and participants from 0 and the table from 1, so the
 * helpers shift by one in both directions.
 */
#include "engine/improve/meeting_state.h"
#include "engine/planning/order.h"
#include "engine/planning/score.h"
#include "engine/search/fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tarvelon {
namespace {

// Turns the table into member lists, one per heat. Empty seats (0) are left out, so a list can be
// shorter than the number of cars and a position in it no longer tells the car.
std::vector<std::vector<int>> heatsOf(const GridParams& params, const HeatTable& grid)
{
    std::vector<std::vector<int>> heats(static_cast<std::size_t>(params.heats));
    for (int h = 1; h <= params.heats; ++h)
        for (int c = 1; c <= params.cars; ++c)
            if (grid.at(h, c) != 0)
                heats[h - 1].push_back(grid.at(h, c) - 1);
    return heats;
}

// Scores the state independently of its running counts, by writing its members into a fresh table.
// They are packed from car 1 on in list order, so the columns are not real car assignments; the
// comparison rests on who shares a heat.
std::int64_t referenceScore(const GridParams& params, const MeetingState& state)
{
    auto table = std::make_unique<HeatTable>();
    for (int h = 0; h < state.heatCount(); ++h)
        for (int i = 0; i < state.heatSize(h); ++i)
            table->at(h + 1, i + 1) = state.member(h, i) + 1;
    return scoreGrid(params, *table);
}

// Same rebuild, counting drives in neighbouring heats; the heats must therefore keep their order.
std::int64_t referenceBackToBack(const GridParams& params, const MeetingState& state)
{
    auto table = std::make_unique<HeatTable>();
    for (int h = 0; h < state.heatCount(); ++h)
        for (int i = 0; i < state.heatSize(h); ++i)
            table->at(h + 1, i + 1) = state.member(h, i) + 1;
    return measureHeatOrder(params, *table).backToBack;
}

TEST(MeetingState, PredictsEverySwapAndKeepsItsCountsExact)
{
    struct Case {
        std::int32_t peoples, cars, heats;
        MeetingState::Focus focus;
        bool rest = false;
    };
    // Every focus (Spread weighs evenness in, so the objective is what is
    // predicted), two car caps, an empty seat (7/3/5), and small heats where
    // the two heats of a swap often share members (5/3/10); with rest, swaps
    // between neighbouring heats and drives back to back are common (5/3/10, 6/4/12).
    const Case cases[] = {{16, 4, 16, MeetingState::Focus::Repeats}, {16, 4, 32, MeetingState::Focus::Misses},
                          {7, 3, 5, MeetingState::Focus::Repeats},   {5, 3, 10, MeetingState::Focus::Misses},
                          {20, 5, 20, MeetingState::Focus::Misses},  {16, 4, 32, MeetingState::Focus::Spread},
                          {5, 3, 10, MeetingState::Focus::Spread},   {16, 4, 16, MeetingState::Focus::Repeats, true},
                          {5, 3, 10, MeetingState::Focus::Misses, true}, {6, 4, 12, MeetingState::Focus::Spread, true},
                          {7, 3, 5, MeetingState::Focus::Repeats, true}};
    // One generator with a fixed seed serves the whole list, so runs repeat, but adding or moving
    // a case changes the grids and swaps of those after it.
    Random random(21);
    for (const auto& c : cases) {
        const GridParams params = makeParams(c.peoples, c.cars, c.heats, 1);
        auto grid = std::make_unique<HeatTable>();
        ASSERT_TRUE(fillRandom(params, *grid, random));
        MeetingState state(c.peoples, heatsOf(params, *grid), c.focus, c.rest);
        ASSERT_EQ(state.score(), scoreGrid(params, *grid));
        // Without rest the state reports 0 back-to-back drives whatever the grid holds.
        ASSERT_EQ(state.backToBack(), c.rest ? measureHeatOrder(params, *grid).backToBack : 0);

        int swaps = 0;
        for (int attempt = 0; attempt < 3000; ++attempt) {
            const int from = static_cast<int>(random.below(static_cast<std::uint32_t>(c.heats)));
            const int to = static_cast<int>(random.below(static_cast<std::uint32_t>(c.heats)));
            // An empty heat has no member to draw, and the draws below need a range above zero.
            if (state.heatSize(from) == 0 || state.heatSize(to) == 0)
                continue;
            // Inside braces the draws are evaluated from left to right, so the same seed gives the
            // same swap with any compiler.
            const HeatSwap swap{state.member(from, static_cast<int>(random.below(static_cast<std::uint32_t>(state.heatSize(from))))), from,
                                state.member(to, static_cast<int>(random.below(static_cast<std::uint32_t>(state.heatSize(to))))), to};
            if (!state.isLegal(swap))
                continue;
            // Both values have to be taken before the swap is applied, as the prediction is made
            // from the current counts.
            const std::int64_t before = state.objective();
            const std::int64_t predicted = state.deltaOf(swap);
            state.apply(swap);
            ++swaps;
            ASSERT_EQ(state.objective() - before, predicted) << "swap " << swaps;
            // The prediction is checked at each swap, the full recounts only at every fiftieth, as
            // they go through the whole state.
            if (swaps % 50 == 0) {
                ASSERT_TRUE(state.matchesRecount()) << "swap " << swaps;
                ASSERT_EQ(state.score(), referenceScore(params, state)) << "swap " << swaps;
                if (c.rest) {
                    ASSERT_EQ(state.backToBack(), referenceBackToBack(params, state)) << "swap " << swaps;
                }
            }
        }
        // Guards against a case passing because nearly all of its 3000 attempts were skipped. More
        // than 300 swaps also means at least six full recounts.
        EXPECT_GT(swaps, 300) << c.peoples << "/" << c.cars << "/" << c.heats;
    }
}

TEST(MeetingState, MarksTheParticipantsOfTheBadPairsItCanRemove)
{
    // 0 and 1 meet twice; everybody misses somebody.
    const std::vector<std::vector<int>> heats = {{0, 1}, {0, 1}, {2, 3}, {4, 5}, {2, 4}, {3, 5}};
    const auto flagged = [&](MeetingState::Focus focus) {
        // Sorted because only the set of participants matters here, not the order in which the
        // state lists them.
        std::vector<int> list = MeetingState(6, heats, focus).conflicted();
        std::sort(list.begin(), list.end());
        return list;
    };
    // Pair 0-1 is the only one with two meetings, in the first two heats; the other four heats
    // each hold a different pair.
    EXPECT_EQ(flagged(MeetingState::Focus::Repeats), (std::vector<int>{0, 1}));
    EXPECT_EQ(flagged(MeetingState::Focus::Misses), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // With rest, 4 also drives two heats in a row (the fourth and fifth).
    std::vector<int> restless = MeetingState(6, heats, MeetingState::Focus::Repeats, true).conflicted();
    std::sort(restless.begin(), restless.end());
    // 0 and 1 also drive the first two heats in a row but are flagged already and must appear only
    // once, so 4 is the one newcomer.
    EXPECT_EQ(restless, (std::vector<int>{0, 1, 4}));
}

} // namespace
} // namespace tarvelon
