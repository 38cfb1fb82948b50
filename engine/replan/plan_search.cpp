#include "engine/replan/plan_search.h"

#include "engine/score.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numeric>

namespace tarvelon::replan {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t pairCost(int meetings)
{
    return meetings == 0 ? MissPenalty : meetings - 1;
}
// Score change when a pair that meets k times meets once more, or once less.
std::int64_t joinDelta(int k)
{
    return k == 0 ? -MissPenalty : 1;
}
std::int64_t leaveDelta(int k)
{
    return k == 1 ? MissPenalty : -1;
}

void countMeetings(const Heats& heats, std::vector<int>& meet, std::size_t stride)
{
    for (const auto& heat : heats) {
        for (std::size_t i = 0; i < heat.size(); ++i) {
            for (std::size_t j = i + 1; j < heat.size(); ++j) {
                ++meet[static_cast<std::size_t>(heat[i]) * stride + heat[j]];
                ++meet[static_cast<std::size_t>(heat[j]) * stride + heat[i]];
            }
        }
    }
}

std::int64_t scoreOfMeetings(int peoples, const std::vector<int>& meet, std::size_t stride)
{
    std::int64_t score = 0;
    for (int p = 1; p < peoples; ++p) {
        for (int q = p + 1; q <= peoples; ++q)
            score += pairCost(meet[static_cast<std::size_t>(p) * stride + q]);
    }
    return score;
}

// A typical exchange moves the score by several points (a first meeting is
// worth 6); warmer starts only wander, colder ends only stall.
constexpr double StartTemperature = 2.0;
constexpr double EndTemperature = 0.6;
constexpr std::uint64_t ClockEvery = 1024;
constexpr auto ProgressInterval = std::chrono::milliseconds(40);
// Draws without a legal exchange after which the plan is taken as fixed
// (everybody present in nearly every heat).
constexpr std::uint64_t FruitlessDraws = 200000;
// Least steps of the walk that removes drives past a car's cap.
constexpr std::uint64_t RepairSteps = 200000;

} // namespace

PlanState::PlanState(int peoples, const Heats& fixedHeats, const Heats& newHeats)
    : peoples_(peoples)
    , stride_(static_cast<std::size_t>(peoples) + 1)
    , heatCount_(static_cast<int>(newHeats.size()))
{
    for (const auto& heat : newHeats)
        width_ = std::max(width_, heat.size());
    members_.assign(static_cast<std::size_t>(heatCount_) * width_, 0);
    size_.assign(static_cast<std::size_t>(heatCount_), 0);
    slot_.assign(stride_ * static_cast<std::size_t>(heatCount_), -1);
    for (int h = 0; h < heatCount_; ++h) {
        for (const int p : newHeats[h]) {
            slot_[at(p, h)] = size_[h];
            members_[static_cast<std::size_t>(h) * width_ + size_[h]++] = p;
        }
    }
    meet_.assign(stride_ * stride_, 0);
    countMeetings(fixedHeats, meet_, stride_);
    countMeetings(newHeats, meet_, stride_);
    score_ = scoreOfMeetings(peoples_, meet_, stride_);
}

std::int64_t PlanState::scoreOf(int peoples, const Heats& fixedHeats, const Heats& newHeats)
{
    const auto stride = static_cast<std::size_t>(peoples) + 1;
    std::vector<int> meet(stride * stride, 0);
    countMeetings(fixedHeats, meet, stride);
    countMeetings(newHeats, meet, stride);
    return scoreOfMeetings(peoples, meet, stride);
}

std::int64_t PlanState::deltaOf(int a, int i, int b, int j) const
{
    std::int64_t delta = 0;
    // A participant of both heats meets a and b as often after as before.
    for (int k = 0; k < size_[i]; ++k) {
        const int x = member(i, k);
        if (x == a || sitsIn(x, j))
            continue;
        delta += leaveDelta(meetings(a, x)) + joinDelta(meetings(b, x));
    }
    for (int k = 0; k < size_[j]; ++k) {
        const int y = member(j, k);
        if (y == b || sitsIn(y, i))
            continue;
        delta += leaveDelta(meetings(b, y)) + joinDelta(meetings(a, y));
    }
    return delta;
}

void PlanState::changeMeetings(int p, int q, int by)
{
    int& pq = meetings(p, q);
    score_ += pairCost(pq + by) - pairCost(pq);
    pq += by;
    meetings(q, p) = pq;
}

void PlanState::apply(int a, int i, int b, int j)
{
    for (int k = 0; k < size_[i]; ++k) {
        const int x = member(i, k);
        if (x == a || sitsIn(x, j))
            continue;
        changeMeetings(a, x, -1);
        changeMeetings(b, x, +1);
    }
    for (int k = 0; k < size_[j]; ++k) {
        const int y = member(j, k);
        if (y == b || sitsIn(y, i))
            continue;
        changeMeetings(b, y, -1);
        changeMeetings(a, y, +1);
    }
    const int slotA = slot_[at(a, i)];
    const int slotB = slot_[at(b, j)];
    members_[static_cast<std::size_t>(i) * width_ + slotA] = b;
    members_[static_cast<std::size_t>(j) * width_ + slotB] = a;
    slot_[at(a, i)] = -1;
    slot_[at(b, j)] = -1;
    slot_[at(b, i)] = slotA;
    slot_[at(a, j)] = slotB;
}

Heats PlanState::heats() const
{
    return heatsFromSlots(members_);
}

Heats PlanState::heatsFromSlots(const std::vector<int>& slots) const
{
    Heats lists(static_cast<std::size_t>(heatCount_));
    for (int h = 0; h < heatCount_; ++h) {
        const auto first = slots.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(h) * width_);
        lists[h].assign(first, first + size_[h]);
    }
    return lists;
}

std::int64_t planLowerBound(int peoples, const Heats& fixedHeats, const std::vector<int>& drives,
                            const std::vector<int>& heatSizes)
{
    const auto stride = static_cast<std::size_t>(peoples) + 1;
    std::vector<int> meet(stride * stride, 0);
    countMeetings(fixedHeats, meet, stride);
    const std::int64_t fixedScore = scoreOfMeetings(peoples, meet, stride);

    std::int64_t newMeetings = 0;
    int largest = 0;
    for (const int size : heatSizes) {
        newMeetings += std::int64_t{size} * (size - 1) / 2;
        largest = std::max(largest, size);
    }
    // Pairs of drivers in the new heats that have not met yet, and per
    // participant how many of them the new heats can bring.
    std::int64_t unmetPairs = 0;
    std::int64_t reachable = 0;
    for (int p = 1; p <= peoples; ++p) {
        if (drives[p] == 0)
            continue;
        std::int64_t unmet = 0;
        for (int q = 1; q <= peoples; ++q) {
            if (q != p && drives[q] > 0 && meet[static_cast<std::size_t>(p) * stride + q] == 0)
                ++unmet;
        }
        unmetPairs += unmet;
        reachable += std::min<std::int64_t>(unmet, std::int64_t{drives[p]} * (largest - 1));
    }
    unmetPairs /= 2;
    const std::int64_t firstMeetings = std::min({unmetPairs, newMeetings, reachable / 2});
    return fixedScore + newMeetings - (MissPenalty + 1) * firstMeetings;
}

Heats initialPlan(const std::vector<int>& drives, const std::vector<int>& heatSizes, Random& random)
{
    const int heatCount = static_cast<int>(heatSizes.size());
    Heats heats(static_cast<std::size_t>(heatCount));
    std::vector<int> room = heatSizes;
    std::vector<int> order;
    for (int p = 1; p < static_cast<int>(drives.size()); ++p) {
        if (drives[p] > 0)
            order.push_back(p);
    }
    // Most drives first, each into the heats with most room left: the
    // filling by which Gale and Ryser show that fitting sizes can be met.
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[random.below(static_cast<std::uint32_t>(i))]);
    std::stable_sort(order.begin(), order.end(), [&](int p, int q) { return drives[p] > drives[q]; });
    std::vector<int> byRoom(static_cast<std::size_t>(heatCount));
    std::iota(byRoom.begin(), byRoom.end(), 0);
    for (const int p : order) {
        for (std::size_t i = byRoom.size(); i > 1; --i)
            std::swap(byRoom[i - 1], byRoom[random.below(static_cast<std::uint32_t>(i))]);
        std::stable_sort(byRoom.begin(), byRoom.end(), [&](int a, int b) { return room[a] > room[b]; });
        for (int k = 0; k < drives[p]; ++k) {
            const int heat = byRoom[static_cast<std::size_t>(k)];
            if (room[heat] == 0)
                return {};
            --room[heat];
            heats[heat].push_back(p);
        }
    }
    return heats;
}

namespace {

// How much one drive past a car's cap weighs against the score.
// Low enough that the search may pass a car's cap on its way to a better
// plan (a fair plan is kept first all the same), high enough to come back.
constexpr std::int64_t ExcessPrice = 4;
// One exchange in TargetOdds takes a participant to a heat of somebody it has not met.
constexpr std::uint32_t TargetOdds = 2;
// Where only fairness counts: passing a cap is never worth it.
constexpr std::int64_t FairnessPrice = 40;
constexpr std::uint64_t FairnessDraws = 2000000;
constexpr double FairnessTemperature = 2.0;

class CarLoad {
public:
    CarLoad(SeatPlan& plan) : plan_(plan), stride_(static_cast<std::size_t>(plan.cars) + 1) {}

    std::int64_t excessAt(int p, int car, int change) const
    {
        if (p == 0)
            return 0;
        const std::size_t at = static_cast<std::size_t>(p) * stride_ + static_cast<std::size_t>(car);
        return std::max(0, plan_.use[at] + change - plan_.cap[at]);
    }
    void move(int p, int from, int to)
    {
        if (p == 0)
            return;
        --plan_.use[static_cast<std::size_t>(p) * stride_ + static_cast<std::size_t>(from)];
        ++plan_.use[static_cast<std::size_t>(p) * stride_ + static_cast<std::size_t>(to)];
    }
    // The change of the excess when p leaves car `from` for car `to`.
    std::int64_t deltaOf(int p, int from, int to) const
    {
        if (p == 0 || from == to)
            return 0;
        return excessAt(p, from, -1) - excessAt(p, from, 0) + excessAt(p, to, +1) - excessAt(p, to, 0);
    }
    long long total(int peoples) const
    {
        long long sum = 0;
        for (int p = 1; p <= peoples; ++p) {
            for (int c = 1; c <= plan_.cars; ++c)
                sum += excessAt(p, c, 0);
        }
        return sum;
    }

private:
    SeatPlan& plan_;
    std::size_t stride_;
};

} // namespace

PlanOutcome annealPlan(PlanState& state, SeatPlan& plan, std::int64_t bound, const PlanBudget& budget,
                       Random& random, const std::atomic<bool>* stop, ProgressSink* progress)
{
    const int heatCount = state.heatCount();
    const int cars = plan.cars;
    const int peoples = static_cast<int>(plan.use.size() / (static_cast<std::size_t>(cars) + 1)) - 1;
    CarLoad load(plan);
    long long excess = load.total(peoples);
    // What the raced heats put into `use`, for recounting the best plan's use.
    std::vector<int> fixedUse = plan.use;
    for (std::size_t at = 0; at < plan.seats.size(); ++at) {
        const int p = plan.seats[at];
        if (p != 0)
            --fixedUse[static_cast<std::size_t>(p) * (static_cast<std::size_t>(cars) + 1) + at % cars + 1];
    }

    const auto seat = [&](int heat, int car) -> int& {
        return plan.seats[static_cast<std::size_t>(heat) * static_cast<std::size_t>(cars) + static_cast<std::size_t>(car - 1)];
    };
    // Exchanges of cars within a heat never change the score: walks them,
    // never raising the excess, until every cap holds.
    const auto repairCars = [&] {
        const std::uint64_t walk = std::max<std::uint64_t>(RepairSteps, plan.seats.size() * 64);
        for (std::uint64_t step = 0; step < walk && excess > 0 && heatCount > 0; ++step) {
            const int i = static_cast<int>(random.below(static_cast<std::uint32_t>(heatCount)));
            int c1 = 1 + static_cast<int>(random.below(static_cast<std::uint32_t>(cars)));
            // Mostly start from a seat past its cap.
            for (int look = 0; look < cars && load.excessAt(seat(i, c1), c1, 0) == 0; ++look)
                c1 = c1 % cars + 1;
            const int c2 = 1 + static_cast<int>(random.below(static_cast<std::uint32_t>(cars)));
            const int a = seat(i, c1);
            const int b = seat(i, c2);
            if (c1 == c2 || (a == 0 && b == 0))
                continue;
            const std::int64_t change = load.deltaOf(a, c1, c2) + load.deltaOf(b, c2, c1);
            if (change > 0)
                continue;
            load.move(a, c1, c2);
            load.move(b, c2, c1);
            seat(i, c1) = b;
            seat(i, c2) = a;
            excess += change;
        }
    };
    if (cars >= 2)
        repairCars();

    PlanOutcome outcome;
    outcome.startScore = state.score();
    outcome.bestScore = state.score();
    outcome.bestExcess = excess;
    outcome.bestSeats = plan.seats;

    const Clock::time_point start = Clock::now();
    Clock::time_point lastReport = start;
    double used = 0.0; // share of the budget
    double temperature = StartTemperature;
    // Acceptance of a worse move by its cost, refreshed as the temperature falls.
    std::array<double, 256> accept{};
    const auto refreshAcceptance = [&] {
        for (std::size_t d = 0; d < accept.size(); ++d)
            accept[d] = std::exp(-static_cast<double>(d) / temperature);
    };
    refreshAcceptance();

    std::vector<int> drivers;
    for (int p = 1; p <= peoples; ++p) {
        if (std::find(plan.seats.begin(), plan.seats.end(), p) != plan.seats.end())
            drivers.push_back(p);
    }
    std::uint64_t draws = 0;
    std::uint64_t fruitless = 0;
    // One exchange drawn at random and taken or not; false once no legal
    // exchange has turned up for long.
    const auto tryMove = [&](std::int64_t price) -> bool {
        ++draws;
        const int i = static_cast<int>(random.below(static_cast<std::uint32_t>(heatCount)));
        const int c1 = 1 + static_cast<int>(random.below(static_cast<std::uint32_t>(cars)));
        int c2 = 1 + static_cast<int>(random.below(static_cast<std::uint32_t>(cars)));
        // Exchanges of cars within a heat are only needed while a cap is passed.
        const bool withinHeat = heatCount < 2 || (excess > 0 && random.below(2) == 0);
        std::int64_t cost = 0;
        int j = i;
        int a = seat(i, c1);
        int b = 0;
        // Some exchanges bring `a` to a heat of somebody it has not met.
        int aimed = -1;
        if (!withinHeat && a != 0 && random.below(TargetOdds) == 0) {
            for (int look = 0; look < 8 && aimed < 0; ++look) {
                const int q = drivers[random.below(static_cast<std::uint32_t>(drivers.size()))];
                if (q == a || state.meetingsOf(a, q) != 0)
                    continue;
                for (int tries = 0; tries < 16; ++tries) {
                    const int heat = static_cast<int>(random.below(static_cast<std::uint32_t>(heatCount)));
                    if (heat != i && state.sitsIn(q, heat) && !state.sitsIn(a, heat)) {
                        aimed = heat;
                        break;
                    }
                }
            }
        }
        if (withinHeat) {
            if (c1 == c2)
                return true;
            b = seat(i, c2);
            if (a == 0 && b == 0)
                return true;
            cost = price * (load.deltaOf(a, c1, c2) + load.deltaOf(b, c2, c1));
        } else {
            if (aimed >= 0) {
                j = aimed;
            } else {
                j = static_cast<int>(random.below(static_cast<std::uint32_t>(heatCount - 1)));
                if (j >= i)
                    ++j;
            }
            // Half the exchanges keep the cars (and so every cap) as they are.
            if (random.below(2) == 0)
                c2 = c1;
            b = seat(j, c2);
            if (a == 0 || b == 0 || state.sitsIn(a, j) || state.sitsIn(b, i))
                return ++fruitless <= FruitlessDraws;
            cost = state.deltaOf(a, i, b, j) + price * (load.deltaOf(a, c1, c2) + load.deltaOf(b, c2, c1));
        }
        fruitless = 0;
        if (cost > 0 &&
            (cost >= static_cast<std::int64_t>(accept.size()) || random.unit() >= accept[static_cast<std::size_t>(cost)]))
            return true;
        const std::int64_t excessChange = load.deltaOf(a, c1, c2) + load.deltaOf(b, c2, c1);
        if (!withinHeat)
            state.apply(a, i, b, j);
        load.move(a, c1, c2);
        load.move(b, c2, c1);
        seat(i, c1) = b;
        seat(j, c2) = a;
        excess += excessChange;
        ++outcome.moves;
        if (excess < outcome.bestExcess || (excess == outcome.bestExcess && state.score() < outcome.bestScore)) {
            outcome.bestExcess = excess;
            outcome.bestScore = state.score();
            outcome.bestSeats = plan.seats;
        }
        return true;
    };
    // With passing a cap priced out, until the plan at hand is fair: a
    // fair plan it reaches is kept when it beats the best fair plan so far.
    const auto seekFairness = [&](std::uint64_t limit) {
        if (heatCount < 1 || cars < 2)
            return;
        const double warm = temperature;
        // Warm enough to give up some score on the way, never a drive past a
        // cap; warmer in a second half, for plans the first half cannot mend.
        for (int half = 0; half < 2 && excess > 0; ++half) {
            temperature = FairnessTemperature * (half + 1);
            refreshAcceptance();
            for (std::uint64_t n = 0; n < limit / 2 && excess > 0; ++n) {
                if (!tryMove(FairnessPrice))
                    break;
            }
        }
        temperature = warm;
        refreshAcceptance();
    };
    seekFairness(FairnessDraws);
    while (heatCount >= 1 && cars >= 2 && (outcome.bestScore > bound || outcome.bestExcess > 0)) {
        if (draws % ClockEvery == 0) {
            // A plan that drives a car past its fair share is no plan to hand
            // back: the stop waits for a fair one (or the end of the budget).
            if (stopRequested(stop) && outcome.bestExcess == 0) {
                outcome.stopped = true;
                break;
            }
            const Clock::time_point now = Clock::now();
            const double elapsed = std::chrono::duration<double>(now - start).count();
            used = budget.maxMoves > 0 ? static_cast<double>(draws) / static_cast<double>(budget.maxMoves)
                                       : (budget.seconds > 0 ? elapsed / budget.seconds : 1.0);
            if (used >= 1.0 || (budget.maxMoves > 0 && budget.seconds > 0 && elapsed >= budget.seconds))
                break;
            temperature = StartTemperature * std::pow(EndTemperature / StartTemperature, used);
            refreshAcceptance();

            if (progress && now - lastReport >= ProgressInterval) {
                lastReport = now;
                progress->setBestScore(outcome.bestScore);
                progress->setPosition(static_cast<std::int32_t>(std::lround(used * 1000.0)));
            }
        }
        if (!tryMove(ExcessPrice))
            break;
    }
    // Out of budget: once more from where the search ended, which may beat the best fair plan.
    seekFairness(FairnessDraws);
    // Back to the best plan, its use of the cars recounted.
    plan.seats = outcome.bestSeats;
    std::fill(plan.use.begin(), plan.use.end(), 0);
    for (std::size_t at = 0; at < plan.seats.size(); ++at) {
        const int p = plan.seats[at];
        if (p != 0)
            ++plan.use[static_cast<std::size_t>(p) * (static_cast<std::size_t>(cars) + 1) + at % cars + 1];
    }
    for (std::size_t at = 0; at < plan.use.size(); ++at)
        plan.use[at] += fixedUse[at];
    excess = load.total(peoples);
    if (excess > 0 && cars >= 2) {
        repairCars();
        if (excess < outcome.bestExcess)
            outcome.bestExcess = excess;
    }
    // Empty seats to the last cars, where the caps allow, so that a short heat reads "5   9   0   0".
    for (int h = 0; h < heatCount; ++h) {
        for (int empty = 1; empty <= cars; ++empty) {
            if (seat(h, empty) != 0)
                continue;
            for (int taken = cars; taken > empty; --taken) {
                const int p = seat(h, taken);
                if (p == 0 || load.deltaOf(p, taken, empty) > 0)
                    continue;
                load.move(p, taken, empty);
                seat(h, empty) = p;
                seat(h, taken) = 0;
                break;
            }
        }
    }
    outcome.bestSeats = plan.seats;
    outcome.stopped = outcome.stopped || stopRequested(stop);
    if (progress) {
        progress->setBestScore(outcome.bestScore);
        progress->setPosition(outcome.stopped ? static_cast<std::int32_t>(std::lround(std::min(used, 1.0) * 1000.0))
                                              : 1000);
    }
    return outcome;
}

} // namespace tarvelon::replan
