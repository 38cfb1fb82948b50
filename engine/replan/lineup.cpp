/*
 * Turns a grid whose first heats are already run, plus the participants who leave and join, into
 * numbers from which the remaining heats can be planned. The path starts at makeLineup, whose
 * lineup the later functions only read. For one count of new heats, allocate decides how many
 * drives each participant gets, and layOutHeats then turns that allocation into heat sizes, using
 * seatsFit to reject sizes that no seating can satisfy. choicesFor runs allocate over the possible
 * counts and picks one to preselect. Nothing here decides who sits in which heat or car.
 */
#include "engine/replan/lineup.h"

#include <algorithm>
#include <utility>
#include <functional>

namespace tarvelon::replan {

// Rows up to change.heatsRun fill done and carUse, while total counts every used row, since the
// target is what the old grid promised. Newcomers are numbered after the old participants, and
// those leaving keep their numbers, so indices into the grid stay valid.
Lineup makeLineup(const GridParams& params, const HeatTable& grid, const LineupChange& change)
{
    Lineup lineup;
    const int oldPeoples = params.peoples;
    lineup.peoples = oldPeoples + change.joining;
    lineup.cars = usedCars(params);
    lineup.heatsRun = change.heatsRun;
    // Participants and cars count from 1, so slot 0 stays unused; it also keeps the max_element
    // calls below off an empty range.
    const auto slots = static_cast<std::size_t>(lineup.peoples) + 1;
    lineup.done.assign(slots, 0);
    lineup.need.assign(slots, 0);
    lineup.late.assign(slots, false);
    const auto carStride = static_cast<std::size_t>(lineup.cars) + 1;
    lineup.carUse.assign(slots * carStride, 0);
    std::vector<int> total(slots, 0);
    for (int h = 1; h <= usedHeats(params); ++h) {
        for (int c = 1; c <= lineup.cars; ++c) {
            const std::int32_t p = grid.at(h, c);
            if (p < 1 || p > oldPeoples)
                continue;
            ++total[p];
            if (h <= change.heatsRun) {
                ++lineup.done[p];
                ++lineup.carUse[static_cast<std::size_t>(p) * carStride + c];
            }
        }
    }
    lineup.leastCarUse.assign(slots, 0);
    if (lineup.cars > 0) {
        for (std::size_t p = 1; p < slots; ++p) {
            const auto first = lineup.carUse.begin() + static_cast<std::ptrdiff_t>(p * carStride + 1);
            lineup.leastCarUse[p] = *std::min_element(first, first + lineup.cars);
        }
    }
    // The target is the largest total in the old grid. With 6 promised and 4 done, a participant
    // still needs 2; a newcomer needs all 6.
    lineup.seatsEach = *std::max_element(total.begin(), total.end());
    std::vector<bool> leaving(slots, false);
    for (const std::int32_t p : change.leaving)
        leaving[p] = true;
    // Someone leaving keeps need 0 from the assign above, which is what keeps them out of every
    // later allocation.
    for (int p = 1; p <= lineup.peoples; ++p) {
        lineup.late[p] = p > oldPeoples;
        if (!leaving[p])
            lineup.need[p] = std::max(0, lineup.seatsEach - lineup.done[p]);
    }
    return lineup;
}

namespace {

// Raises the totals done + drives of `group`, lowest first (the lower
// number first among equals), by at most `seats` drives, none past its limit.
// Returns the seats used.
long long fillUp(const Lineup& lineup, const std::vector<int>& group, const std::vector<int>& limit,
                 long long seats, std::vector<int>& drives)
{
    // Drives it takes to raise the group to `level`, where nobody gives back drives already done
    // and nobody passes their limit. It never falls as the level rises, which the binary search
    // relies on.
    const auto given = [&](long long level) {
        long long sum = 0;
        for (const int p : group)
            sum += std::clamp<long long>(level - lineup.done[p], 0, limit[p]);
        return sum;
    };
    long long low = 0;
    long long high = 0;
    for (const int p : group)
        high = std::max<long long>(high, lineup.done[p] + limit[p]);
    // Everyone gets their full limit; this also handles an empty group.
    if (given(high) <= seats) {
        for (const int p : group)
            drives[p] = limit[p];
        return given(high);
    }
    // The highest level every member of the group can be raised to.
    while (low < high) {
        // Rounds up so that low = mid always makes progress; rounding down would loop forever once
        // high is low + 1.
        const long long mid = (low + high + 1) / 2;
        if (given(mid) <= seats)
            low = mid;
        else
            high = mid - 1;
    }
    long long used = 0;
    for (const int p : group) {
        drives[p] = static_cast<int>(std::clamp<long long>(low - lineup.done[p], 0, limit[p]));
        used += drives[p];
    }
    // One more level would cost more than the seats left, so a single pass of one extra drive each
    // uses them up. With done 2, 0, 1, limits of 3 and 5 seats, level 2 takes 3 drives, and the
    // two left go to the first two: totals 3, 3, 2.
    for (const int p : group) {
        if (used == seats)
            break;
        if (lineup.done[p] + drives[p] == low && drives[p] < limit[p]) {
            ++drives[p];
            ++used;
        }
    }
    return used;
}

// Whether, for every car, the drives that the fair shares leave no other
// car for fit one a heat.
bool carsFit(const Lineup& lineup, const std::vector<int>& drives, int newHeats)
{
    const int cars = lineup.cars;
    const auto stride = static_cast<std::size_t>(cars) + 1;
    std::vector<long long> forced(stride, 0);
    std::vector<int> room(stride, 0);
    for (int p = 1; p <= lineup.peoples; ++p) {
        if (drives[p] == 0)
            continue;
        // Fair share of one car, rounded up: 6 drives in all over 4 cars allow 2 in each.
        const int share = (lineup.done[p] + drives[p] + cars - 1) / cars;
        // No car has room past share - leastCarUse, and all of them together at
        // least share * cars - done: drives within the gap force nothing anywhere.
        if (drives[p] <= share * cars - lineup.done[p] - share + lineup.leastCarUse[p])
            continue;
        int roomInAll = 0;
        for (int c = 1; c <= cars; ++c) {
            room[c] = std::max(0, share - lineup.carUse[static_cast<std::size_t>(p) * stride + c]);
            roomInAll += room[c];
        }
        // What the other cars cannot take must go to car c. With 3 cars used 2, 0, 0 and 4 new
        // drives, the share is 2 and the room 0, 2, 2, so cars 2 and 3 are each forced to take 2.
        for (int c = 1; c <= cars; ++c)
            forced[c] += std::max(0, drives[p] - (roomInAll - room[c]));
    }
    return *std::max_element(forced.begin(), forced.end()) <= newHeats;
}

} // namespace

// Regulars are raised first and newcomers share what remains, so a newcomer never costs a regular
// a drive. Returns nothing when the drives cannot fill every heat to the least size; with 0 new
// heats that test always passes.
std::optional<Allocation> allocate(const Lineup& lineup, int newHeats)
{
    Allocation allocation;
    allocation.drives.assign(static_cast<std::size_t>(lineup.peoples) + 1, 0);
    std::vector<int> limit(allocation.drives.size(), 0);
    std::vector<int> regulars;
    std::vector<int> newcomers;
    for (int p = 1; p <= lineup.peoples; ++p) {
        // Nobody can sit in the same heat twice, so the number of new heats caps the drives.
        limit[p] = std::min(lineup.need[p], newHeats);
        if (lineup.need[p] > 0)
            (lineup.late[p] ? newcomers : regulars).push_back(p);
    }
    long long seats = static_cast<long long>(newHeats) * lineup.cars;
    seats -= fillUp(lineup, regulars, limit, seats, allocation.drives);
    fillUp(lineup, newcomers, limit, seats, allocation.drives);

    allocation.everyoneReaches = true;
    bool anyLate = false;
    for (int p = 1; p <= lineup.peoples; ++p) {
        allocation.seats += allocation.drives[p];
        if (allocation.drives[p] < lineup.need[p])
            allocation.everyoneReaches = false;
        // The fewest and most cover done plus new drives, and stay at their initial values when
        // nobody is late.
        if (lineup.late[p]) {
            const int total = lineup.done[p] + allocation.drives[p];
            allocation.lateFewest = anyLate ? std::min(allocation.lateFewest, total) : total;
            allocation.lateMost = anyLate ? std::max(allocation.lateMost, total) : total;
            anyLate = true;
        }
    }
    if (allocation.seats < static_cast<long long>(leastHeatSize(lineup.cars)) * newHeats)
        return std::nullopt;
    allocation.fairCars = carsFit(lineup, allocation.drives, newHeats);
    return allocation;
}

// The Gale-Ryser condition: the k largest heats together may not hold more seats than the sum of
// min(drives, k). Drives 2, 2 fit sizes 2, 2 but not 3, 1, as the first heat would need three
// different people. The sizes come by value because they are sorted here.
bool seatsFit(const std::vector<int>& drives, std::vector<int> heatSizes)
{
    std::sort(heatSizes.begin(), heatSizes.end(), std::greater<>());
    const auto heats = heatSizes.size();
    // atLeast[k]: participants with k drives or more.
    std::vector<long long> atLeast(heats + 2, 0);
    long long totalDrives = 0;
    for (std::size_t p = 1; p < drives.size(); ++p) {
        if (static_cast<std::size_t>(drives[p]) > heats)
            return false;
        ++atLeast[static_cast<std::size_t>(drives[p])];
        totalDrives += drives[p];
    }
    // Suffix sums turn exact counts into "k or more"; slot 0, the participants without drives, is
    // left out.
    for (std::size_t k = heats; k-- > 1;)
        atLeast[k] += atLeast[k + 1];
    long long seats = 0;
    long long room = 0; // sum over participants of min(drives, k)
    for (std::size_t k = 1; k <= heats; ++k) {
        seats += heatSizes[k - 1];
        // min(drives, k) grows by one from k - 1 exactly for those with k drives or more.
        room += atLeast[k];
        if (seats > room)
            return false;
    }
    return seats == totalDrives;
}

namespace {

// `seats` over `heats` heats as evenly as possible, the larger first.
void appendEven(std::vector<int>& sizes, int seats, int heats)
{
    for (int i = 0; i < heats; ++i)
        sizes.push_back(seats / heats + (i < seats % heats ? 1 : 0));
}

} // namespace

// Expects an allocation made for the same newHeats. The sizes add up to allocation.seats, as
// seatsFit demands equality.
void layOutHeats(const Lineup& lineup, Allocation& allocation, int newHeats)
{
    std::vector<int>& sizes = allocation.heatSizes;
    sizes.clear();
    // The empty seats spread evenly over as few last heats as leave each at
    // least half full, rather than one heat of two in a row of empty cars.
    const int empty = newHeats * lineup.cars - allocation.seats;
    const int emptyPerHeat = lineup.cars / 2;
    if (empty > 0 && emptyPerHeat >= 1 && newHeats > 0) {
        // With 8 cars, 3 heats and 18 seats, 6 are empty and a heat may have 4 empty, so 2 heats
        // are short: 8, 5, 5.
        const int shortHeats = std::min(newHeats, (empty + emptyPerHeat - 1) / emptyPerHeat);
        std::vector<int> spread(static_cast<std::size_t>(newHeats - shortHeats), lineup.cars);
        appendEven(spread, shortHeats * lineup.cars - empty, shortHeats);
        // The last size is the smallest, so checking it alone covers the least size for all heats.
        if (spread.back() >= leastHeatSize(lineup.cars) && seatsFit(allocation.drives, spread)) {
            sizes = std::move(spread);
            return;
        }
    }
    int left = allocation.seats;
    std::vector<int> trial;
    for (int i = 0; i < newHeats; ++i) {
        const int heatsAfter = newHeats - i - 1;
        if (heatsAfter == 0) {
            sizes.push_back(left);
            break;
        }
        // The bounds keep the rest feasible: later heats must each get at least the least size,
        // and cannot hold more than one seat per car.
        const int least = leastHeatSize(lineup.cars);
        const int largest = std::min(lineup.cars, left - least * heatsAfter);
        const int smallest = std::max(least, left - lineup.cars * heatsAfter);
        // The smallest size is taken untested when no larger one fits.
        int chosen = smallest;
        // The largest size that leaves the rest a layout; an even spread of
        // the rest fits whenever any layout of it does.
        for (int size = largest; size > smallest; --size) {
            trial = sizes;
            trial.push_back(size);
            appendEven(trial, left - size, heatsAfter);
            if (seatsFit(allocation.drives, trial)) {
                chosen = size;
                break;
            }
        }
        sizes.push_back(chosen);
        left -= chosen;
    }
}

// Counts for which allocate returns nothing are skipped, so the remembered positions index
// choices.counts and are not heat counts.
ReplanChoices choicesFor(const Lineup& lineup)
{
    ReplanChoices choices;
    choices.seatsEach = lineup.seatsEach;
    long long needed = 0;
    for (int p = 1; p <= lineup.peoples; ++p)
        needed += lineup.need[p];
    // Past that some heat would hold fewer than the least a heat holds.
    const int last = static_cast<int>(
        std::min<long long>(MaxHeats - lineup.heatsRun, needed / std::max(1, leastHeatSize(lineup.cars))));
    std::optional<std::size_t> firstFair;
    std::optional<std::size_t> firstEveryone;
    std::size_t bestForNewcomers = 0;
    std::pair<int, int> bestLate{-1, -1};
    for (int heats = 1; heats <= last && lineup.cars > 0; ++heats) {
        const std::optional<Allocation> allocation = allocate(lineup, heats);
        if (!allocation)
            continue;
        choices.counts.push_back({heats, allocation->lateFewest, allocation->lateMost, allocation->everyoneReaches,
                                  allocation->fairCars});
        if (allocation->everyoneReaches && allocation->fairCars && !firstFair)
            firstFair = choices.counts.size() - 1;
        if (allocation->everyoneReaches && !firstEveryone)
            firstEveryone = choices.counts.size() - 1;
        // Pairs compare the worst-off newcomer's total first, then the seats filled; the strict
        // comparison keeps the smaller heat count on a tie.
        const std::pair<int, int> late{allocation->lateFewest, allocation->seats};
        if (late > bestLate) {
            bestLate = late;
            bestForNewcomers = choices.counts.size() - 1;
        }
    }
    if (choices.counts.empty()) {
        // Nothing to plan, or nobody to plan it with: the meeting ends here.
        const std::optional<Allocation> none = allocate(lineup, 0);
        choices.counts.push_back({0, none->lateFewest, none->lateMost, none->everyoneReaches, true});
        return choices;
    }
    // Prefers the fewest heats that give everyone their target with fair cars, then the fewest
    // that give the target at all, then the best for newcomers.
    choices.preselected = firstFair ? *firstFair : firstEveryone ? *firstEveryone : bestForNewcomers;
    return choices;
}

} // namespace tarvelon::replan
