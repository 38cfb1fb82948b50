#include "engine/planning/restchoices.h"

#include "engine/planning/order.h"
#include "engine/planning/score.h"

#include <algorithm>
#include <tuple>

namespace tarvelon {

namespace {

RestChoice choiceOf(const GridParams& params, std::unique_ptr<HeatTable> grid, const ImproveResult& improved)
{
    RestChoice choice;
    choice.backToBack = measureHeatOrder(params, *grid).backToBack;
    const MeetingTotals totals = meetingTotals(params, *grid);
    choice.score = totals.score();
    choice.neverMeet = totals.misses;
    choice.fewestMeetings = improved.fewestMeetings;
    choice.mostMeetings = improved.mostMeetings;
    choice.twinPairs = twinPairs(params, *grid);
    choice.grid = std::move(grid);
    return choice;
}

// No worse on any of drives in a row, score and pairs that never meet.
bool dominates(const RestChoice& a, const RestChoice& b)
{
    return a.backToBack <= b.backToBack && a.score <= b.score && a.neverMeet <= b.neverMeet;
}

} // namespace

std::vector<RestChoice> restChoices(const GridParams& params, const HeatTable& grid, const ImproveOptions& options,
                                    const std::atomic<bool>* stop)
{
    std::vector<RestChoice> found;
    for (const bool rest : {true, false}) {
        auto candidate = std::make_unique<HeatTable>(grid);
        ImproveOptions asked = options;
        asked.rest = rest;
        const ImproveResult improved = improveGrid(params, *candidate, asked, stop);
        if (improved.failure)
            continue;
        // Without rest, the order with the fewest drives in a row of the best grid.
        if (!rest)
            orderHeats(params, *candidate);
        found.push_back(choiceOf(params, std::move(candidate), improved));
    }
    std::vector<RestChoice> choices;
    for (std::size_t i = 0; i < found.size(); ++i) {
        bool beaten = false;
        for (std::size_t j = 0; j < found.size() && !beaten; ++j)
            beaten = j != i && dominates(found[j], found[i]) && (!dominates(found[i], found[j]) || j < i);
        if (!beaten)
            choices.push_back(std::move(found[i]));
    }
    std::sort(choices.begin(), choices.end(), [](const RestChoice& a, const RestChoice& b) {
        return std::tuple(a.backToBack, a.score) < std::tuple(b.backToBack, b.score);
    });
    return choices;
}

} // namespace tarvelon
