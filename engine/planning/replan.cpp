/*
 * Plans the heats still to run after a meeting's lineup changes, or improves them with the raced
 * ones held fixed. Both entry points reduce their work to a seat plan and hand it to planNewHeats,
 * which searches, writes the seats to a scratch grid, reads them back and touches the rows it was
 * given only once they agree with the plan. replanGrid passes its caller's grid directly, while
 * improveAfterFixedHeats passes a copy and keeps the result only if it is better. Scores count the
 * raced heats as well, since pairs that met there have already met.
 */
#include "engine/planning/replan.h"

#include "engine/planning/order.h"

#include "engine/planning/random.h"
#include "engine/replan/car_seating.h"
#include "engine/replan/lineup.h"
#include "engine/replan/plan_search.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvelon {

using replan::Heats;

namespace {

using Clock = std::chrono::steady_clock;

// Rows are 1-based and both ends count; a last row before the first gives no heats. Empty seats
// drop out, so 5 0 3 becomes {5, 3}, but an empty row still adds an empty heat, which keeps index
// h - firstRow in step with the grid.
Heats heatsOfRows(const HeatTable& grid, int firstRow, int lastRow, int cars)
{
    Heats heats;
    for (int h = firstRow; h <= lastRow; ++h) {
        auto& heat = heats.emplace_back();
        for (int c = 1; c <= cars; ++c) {
            if (grid.at(h, c) != 0)
                heat.push_back(grid.at(h, c));
        }
    }
    return heats;
}

// What the search and the seating made of the new heats.
struct PlannedHeats {
    std::int64_t startScore = 0;
    std::int64_t bestScore = 0;
    std::int64_t lowerBound = 0;
    long long carExcess = 0;
    bool stopped = false;
    std::uint64_t moves = 0;
    bool seated = false; // the written rows hold the plan searched and score bestScore
    std::int64_t backToBack = 0; // in the new heats and across the seam, as written
};

Heats heatsOfSeats(const replan::SeatPlan& plan)
{
    Heats heats;
    // The seats lie heat after heat, plan.cars to a heat, so with 4 cars heat 2 starts at index 4.
    // The test for cars ends the loop at once for zero, where the step would never advance.
    for (std::size_t first = 0; plan.cars > 0 && first < plan.seats.size(); first += static_cast<std::size_t>(plan.cars)) {
        auto& heat = heats.emplace_back();
        for (int c = 0; c < plan.cars; ++c) {
            if (plan.seats[first + c] != 0)
                heat.push_back(plan.seats[first + c]);
        }
    }
    return heats;
}

// Searches the seats of the new heats from `plan` and writes them after the
// fixed rows of `grid` only once they check out.
PlannedHeats planNewHeats(int peoples, int cars, int fixedHeats, replan::SeatPlan plan, HeatTable& grid,
                          const replan::PlanBudget& budget, std::uint64_t seed, bool rest,
                          const std::atomic<bool>* stop, ProgressSink* progress)
{
    PlannedHeats planned;
    const Heats fixed = heatsOfRows(grid, 1, fixedHeats, cars);
    const Heats start = heatsOfSeats(plan);
    std::vector<int> drives(static_cast<std::size_t>(peoples) + 1, 0);
    std::vector<int> sizes;
    for (const auto& heat : start) {
        sizes.push_back(static_cast<int>(heat.size()));
        for (const int p : heat)
            ++drives[p];
    }
    planned.lowerBound = replan::planLowerBound(peoples, fixed, drives, sizes);

    Random random(seed);
    replan::PlanState state(peoples, fixed, start);
    replan::PlanRest restRule;
    restRule.keep = rest;
    // The seam with the raced heats counts as two heats in a row too, so the last raced heat's
    // drivers are marked. With nothing raced there is no such heat, and fixed.back() would read an
    // empty vector.
    if (rest && fixedHeats > 0) {
        restRule.inLastRaced.assign(static_cast<std::size_t>(peoples) + 1, 0);
        for (const int p : fixed.back())
            if (p >= 1 && p <= peoples)
                restRule.inLastRaced[static_cast<std::size_t>(p)] = 1;
    }
    const replan::PlanOutcome outcome =
        replan::annealPlan(state, plan, planned.lowerBound, budget, random, stop, progress, restRule);
    planned.startScore = outcome.startScore;
    planned.bestScore = outcome.bestScore;
    planned.carExcess = outcome.bestExcess;
    planned.stopped = outcome.stopped;
    planned.moves = outcome.moves;

    // The seats go to a scratch grid first, so both early returns below leave the caller's grid as
    // it came.
    auto seatedGrid = std::make_unique<HeatTable>();
    seatedGrid->copyFrom(grid, fixedHeats, cars);
    plan.seats = outcome.bestSeats;
    replan::writeSeats(plan, fixedHeats, *seatedGrid);
    const int lastRow = fixedHeats + static_cast<int>(start.size());
    // The rows as written, read back: nobody twice in a heat, every heat as
    // full as planned, and the score the search counted.
    const Heats written = heatsOfRows(*seatedGrid, fixedHeats + 1, lastRow, cars);
    for (std::size_t h = 0; h < written.size(); ++h) {
        // A sorted copy brings a participant seated twice side by side, where adjacent_find sees
        // them; the order of seats in the heat is untouched.
        auto members = written[h];
        std::sort(members.begin(), members.end());
        if (members.size() != start[h].size() || std::adjacent_find(members.begin(), members.end()) != members.end())
            return planned;
    }
    if (replan::PlanState::scoreOf(peoples, fixed, written) != outcome.bestScore)
        return planned;
    for (int h = fixedHeats + 1; h <= lastRow; ++h)
        std::copy_n(seatedGrid->row(h) + 1, cars, grid.row(h) + 1);
    // Rest between drives: the full new heats change places after the raced
    // ones; short heats keep their place at the end, where the empty seats go.
    int lastFull = fixedHeats;
    // Three raced heats and new ones of 4, 4 and 3 with 4 cars: lastFull goes from 3 to 5 and
    // stops at the heat of 3, while lastRow is 6. The index is that of the heat after lastFull,
    // counted from 0.
    while (lastFull < lastRow && start[static_cast<std::size_t>(lastFull - fixedHeats)].size() == static_cast<std::size_t>(cars))
        ++lastFull;
    GridParams whole;
    whole.peoples = peoples;
    whole.cars = cars;
    whole.heats = lastRow;
    // Measured before any heat moves, as the mark the reordering must not exceed.
    const std::int64_t searched = measureHeatOrder(whole, grid, fixedHeats).backToBack;
    // From here the scratch grid serves as the backup of the search's own order.
    seatedGrid->copyFrom(grid, lastRow, cars);
    if (lastFull - fixedHeats > 1) {
        // The span ends at the last full heat, so the short heats lie outside what is ordered
        // here.
        GridParams fullSpan = whole;
        fullSpan.heats = lastFull;
        orderHeats(fullSpan, grid, fixedHeats);
    }
    // The short heats among themselves, after the last full one.
    if (lastRow - lastFull > 1)
        orderHeats(whole, grid, lastFull);
    // Ordered apart, the two parts may meet worse than the search left them.
    planned.backToBack = measureHeatOrder(whole, grid, fixedHeats).backToBack;
    if (planned.backToBack > searched) {
        // For instance, 2 drives in a row as searched and 3 after ordering bring the searched
        // order back, along with its count.
        grid.copyFrom(*seatedGrid, lastRow, cars);
        planned.backToBack = searched;
    }
    planned.seated = true;
    return planned;
}

// Fewest and most meetings of one pair over the whole meeting.
std::pair<std::int32_t, std::int32_t> meetingSpread(const GridParams& params, const HeatTable& grid)
{
    const int peoples = params.peoples;
    // Without a pair the minimum below would stay at INT32_MAX.
    if (peoples < 2)
        return {0, 0};
    const auto stride = static_cast<std::size_t>(peoples) + 1;
    std::vector<std::int32_t> meet(stride * stride, 0);
    for (const auto& heat : heatsOfRows(grid, 1, usedHeats(params), usedCars(params))) {
        for (std::size_t i = 0; i < heat.size(); ++i) {
            // The smaller number picks the row, so both seat orders of a pair land in one cell:
            // for 4 participants the stride is 5 and the pair 2 and 4 uses cell 2 * 5 + 4 = 14.
            for (std::size_t j = i + 1; j < heat.size(); ++j)
                ++meet[static_cast<std::size_t>(std::min(heat[i], heat[j])) * stride + std::max(heat[i], heat[j])];
        }
    }
    std::int32_t fewest = INT32_MAX;
    std::int32_t most = 0;
    for (int p = 1; p < peoples; ++p) {
        for (int q = p + 1; q <= peoples; ++q) {
            fewest = std::min(fewest, meet[static_cast<std::size_t>(p) * stride + q]);
            most = std::max(most, meet[static_cast<std::size_t>(p) * stride + q]);
        }
    }
    return {fewest, most};
}

// Its text promises an unchanged grid, so it fits only returns made before the caller's rows are
// written.
Failure lostPlan()
{
    return Failure{Failure::Kind::FailedFinalCheck, "Не удалось расставить новые заезды: расстановка осталась прежней."};
}

} // namespace

std::optional<Failure> checkLineupChange(const GridParams& params, const HeatTable& grid, const LineupChange& change)
{
    if (params.peoples < 1 || params.peoples > MaxPeoples || params.cars < 0 || params.cars > MaxCars ||
        params.heats < 0 || params.heats > MaxHeats)
        return refusal("Нет расстановки, которую можно изменить.");
    if (change.heatsRun < 0 || change.heatsRun > params.heats)
        return refusal("Проведено заездов: " + std::to_string(change.heatsRun) + " — должно быть от 0 до " +
                       std::to_string(params.heats) + ".");
    for (const std::int32_t p : change.leaving) {
        if (p < 1 || p > params.peoples)
            return refusal("Участника " + std::to_string(p) + " нет: номера от 1 до " +
                           std::to_string(params.peoples) + ".");
    }
    if (change.joining < 0)
        return refusal("Число новых участников не может быть отрицательным.");
    if (std::int64_t{params.peoples} + change.joining > MaxPeoples)
        return refusal("Участников не может быть больше " + std::to_string(MaxPeoples) + ".");
    // Before the first heat a change that leaves no heat to plan would leave
    // a meeting of no heats at all; after raced heats it ends the meeting there.
    if (change.heatsRun == 0 && !replan::allocate(replan::makeLineup(params, grid, change), 1)) {
        // Flags rather than a subtraction, so a number listed twice leaves once: 5 participants,
        // leaving 2, 2 and 4, with 1 joining, makes 3 + 1 = 4 present.
        std::vector<bool> leaves(static_cast<std::size_t>(params.peoples) + 1, false);
        for (const std::int32_t p : change.leaving)
            leaves[p] = true;
        const auto present = static_cast<int>(std::count(leaves.begin() + 1, leaves.end(), false)) + change.joining;
        if (present == 0)
            return refusal("Уходят все участники, а заездов еще не было: расставлять некого.");
        if (present >= replan::leastHeatSize(params.cars))
            return refusal("Нет расстановки, которую можно изменить.");
        return refusal("Остается участников: " + std::to_string(present) +
                       " — этого мало для заезда: в каждом должно быть не меньше двух участников.");
    }
    return std::nullopt;
}

ReplanChoices replanChoices(const GridParams& params, const HeatTable& grid, const LineupChange& change)
{
    return replan::choicesFor(replan::makeLineup(params, grid, change));
}

ReplanResult replanGrid(const GridParams& params, HeatTable& grid, const LineupChange& change,
                        const ReplanOptions& options, const std::atomic<bool>* stop, ProgressSink* progress)
{
    const Clock::time_point start = Clock::now();
    ReplanResult result;
    // Set before the checks so that a refused change still reports the meeting it was asked for.
    result.params = params;
    if (auto failure = checkLineupChange(params, grid, change)) {
        result.failure = std::move(failure);
        return result;
    }
    const replan::Lineup lineup = replan::makeLineup(params, grid, change);
    const ReplanChoices choices = replan::choicesFor(lineup);
    std::int32_t newHeats = choices.counts[choices.preselected].newHeats;
    // A negative count keeps the preselected one; a count asked for must be among those offered,
    // so 0 passes only when it is listed.
    if (options.newHeats >= 0) {
        newHeats = options.newHeats;
        const bool offered = std::any_of(choices.counts.begin(), choices.counts.end(),
                                         [&](const ReplanCount& count) { return count.newHeats == newHeats; });
        if (!offered) {
            const std::string count = "Новых заездов не может быть " + std::to_string(newHeats);
            // One car races one participant a heat: only the drives still due limit the count.
            result.failure = refusal(lineup.cars == 1 ? count + ": с одной машиной их не больше " +
                                                            std::to_string(choices.counts.back().newHeats) + "."
                                                      : count + ": в каждом должно быть не меньше двух участников.");
            return result;
        }
    }
    std::optional<replan::Allocation> allocation = replan::allocate(lineup, newHeats);
    if (!allocation)
        allocation = replan::allocate(lineup, 0); // only the count 0 is offered then
    replan::layOutHeats(lineup, *allocation, newHeats);

    const int cars = usedCars(params);
    const std::uint64_t seed = options.seed ? *options.seed : freshSeed();
    // One generator feeds the seating, the fallback plan and then the search seed. The order of
    // these draws is part of what a seed repeats: another draw in between would change the plan.
    Random random(seed);
    // Heats that can be driven with every car's fair share when there are
    // such; otherwise heats of the drives, seated as fairly as they allow.
    std::optional<replan::SeatPlan> seats = replan::fairSeating(
        lineup.peoples, cars, change.heatsRun, allocation->drives, allocation->heatSizes, grid, random);
    if (!seats) {
        const Heats startHeats = replan::initialPlan(allocation->drives, allocation->heatSizes, random);
        if (startHeats.size() != allocation->heatSizes.size()) {
            result.failure = lostPlan();
            return result;
        }
        seats = replan::seatInCars(lineup.peoples, cars, change.heatsRun, startHeats, grid, stop);
    }
    // The low bit makes the search seed odd and so never zero. The grid's new rows change inside
    // this call, and only if it reports seated.
    const PlannedHeats planned =
        planNewHeats(lineup.peoples, cars, change.heatsRun, std::move(*seats), grid,
                     {options.seconds, options.maxMoves}, random.next() | 1, options.rest, stop, progress);
    if (!planned.seated) {
        result.failure = lostPlan();
        return result;
    }
    // Six raced heats and four new ones make a meeting of ten. The head count is that of the
    // numbers, so those who left still have theirs.
    result.params = makeParams(lineup.peoples, params.cars, change.heatsRun + newHeats, params.tries);
    result.newHeats = newHeats;
    result.seatsEach = choices.seatsEach;
    result.lateDrivesFewest = allocation->lateFewest;
    result.lateDrivesMost = allocation->lateMost;
    result.everyoneReaches = allocation->everyoneReaches;
    result.bestScore = planned.bestScore;
    result.lowerBound = planned.lowerBound;
    result.reachedBound = planned.bestScore <= planned.lowerBound;
    result.stopped = planned.stopped;
    result.moves = planned.moves;
    result.carExcess = planned.carExcess;
    result.backToBack = planned.backToBack;
    // Asked of the new params and the finished grid, so it has to follow both.
    result.restImpossible = options.rest && !restCanBeKept(result.params, grid, change.heatsRun);
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

ReplanOptions withSeedRule(ReplanOptions options)
{
    if (options.seed && options.maxMoves == 0) {
        // Two seconds become 10,000,000 moves. At least one move is set, because 0 stands for no
        // limit; a caller's own limit, or a run without a seed, passes through unchanged.
        options.maxMoves = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(options.seconds * ReplanMovesPerSecond));
        options.seconds = 0;
    }
    return options;
}

ImproveResult improveAfterFixedHeats(const GridParams& params, HeatTable& grid, std::int32_t fixedHeats,
                                     const ImproveOptions& options, const std::atomic<bool>* stop,
                                     ProgressSink* progress)
{
    const Clock::time_point start = Clock::now();
    ImproveResult result;
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    const int peoples = params.peoples;
    // A count beyond the meeting is pulled into range: 12 of 8 heats means 8, which leaves no heat
    // to improve.
    fixedHeats = std::clamp(fixedHeats, 0, heats);
    const Heats fixed = heatsOfRows(grid, 1, fixedHeats, cars);
    const Heats current = heatsOfRows(grid, fixedHeats + 1, heats, cars);
    // Numbers are checked before the search, which counts drives in a vector indexed by
    // participant.
    for (const auto& heat : current) {
        for (const int p : heat) {
            if (p < 1 || p > peoples) {
                result.failure = improveFailure(Failure::Kind::BrokenEntry);
                return result;
            }
        }
    }
    result.startScore = replan::PlanState::scoreOf(peoples, fixed, current);
    // Stays at the present score unless the trial is taken over, so a rejected or failed search
    // reports no gain.
    result.bestScore = result.startScore;
    const std::uint64_t seed = options.seed ? *options.seed : freshSeed();
    // A seed promises the same grid again: the work, not the clock, ends the run.
    replan::PlanBudget budget{options.seconds, options.maxMoves};
    if (options.fixedWork && budget.maxMoves == 0) {
        budget.maxMoves = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(options.seconds * ReplanMovesPerSecond));
        budget.seconds = 0;
    }
    auto trial = std::make_unique<HeatTable>();
    trial->copyFrom(grid, heats, cars);
    const PlannedHeats planned =
        planNewHeats(peoples, cars, fixedHeats, replan::seatsOfRows(peoples, cars, fixedHeats, heats, grid), *trial,
                     budget, seed, options.rest, stop, progress);
    result.lowerBound = planned.lowerBound;
    result.stopped = planned.stopped;
    result.moves = planned.moves;
    if (!planned.seated) {
        result.failure = improveFailure(Failure::Kind::FailedFinalCheck);
    } else {
        // Never a worse grid, nor one with cars shared less fairly than before;
        // with rest, fewer drives in two heats in a row may cost score.
        const std::int64_t restBefore = options.rest ? measureHeatOrder(params, grid, fixedHeats).backToBack : 0;
        const std::int64_t restAfter = options.rest ? planned.backToBack : 0;
        // With rest, going from 3 drives in a row to 1 is taken even if the score rises from 40 to
        // 42, while 3 against 3 needs a lower score. Without rest both counts are 0 and the score
        // alone decides.
        const bool better = restAfter < restBefore || (restAfter == restBefore && planned.bestScore < result.startScore);
        if (better &&
            replan::carShareExcess(peoples, cars, heats, *trial) <= replan::carShareExcess(peoples, cars, heats, grid)) {
            grid.copyFrom(*trial, heats, cars);
            result.bestScore = planned.bestScore;
        }
    }
    result.reachedBound = result.bestScore <= result.lowerBound;
    // Read from the grid that stays, whether or not the trial replaced it.
    const auto [fewest, most] = meetingSpread(params, grid);
    result.fewestMeetings = fewest;
    result.mostMeetings = most;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

} // namespace tarvelon
