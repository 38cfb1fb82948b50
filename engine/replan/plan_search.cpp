#include "engine/replan/plan_search.h"

#include "engine/replan/car_seating.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numeric>
#include <optional>

namespace tarvelon::replan {

namespace {

using Clock = std::chrono::steady_clock;

// A typical exchange moves the score by several points (a first meeting is
// worth 6); warmer starts only wander, colder ends only stall.
constexpr double StartTemperature = 2.0;
constexpr double EndTemperature = 0.6;
// Low enough that the search may pass a car's cap on its way to a better
// plan (a fair plan is kept first all the same), high enough to come back.
constexpr std::int64_t ExcessPrice = 4;
// A drive straight after another costs little at first, so that the search
// finds good meetings, and by the end far more than any exchange can gain
// (a first meeting is worth 6), so that it ends with as few as it can.
constexpr double RestPriceAtEnd = 24.0;
// With rest, one move in HeatOrderOdds lets two heats trade places instead.
constexpr std::uint32_t HeatOrderOdds = 4;
// Where only fairness counts: passing a cap is never worth it.
constexpr std::int64_t FairnessPrice = 40;
constexpr std::uint64_t FairnessDraws = 2000000;
constexpr double FairnessTemperature = 2.0;
// One exchange in TargetOdds takes a participant to a heat of somebody it has not met.
constexpr std::uint32_t TargetOdds = 2;
constexpr std::uint64_t ClockEvery = 1024;
// How long mending the cars (chains, then exchanges) goes on after a stop:
// enough for a small meeting to end fair, short enough for the stop to feel
// prompt at the largest.
constexpr auto StopGrace = std::chrono::milliseconds(100);
constexpr auto ProgressInterval = std::chrono::milliseconds(40);
// Draws without a legal exchange after which the plan is taken as fixed
// (everybody present in nearly every heat).
constexpr std::uint64_t FruitlessDraws = 200000;

// How often each participant drives each car against its cap.
class CarLoad {
public:
    explicit CarLoad(SeatPlan& plan) : plan_(plan), stride_(static_cast<std::size_t>(plan.cars) + 1) {}

    std::int64_t excessAt(int p, int car, int change) const
    {
        if (p == 0)
            return 0;
        const std::size_t at = index(p, car);
        return std::max(0, plan_.use[at] + change - plan_.cap[at]);
    }
    void move(int p, int from, int to)
    {
        if (p == 0)
            return;
        --plan_.use[index(p, from)];
        ++plan_.use[index(p, to)];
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
    std::size_t index(int p, int car) const
    {
        return static_cast<std::size_t>(p) * stride_ + static_cast<std::size_t>(car);
    }

private:
    SeatPlan& plan_;
    std::size_t stride_;
};

class Annealer {
public:
    Annealer(PlanState& state, SeatPlan& plan, Random& random, const PlanRest& rest)
        : state_(state)
        , plan_(plan)
        , random_(random)
        , load_(plan)
        , heatCount_(state.heatCount())
        , cars_(plan.cars)
        , peoples_(static_cast<int>(plan.use.size() / (static_cast<std::size_t>(plan.cars) + 1)) - 1)
        , canMove_(heatCount_ >= 1 && cars_ >= 2)
        , rest_(rest)
    {
        excess_ = load_.total(peoples_);
        fixedUse_ = plan.use;
        std::vector<bool> drives(static_cast<std::size_t>(peoples_) + 1, false);
        for (std::size_t at = 0; at < plan.seats.size(); ++at) {
            const int p = plan.seats[at];
            if (p == 0)
                continue;
            --fixedUse_[load_.index(p, carOf(at))];
            if (!drives[p])
                drivers_.push_back(p);
            drives[p] = true;
        }
    }

    PlanOutcome run(std::int64_t bound, const PlanBudget& budget, const std::atomic<bool>* stop,
                    ProgressSink* progress)
    {
        stop_ = stop;
        if (canMove_)
            repairCars();
        outcome_.startScore = state_.score();
        outcome_.bestScore = state_.score();
        outcome_.bestExcess = excess_;
        heatAt_.resize(static_cast<std::size_t>(heatCount_));
        std::iota(heatAt_.begin(), heatAt_.end(), 0);
        posOf_ = heatAt_;
        heatSize_.assign(static_cast<std::size_t>(heatCount_), 0);
        for (std::size_t at = 0; at < plan_.seats.size(); ++at)
            heatSize_[at / static_cast<std::size_t>(cars_)] += plan_.seats[at] != 0 ? 1 : 0;
        backToBack_ = 0;
        if (rest_.keep)
            startRest();
        outcome_.bestBackToBack = backToBack_;
        outcome_.bestSeats = plan_.seats;
        setTemperature(StartTemperature);

        const Clock::time_point start = Clock::now();
        Clock::time_point lastReport = start;
        double used = 0.0; // share of the budget
        seekFairness();
        while (canMove_ && (outcome_.bestScore > bound || outcome_.bestExcess > 0 || outcome_.bestBackToBack > 0)) {
            if (draws_ % ClockEvery == 0) {
                if (stopRequested(stop)) {
                    outcome_.stopped = true;
                    break;
                }
                const Clock::time_point now = Clock::now();
                const double elapsed = std::chrono::duration<double>(now - start).count();
                used = budget.maxMoves > 0 ? static_cast<double>(draws_) / static_cast<double>(budget.maxMoves)
                                           : (budget.seconds > 0 ? elapsed / budget.seconds : 1.0);
                if (used >= 1.0 || (budget.maxMoves > 0 && budget.seconds > 0 && elapsed >= budget.seconds))
                    break;
                setTemperature(StartTemperature * std::pow(EndTemperature / StartTemperature, used));
                restPrice_ = 1 + static_cast<std::int64_t>(std::lround((RestPriceAtEnd - 1) * std::min(used, 1.0)));
                if (progress && now - lastReport >= ProgressInterval) {
                    lastReport = now;
                    progress->setBestScore(outcome_.bestScore);
                    progress->setPosition(static_cast<std::int32_t>(std::lround(used * 1000.0)));
                }
            }
            if (!tryMove(ExcessPrice))
                break;
        }
        // From where the search ended, which may beat the best fair plan.
        seekFairness();
        finishBest();

        outcome_.stopped = outcome_.stopped || stopRequested(stop);
        if (progress) {
            progress->setBestScore(outcome_.bestScore);
            progress->setPosition(outcome_.stopped ? static_cast<std::int32_t>(std::lround(std::min(used, 1.0) * 1000.0))
                                                   : 1000);
        }
        return outcome_;
    }

private:
    int carOf(std::size_t at) const { return static_cast<int>(at % static_cast<std::size_t>(cars_)) + 1; }
    int& seat(int heat, int car)
    {
        return plan_.seats[static_cast<std::size_t>(heat) * static_cast<std::size_t>(cars_) +
                           static_cast<std::size_t>(car - 1)];
    }
    int randomHeat() { return static_cast<int>(random_.below(static_cast<std::uint32_t>(heatCount_))); }
    int randomCar() { return 1 + static_cast<int>(random_.below(static_cast<std::uint32_t>(cars_))); }

    void setTemperature(double temperature)
    {
        temperature_ = temperature;
        for (std::size_t d = 0; d < accept_.size(); ++d)
            accept_[d] = std::exp(-static_cast<double>(d) / temperature);
    }

    // A heat other than `from` with somebody `a` has not met and `a` is not in, or -1.
    int heatOfAnUnmetPartner(int a, int from)
    {
        for (int look = 0; look < 8; ++look) {
            const int q = drivers_[random_.below(static_cast<std::uint32_t>(drivers_.size()))];
            if (q == a || state_.meetingsOf(a, q) != 0)
                continue;
            for (int tries = 0; tries < 16; ++tries) {
                const int heat = randomHeat();
                if (heat != from && state_.sitsIn(q, heat) && !state_.sitsIn(a, heat))
                    return heat;
            }
        }
        return -1;
    }

    // One exchange drawn at random, taken by the Metropolis rule with drives
    // past a cap at `price` each; false once no legal exchange has turned up for long.
    bool tryMove(std::int64_t price)
    {
        if (restActive_ && heatCount_ >= 2 && random_.below(HeatOrderOdds) == 0)
            return tryHeatOrderMove();
        ++draws_;
        const int i = randomHeat();
        const int c1 = randomCar();
        int c2 = randomCar();
        // Exchanges of cars within a heat are only needed while a cap is passed.
        const bool withinHeat = heatCount_ < 2 || (excess_ > 0 && random_.below(2) == 0);
        const int a = seat(i, c1);
        int j = i;
        std::int64_t cost = 0;
        std::int64_t restChange = 0;
        if (withinHeat) {
            if (c1 == c2 || (a == 0 && seat(i, c2) == 0))
                return true;
        } else {
            j = a != 0 && random_.below(TargetOdds) == 0 ? heatOfAnUnmetPartner(a, i) : -1;
            if (j < 0) {
                j = static_cast<int>(random_.below(static_cast<std::uint32_t>(heatCount_ - 1)));
                if (j >= i)
                    ++j;
            }
            // Half the exchanges keep the cars (and so every cap) as they are.
            if (random_.below(2) == 0)
                c2 = c1;
            const int b = seat(j, c2);
            if (a == 0 || b == 0 || state_.sitsIn(a, j) || state_.sitsIn(b, i))
                return ++fruitless_ <= FruitlessDraws;
            cost = state_.deltaOf(a, i, b, j);
            if (restActive_) {
                restChange = backToBackChange(a, i, b, j);
                cost += restPrice_ * restChange;
            }
        }
        const int b = seat(j, c2);
        fruitless_ = 0;
        const std::int64_t excessChange = load_.deltaOf(a, c1, c2) + load_.deltaOf(b, c2, c1);
        cost += price * excessChange;
        if (cost > 0 && (cost >= static_cast<std::int64_t>(accept_.size()) ||
                         random_.unit() >= accept_[static_cast<std::size_t>(cost)]))
            return true;
        if (!withinHeat)
            state_.apply(a, i, b, j);
        load_.move(a, c1, c2);
        load_.move(b, c2, c1);
        seat(i, c1) = b;
        seat(j, c2) = a;
        excess_ += excessChange;
        backToBack_ += restChange;
        ++outcome_.moves;
        keepIfBest();
        return true;
    }

    // Where the cars of the heats as they are cannot be made fair: with
    // passing a cap priced out, exchanges between heats until the plan at
    // hand is fair; a fair plan it reaches is kept when it beats the best
    // fair plan so far. Warm enough to give up some score on the way, warmer
    // in a second half for plans the first cannot mend. A bounded amount of
    // work that ends early on the stop.
    void seekFairness()
    {
        if (!canMove_)
            return;
        if (excess_ > 0)
            repairCars();
        const double kept = temperature_;
        for (int half = 0; half < 2 && excess_ > 0; ++half) {
            setTemperature(FairnessTemperature * (half + 1));
            for (std::uint64_t n = 0; n < FairnessDraws / 2 && excess_ > 0; ++n) {
                if (n % ClockEvery == 0 && pastStopGrace())
                    break;
                if (!tryMove(FairnessPrice))
                    break;
            }
        }
        setTemperature(kept);
    }

    // Whether p drives the new heat at `position` of the order; position -1
    // is the last raced heat.
    bool drivesAt(int p, int position) const
    {
        if (position < 0)
            return static_cast<std::size_t>(p) < rest_.inLastRaced.size() && rest_.inLastRaced[static_cast<std::size_t>(p)];
        return position < heatCount_ && state_.sitsIn(p, heatAt_[static_cast<std::size_t>(position)]);
    }

    std::int64_t countBackToBack() const
    {
        std::int64_t count = 0;
        for (int position = 0; position < heatCount_; ++position) {
            const int h = heatAt_[static_cast<std::size_t>(position)];
            for (int c = 1; c <= cars_; ++c) {
                const int p = plan_.seats[static_cast<std::size_t>(h) * static_cast<std::size_t>(cars_) +
                                          static_cast<std::size_t>(c - 1)];
                if (p != 0 && drivesAt(p, position - 1))
                    ++count;
            }
        }
        return count;
    }

    // The change of the drives in two heats in a row when `a` moves from
    // heat i to j and `b` from j to i: only their drives next to i and j change.
    std::int64_t backToBackChange(int a, int i, int b, int j) const
    {
        const int at = posOf_[static_cast<std::size_t>(i)];
        const int bt = posOf_[static_cast<std::size_t>(j)];
        const auto after = [&](int p, int position) {
            if (position == at)
                return p == b || (p != a && drivesAt(p, position));
            if (position == bt)
                return p == a || (p != b && drivesAt(p, position));
            return drivesAt(p, position);
        };
        std::array<int, 4> firsts{at - 1, at, bt - 1, bt};
        std::sort(firsts.begin(), firsts.end());
        std::int64_t change = 0;
        for (std::size_t k = 0; k < firsts.size(); ++k) {
            const int x = firsts[k];
            if ((k > 0 && firsts[k - 1] == x) || x < -1 || x + 1 >= heatCount_)
                continue;
            for (const int p : {a, b})
                change += (after(p, x) && after(p, x + 1) ? 1 : 0) - (drivesAt(p, x) && drivesAt(p, x + 1) ? 1 : 0);
        }
        return change;
    }

    // Drivers shared by the heats at two positions, with heats x and y
    // trading places first when `swapped`.
    int sharedAt(int first, int second, int x, int y) const
    {
        const auto heatAt = [&](int position) {
            return position == x ? heatAt_[static_cast<std::size_t>(y)]
                                 : (position == y ? heatAt_[static_cast<std::size_t>(x)] : heatAt_[static_cast<std::size_t>(position)]);
        };
        if (second >= heatCount_)
            return 0;
        const int later = heatAt(second);
        int shared = 0;
        for (int c = 1; c <= cars_; ++c) {
            const int p = plan_.seats[static_cast<std::size_t>(later) * static_cast<std::size_t>(cars_) +
                                      static_cast<std::size_t>(c - 1)];
            if (p == 0)
                continue;
            if (first < 0 ? drivesAt(p, -1) : state_.sitsIn(p, heatAt(first)))
                ++shared;
        }
        return shared;
    }

    // From here on the drives in two heats in a row count first.
    void startRest()
    {
        restActive_ = true;
        backToBack_ = countBackToBack();
        outcome_.bestExcess = excess_;
        outcome_.bestBackToBack = backToBack_;
        outcome_.bestScore = state_.score();
        outcome_.bestSeats = seatsInOrder();
    }

    // With rest, two heats of the same size may also trade places: the score
    // stays, only the drives next to them change.
    bool tryHeatOrderMove()
    {
        ++draws_;
        const int x = randomHeat();
        const int y = randomHeat();
        if (x == y || heatSize_[static_cast<std::size_t>(heatAt_[static_cast<std::size_t>(x)])] !=
                          heatSize_[static_cast<std::size_t>(heatAt_[static_cast<std::size_t>(y)])])
            return true;
        std::array<int, 4> firsts{std::min(x, y) - 1, std::min(x, y), std::max(x, y) - 1, std::max(x, y)};
        std::int64_t change = 0;
        for (std::size_t k = 0; k < firsts.size(); ++k) {
            const int e = firsts[k];
            if ((k > 0 && firsts[k - 1] == e) || e + 1 >= heatCount_)
                continue;
            change += sharedAt(e, e + 1, x, y) - sharedAt(e, e + 1, -2, -2);
        }
        const std::int64_t cost = restPrice_ * change;
        if (cost > 0 && (cost >= static_cast<std::int64_t>(accept_.size()) ||
                         random_.unit() >= accept_[static_cast<std::size_t>(cost)]))
            return true;
        std::swap(heatAt_[static_cast<std::size_t>(x)], heatAt_[static_cast<std::size_t>(y)]);
        posOf_[static_cast<std::size_t>(heatAt_[static_cast<std::size_t>(x)])] = x;
        posOf_[static_cast<std::size_t>(heatAt_[static_cast<std::size_t>(y)])] = y;
        backToBack_ += change;
        ++outcome_.moves;
        keepIfBest();
        return true;
    }

    // The seats with the heats in the order searched.
    std::vector<int> seatsInOrder() const
    {
        if (!rest_.keep)
            return plan_.seats;
        std::vector<int> seats(plan_.seats.size());
        const auto row = static_cast<std::size_t>(cars_);
        for (int position = 0; position < heatCount_; ++position)
            std::copy_n(plan_.seats.begin() + static_cast<std::ptrdiff_t>(heatAt_[static_cast<std::size_t>(position)] * row),
                        row, seats.begin() + static_cast<std::ptrdiff_t>(position * row));
        return seats;
    }

    void keepIfBest()
    {
        const bool better =
            excess_ < outcome_.bestExcess ||
            (excess_ == outcome_.bestExcess &&
             (backToBack_ < outcome_.bestBackToBack ||
              (backToBack_ == outcome_.bestBackToBack && state_.score() < outcome_.bestScore)));
        if (better) {
            outcome_.bestExcess = excess_;
            outcome_.bestBackToBack = backToBack_;
            outcome_.bestScore = state_.score();
            outcome_.bestSeats = seatsInOrder();
        }
    }

    bool pastStopGrace()
    {
        if (!stopRequested(stop_))
            return false;
        const Clock::time_point now = Clock::now();
        if (!stopSeen_)
            stopSeen_ = now;
        return now - *stopSeen_ >= StopGrace;
    }

    // Exchanges of cars within heats never change the score: chains of
    // them that take every drive past a cap to a car with room.
    void repairCars()
    {
        if (excess_ > 0)
            excess_ = balanceCars(plan_, [this] { return pastStopGrace(); });
    }

    // Back to the best plan, its cars mended by chains if need be and its
    // empty seats moved to the last cars where the caps allow, so that a
    // short heat reads "5   9   0   0".
    void finishBest()
    {
        plan_.seats = outcome_.bestSeats;
        plan_.use = fixedUse_;
        for (std::size_t at = 0; at < plan_.seats.size(); ++at) {
            if (plan_.seats[at] != 0)
                ++plan_.use[load_.index(plan_.seats[at], carOf(at))];
        }
        excess_ = load_.total(peoples_);
        // After a stop, only as long as the grace allows.
        if (canMove_ && excess_ > 0) {
            repairCars();
            outcome_.bestExcess = std::min<long long>(outcome_.bestExcess, excess_);
        }
        for (int h = 0; h < heatCount_; ++h) {
            for (int empty = 1; empty <= cars_; ++empty) {
                if (seat(h, empty) != 0)
                    continue;
                for (int taken = cars_; taken > empty; --taken) {
                    const int p = seat(h, taken);
                    if (p == 0 || load_.deltaOf(p, taken, empty) > 0)
                        continue;
                    load_.move(p, taken, empty);
                    seat(h, empty) = p;
                    seat(h, taken) = 0;
                    break;
                }
            }
        }
        outcome_.bestSeats = plan_.seats;
    }

    PlanState& state_;
    SeatPlan& plan_;
    Random& random_;
    CarLoad load_;
    const int heatCount_;
    const int cars_;
    const int peoples_;
    const bool canMove_;
    const PlanRest& rest_;
    bool restActive_ = false;
    std::int64_t restPrice_ = 1;
    std::int64_t backToBack_ = 0;
    // With rest, the order the new heats run in: heat by position and back.
    std::vector<int> heatAt_;
    std::vector<int> posOf_;
    std::vector<int> heatSize_;
    const std::atomic<bool>* stop_ = nullptr;
    std::optional<Clock::time_point> stopSeen_;
    long long excess_ = 0;
    std::vector<int> fixedUse_; // what the raced heats put into `use`
    std::vector<int> drivers_;  // everybody with a seat in the new heats
    double temperature_ = StartTemperature;
    // Acceptance of a worse move by its cost at the current temperature.
    std::array<double, 256> accept_{};
    std::uint64_t draws_ = 0;
    std::uint64_t fruitless_ = 0;
    PlanOutcome outcome_;
};

} // namespace

PlanOutcome annealPlan(PlanState& state, SeatPlan& plan, std::int64_t bound, const PlanBudget& budget,
                       Random& random, const std::atomic<bool>* stop, ProgressSink* progress, const PlanRest& rest)
{
    return Annealer(state, plan, random, rest).run(bound, budget, stop, progress);
}

} // namespace tarvelon::replan
