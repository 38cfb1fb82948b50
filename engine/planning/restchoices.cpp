#include "engine/planning/restchoices.h"

#include "engine/planning/order.h"
#include "engine/planning/score.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <tuple>

namespace tarvelon {

namespace {

// Swaps a walk from the best grid towards rest may weigh in all: enough for
// every meeting the window offers rest on, yet a few seconds at most on the
// largest tables, where the walk ends early with what it has.
constexpr std::int64_t MostSwapsWeighed = 20'000'000;

RestChoice choiceOf(const GridParams& params, std::unique_ptr<HeatTable> grid)
{
    RestChoice choice;
    choice.backToBack = measureHeatOrder(params, *grid).backToBack;
    const MeetingTotals totals = meetingTotals(params, *grid);
    choice.score = totals.score();
    choice.neverMeet = totals.misses;
    choice.twinPairs = twinPairs(params, *grid);
    // How often pairs meet, over every pair.
    const int peoples = params.peoples;
    std::vector<std::int32_t> met(static_cast<std::size_t>(peoples + 1) * static_cast<std::size_t>(peoples + 1), 0);
    for (int h = 1; h <= usedHeats(params); ++h) {
        for (int a = 1; a <= usedCars(params); ++a) {
            for (int b = a + 1; b <= usedCars(params); ++b) {
                const std::int32_t x = grid->at(h, a);
                const std::int32_t y = grid->at(h, b);
                if (x >= 1 && y >= 1 && x <= peoples && y <= peoples)
                    ++met[static_cast<std::size_t>(std::min(x, y)) * (peoples + 1) + std::max(x, y)];
            }
        }
    }
    choice.fewestMeetings = std::numeric_limits<std::int32_t>::max();
    for (int x = 1; x <= peoples; ++x) {
        for (int y = x + 1; y <= peoples; ++y) {
            const std::int32_t count = met[static_cast<std::size_t>(x) * (peoples + 1) + y];
            choice.fewestMeetings = std::min(choice.fewestMeetings, count);
            choice.mostMeetings = std::max(choice.mostMeetings, count);
        }
    }
    if (peoples < 2)
        choice.fewestMeetings = 0;
    choice.grid = std::move(grid);
    return choice;
}

RestChoice orderedChoiceOf(const GridParams& params, const HeatTable& grid)
{
    auto copy = std::make_unique<HeatTable>(grid);
    orderHeats(params, *copy);
    return choiceOf(params, std::move(copy));
}

// No worse on any of drives in a row, score and pairs that never meet.
bool dominates(const RestChoice& a, const RestChoice& b)
{
    return a.backToBack <= b.backToBack && a.score <= b.score && a.neverMeet <= b.neverMeet;
}

// One participant moving to another heat in the same car, and the one
// there moving the other way: every driver keeps his drives and his cars.
struct Swap {
    int car = 0;
    int from = 0;
    int to = 0;
};

// Walks from a grid in a fixed heat order towards fewer drives in a row, one
// swap at a time, each time the swap that removes some of them for the
// smallest rise in score: the points of the walk lie between the best grid
// and one with rest.
class RestWalk {
public:
    RestWalk(const GridParams& params, const HeatTable& grid)
        : grid_(std::make_unique<HeatTable>(grid)),
          heats_(usedHeats(params)),
          cars_(usedCars(params)),
          stride_(static_cast<std::size_t>(params.peoples) + 1),
          met_(stride_ * stride_, 0),
          drives_(stride_ * static_cast<std::size_t>(heats_ + 2), 0)
    {
        for (int h = 1; h <= heats_; ++h) {
            for (int a = 1; a <= cars_; ++a) {
                const std::int32_t x = seat(h, a);
                if (x == 0)
                    continue;
                drives(x, h) = 1;
                for (int b = a + 1; b <= cars_; ++b) {
                    if (const std::int32_t y = seat(h, b))
                        ++meetings(x, y), ++meetings(y, x);
                }
            }
        }
        for (std::int32_t p = 1; p <= params.peoples; ++p) {
            for (int h = 1; h < heats_; ++h)
                backToBack_ += drives(p, h) && drives(p, h + 1);
        }
        score_ = meetingTotals(params, grid).score();
    }

    std::int64_t backToBack() const { return backToBack_; }
    std::int64_t score() const { return score_; }
    const HeatTable& grid() const { return *grid_; }

    // The cheapest swap that lowers the drives in a row; none when no swap does
    // or the budget is spent.
    std::optional<Swap> fewerInARow(std::int64_t& budget, const std::atomic<bool>* stop)
    {
        return cheapestSwap(budget, stop, true);
    }
    // The swap that lowers the score most without more drives in a row; none
    // when no swap does or the budget is spent.
    std::optional<Swap> lowerScore(std::int64_t& budget, const std::atomic<bool>* stop)
    {
        return cheapestSwap(budget, stop, false);
    }

    void apply(const Swap& swap)
    {
        backToBack_ = backToBackAfter(swap);
        score_ += scoreChange(swap);
        const std::int32_t x = seat(swap.from, swap.car);
        const std::int32_t y = seat(swap.to, swap.car);
        move(x, swap.from, swap.to, swap.car);
        move(y, swap.to, swap.from, swap.car);
    }

private:
    std::optional<Swap> cheapestSwap(std::int64_t& budget, const std::atomic<bool>* stop, bool fewerDrivesInARow)
    {
        std::optional<Swap> chosen;
        std::tuple<std::int64_t, std::int64_t> cheapest{fewerDrivesInARow ? std::numeric_limits<std::int64_t>::max() : 0, 0};
        for (int from = 1; from <= heats_; ++from) {
            for (int car = 1; car <= cars_; ++car) {
                const std::int32_t x = seat(from, car);
                // Only a driver with a drive in a row can take one away.
                if (x == 0 || (fewerDrivesInARow && !(drives(x, from - 1) || drives(x, from + 1))))
                    continue;
                for (int to = fewerDrivesInARow ? 1 : from + 1; to <= heats_; ++to) {
                    const std::int32_t y = seat(to, car);
                    if (to == from || y == 0 || drives(x, to) || drives(y, from))
                        continue;
                    if (--budget < 0 || ((budget & 0xFFF) == 0 && stopRequested(stop)))
                        return std::nullopt;
                    const Swap swap{car, from, to};
                    const std::int64_t fewer = backToBack_ - backToBackAfter(swap);
                    if (fewerDrivesInARow ? fewer <= 0 : fewer < 0)
                        continue;
                    const std::tuple<std::int64_t, std::int64_t> cost{scoreChange(swap), -fewer};
                    if (cost < cheapest) {
                        cheapest = cost;
                        chosen = swap;
                    }
                }
            }
        }
        return chosen;
    }

    std::int32_t seat(int heat, int car) const { return grid_->at(heat, car); }
    std::int32_t& meetings(std::int32_t x, std::int32_t y) { return met_[static_cast<std::size_t>(x) * stride_ + y]; }
    std::uint8_t& drives(std::int32_t p, int heat) { return drives_[static_cast<std::size_t>(heat) * stride_ + p]; }

    // x leaves `from` for `to`, taking over the seat in `car` there (the other occupant moves first or next).
    void move(std::int32_t x, int from, int to, int car)
    {
        for (int c = 1; c <= cars_; ++c) {
            const std::int32_t z = seat(from, c);
            if (c != car && z != 0)
                --meetings(x, z), --meetings(z, x);
        }
        for (int c = 1; c <= cars_; ++c) {
            const std::int32_t z = seat(to, c);
            if (c != car && z != 0)
                ++meetings(x, z), ++meetings(z, x);
        }
        drives(x, from) = 0;
        drives(x, to) = 1;
        grid_->at(to, car) = x;
    }

    // The score change of one participant leaving a heat's others and joining
    // another's; the two heats share no pair with the mover in both, since
    // neither swapped driver is in the other's heat.
    std::int64_t scoreChange(const Swap& swap)
    {
        const std::int32_t x = seat(swap.from, swap.car);
        const std::int32_t y = seat(swap.to, swap.car);
        std::int64_t change = 0;
        for (int c = 1; c <= cars_; ++c) {
            if (c == swap.car)
                continue;
            const std::int32_t stays = seat(swap.from, c);
            const std::int32_t there = seat(swap.to, c);
            // A participant in both heats meets each swapped driver as often as before.
            if (stays != 0 && !drives(stays, swap.to))
                change += leaveScoreChange(meetings(x, stays)) + joinScoreChange(meetings(y, stays));
            if (there != 0 && !drives(there, swap.from))
                change += leaveScoreChange(meetings(y, there)) + joinScoreChange(meetings(x, there));
        }
        return change;
    }

    std::int64_t backToBackAfter(const Swap& swap)
    {
        const std::int32_t x = seat(swap.from, swap.car);
        const std::int32_t y = seat(swap.to, swap.car);
        const std::int64_t before = around(x, swap) + around(y, swap);
        drives(x, swap.from) = 0, drives(x, swap.to) = 1;
        drives(y, swap.to) = 0, drives(y, swap.from) = 1;
        const std::int64_t after = around(x, swap) + around(y, swap);
        drives(x, swap.from) = 1, drives(x, swap.to) = 0;
        drives(y, swap.to) = 1, drives(y, swap.from) = 0;
        return backToBack_ - before + after;
    }

    // p's drives in a row over the links next to the two heats (link h joins
    // heats h and h + 1), each link once where the heats are neighbours.
    std::int64_t around(std::int32_t p, const Swap& swap)
    {
        std::array<int, 4> links{swap.from - 1, swap.from, swap.to - 1, swap.to};
        std::sort(links.begin(), links.end());
        std::int64_t count = 0;
        for (std::size_t i = 0; i < links.size(); ++i) {
            const int h = links[i];
            if (h < 1 || h >= heats_ || (i > 0 && links[i - 1] == h))
                continue;
            count += drives(p, h) && drives(p, h + 1);
        }
        return count;
    }

    std::unique_ptr<HeatTable> grid_;
    int heats_;
    int cars_;
    std::size_t stride_;
    std::vector<std::int32_t> met_;
    std::vector<std::uint8_t> drives_;
    std::int64_t backToBack_ = 0;
    std::int64_t score_ = 0;
};

} // namespace

namespace {

// Where the walk from `best` passes between the ends, up to two grids: the
// points of the walk nearest a third and two thirds of the way from the
// best grid's drives in a row to none. A replay of the walk gives each.
std::vector<RestChoice> choicesBetween(const GridParams& params, const HeatTable& best, const std::atomic<bool>* stop)
{
    std::vector<Swap> swaps;
    // After each step of the walk: swaps made so far, drives in a row.
    std::vector<std::size_t> ends{0};
    std::vector<std::int64_t> backToBack;
    {
        RestWalk walk(params, best);
        backToBack.push_back(walk.backToBack());
        std::int64_t budget = MostSwapsWeighed;
        while (walk.backToBack() > 0 && !stopRequested(stop)) {
            const std::optional<Swap> swap = walk.fewerInARow(budget, stop);
            if (!swap)
                break;
            walk.apply(*swap);
            swaps.push_back(*swap);
            // Then back down in score as far as swaps go without more drives in a row.
            while (const std::optional<Swap> better = walk.lowerScore(budget, stop)) {
                walk.apply(*better);
                swaps.push_back(*better);
            }
            ends.push_back(swaps.size());
            backToBack.push_back(walk.backToBack());
        }
    }
    if (backToBack.size() < 3)
        return {};
    std::vector<std::size_t> steps;
    for (const double share : {1.0 / 3.0, 2.0 / 3.0}) {
        const auto wanted = static_cast<std::int64_t>(static_cast<double>(backToBack.front()) * (1.0 - share) + 0.5);
        std::size_t step = 1;
        for (std::size_t i = 1; i + 1 < backToBack.size(); ++i) {
            if (std::llabs(backToBack[i] - wanted) < std::llabs(backToBack[step] - wanted))
                step = i;
        }
        if (std::find(steps.begin(), steps.end(), step) == steps.end())
            steps.push_back(step);
    }
    std::vector<RestChoice> between;
    RestWalk replay(params, best);
    std::size_t done = 0;
    for (const std::size_t step : steps) {
        while (done < ends[step])
            replay.apply(swaps[done++]);
        between.push_back(orderedChoiceOf(params, replay.grid()));
    }
    return between;
}

} // namespace

std::vector<RestChoice> restChoicesOf(const GridParams& params, const HeatTable& restful, const HeatTable& best,
                                      const std::atomic<bool>* stop)
{
    std::vector<RestChoice> found;
    found.push_back(orderedChoiceOf(params, restful));
    found.push_back(orderedChoiceOf(params, best));
    if (found.front().backToBack < found.back().backToBack) {
        for (RestChoice& between : choicesBetween(params, *found.back().grid, stop))
            found.push_back(std::move(between));
    }
    // The trade-off's front: by drives in a row, each choice with a lower
    // score than every one before (among equals, fewer pairs that never meet).
    std::stable_sort(found.begin(), found.end(), [](const RestChoice& a, const RestChoice& b) {
        return std::tuple(a.backToBack, a.score, a.neverMeet) < std::tuple(b.backToBack, b.score, b.neverMeet);
    });
    std::vector<RestChoice> choices;
    for (RestChoice& choice : found) {
        if (choices.empty() || (choice.score < choices.back().score && choice.backToBack > choices.back().backToBack))
            choices.push_back(std::move(choice));
    }
    return choices;
}

std::vector<RestChoice> restChoices(const GridParams& params, const HeatTable& grid, const ImproveOptions& options,
                                    const std::atomic<bool>* stop)
{
    std::vector<std::unique_ptr<HeatTable>> ends;
    for (const bool rest : {true, false}) {
        auto candidate = std::make_unique<HeatTable>(grid);
        ImproveOptions asked = options;
        asked.rest = rest;
        if (!improveGrid(params, *candidate, asked, stop).failure)
            ends.push_back(std::move(candidate));
    }
    if (ends.size() == 2)
        return restChoicesOf(params, *ends[0], *ends[1], stop);
    std::vector<RestChoice> choices;
    if (ends.size() == 1)
        choices.push_back(orderedChoiceOf(params, *ends[0]));
    return choices;
}

std::size_t recommendedRestChoice(const std::vector<RestChoice>& choices)
{
    std::size_t recommended = 0;
    for (std::size_t i = 1; i < choices.size(); ++i) {
        if (choices[i].neverMeet < choices[recommended].neverMeet)
            recommended = i;
    }
    return recommended;
}

} // namespace tarvelon
