#include "engine/replan/car_seating.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace tarvelon::replan {

namespace {

// Minimum-cost assignment of `rows` members to `columns` >= rows cars
// (Hungarian method with potentials); cost[r * columns + c].
std::vector<int> cheapestAssignment(const std::vector<long long>& cost, int rows, int columns)
{
    constexpr long long Infinite = std::numeric_limits<long long>::max() / 4;
    std::vector<long long> u(static_cast<std::size_t>(rows) + 1, 0);
    std::vector<long long> v(static_cast<std::size_t>(columns) + 1, 0);
    std::vector<int> owner(static_cast<std::size_t>(columns) + 1, 0); // row of column, 1-based; 0 free
    std::vector<int> way(static_cast<std::size_t>(columns) + 1, 0);
    for (int r = 1; r <= rows; ++r) {
        owner[0] = r;
        int column = 0;
        std::vector<long long> least(static_cast<std::size_t>(columns) + 1, Infinite);
        std::vector<bool> used(static_cast<std::size_t>(columns) + 1, false);
        do {
            used[column] = true;
            const int row = owner[column];
            long long delta = Infinite;
            int next = 0;
            for (int c = 1; c <= columns; ++c) {
                if (used[c])
                    continue;
                const long long reduced = cost[static_cast<std::size_t>(row - 1) * columns + (c - 1)] - u[row] - v[c];
                if (reduced < least[c]) {
                    least[c] = reduced;
                    way[c] = column;
                }
                if (least[c] < delta) {
                    delta = least[c];
                    next = c;
                }
            }
            for (int c = 0; c <= columns; ++c) {
                if (used[c]) {
                    u[owner[c]] += delta;
                    v[c] -= delta;
                } else {
                    least[c] -= delta;
                }
            }
            column = next;
        } while (owner[column] != 0);
        do {
            const int previous = way[column];
            owner[column] = owner[previous];
            column = previous;
        } while (column != 0);
    }
    std::vector<int> carOf(static_cast<std::size_t>(rows), 0);
    for (int c = 1; c <= columns; ++c) {
        if (owner[c] != 0)
            carOf[owner[c] - 1] = c;
    }
    return carOf;
}

class CarUse {
public:
    CarUse(int peoples, int cars) : cars_(cars), use_((static_cast<std::size_t>(peoples) + 1) * (cars + 1), 0) {}
    int& operator()(int p, int car) { return use_[static_cast<std::size_t>(p) * (cars_ + 1) + car]; }

private:
    int cars_;
    std::vector<int> use_;
};

long long excessOf(int use, int share)
{
    return std::max(0, use - share);
}

} // namespace

long long carShareExcess(int peoples, int cars, int heats, const HeatTable& grid)
{
    if (cars <= 0)
        return 0;
    CarUse use(peoples, cars);
    std::vector<int> drives(static_cast<std::size_t>(peoples) + 1, 0);
    for (int h = 1; h <= heats; ++h) {
        for (int c = 1; c <= cars; ++c) {
            const int p = grid.at(h, c);
            if (p >= 1 && p <= peoples) {
                ++use(p, c);
                ++drives[p];
            }
        }
    }
    long long excess = 0;
    for (int p = 1; p <= peoples; ++p) {
        const int share = (drives[p] + cars - 1) / cars;
        for (int c = 1; c <= cars; ++c)
            excess += excessOf(use(p, c), share);
    }
    return excess;
}

namespace {

// Use by the raced rows and caps from the drives of the whole meeting; the
// new heats' seats still empty.
SeatPlan emptyPlan(int peoples, int cars, int fixedHeats, int newHeatCount, const std::vector<int>& newDrives,
                   const HeatTable& grid)
{
    SeatPlan plan;
    plan.cars = cars;
    plan.seats.assign(static_cast<std::size_t>(newHeatCount) * static_cast<std::size_t>(std::max(cars, 0)), 0);
    const auto stride = static_cast<std::size_t>(cars) + 1;
    plan.use.assign((static_cast<std::size_t>(peoples) + 1) * stride, 0);
    plan.cap.assign(plan.use.size(), 0);
    std::vector<int> drives = newDrives;
    for (int h = 1; h <= fixedHeats; ++h) {
        for (int c = 1; c <= cars; ++c) {
            const int p = grid.at(h, c);
            if (p >= 1 && p <= peoples) {
                ++plan.use[static_cast<std::size_t>(p) * stride + c];
                ++drives[p];
            }
        }
    }
    for (int p = 1; p <= peoples; ++p) {
        const int share = cars > 0 ? (drives[p] + cars - 1) / cars : 0;
        for (int c = 1; c <= cars; ++c) {
            const std::size_t at = static_cast<std::size_t>(p) * stride + c;
            plan.cap[at] = std::max(share, plan.use[at]);
        }
    }
    return plan;
}

} // namespace

SeatPlan seatInCars(int peoples, int cars, int fixedHeats, const Heats& newHeats, const HeatTable& grid)
{
    std::vector<int> drives(static_cast<std::size_t>(peoples) + 1, 0);
    for (const auto& heat : newHeats) {
        for (const int p : heat)
            ++drives[p];
    }
    const int heatCount = static_cast<int>(newHeats.size());
    SeatPlan plan = emptyPlan(peoples, cars, fixedHeats, heatCount, drives, grid);
    if (cars <= 0)
        return plan;
    const auto stride = static_cast<std::size_t>(cars) + 1;
    // A car already at its cap costs far more than any preference among free ones.
    const long long Full = 1000;
    std::vector<long long> cost;
    for (int h = 0; h < heatCount; ++h) {
        const auto& heat = newHeats[h];
        const int members = static_cast<int>(heat.size());
        cost.assign(static_cast<std::size_t>(members) * cars, 0);
        for (int r = 0; r < members; ++r) {
            for (int c = 1; c <= cars; ++c) {
                const std::size_t at = static_cast<std::size_t>(heat[r]) * stride + c;
                const int left = plan.cap[at] - plan.use[at];
                cost[static_cast<std::size_t>(r) * cars + (c - 1)] = left > 0 ? -left : Full - left;
            }
        }
        const std::vector<int> carOf = cheapestAssignment(cost, members, cars);
        for (int r = 0; r < members; ++r) {
            plan.seats[static_cast<std::size_t>(h) * cars + (carOf[r] - 1)] = heat[r];
            ++plan.use[static_cast<std::size_t>(heat[r]) * stride + carOf[r]];
        }
    }
    return plan;
}

SeatPlan seatsOfRows(int peoples, int cars, int fixedHeats, int heats, const HeatTable& grid)
{
    std::vector<int> drives(static_cast<std::size_t>(peoples) + 1, 0);
    for (int h = fixedHeats + 1; h <= heats; ++h) {
        for (int c = 1; c <= cars; ++c) {
            if (grid.at(h, c) >= 1 && grid.at(h, c) <= peoples)
                ++drives[grid.at(h, c)];
        }
    }
    SeatPlan plan = emptyPlan(peoples, cars, fixedHeats, heats - fixedHeats, drives, grid);
    const auto stride = static_cast<std::size_t>(cars) + 1;
    for (int h = fixedHeats + 1; h <= heats; ++h) {
        for (int c = 1; c <= cars; ++c) {
            const int p = grid.at(h, c);
            plan.seats[static_cast<std::size_t>(h - fixedHeats - 1) * cars + (c - 1)] = p;
            if (p != 0)
                ++plan.use[static_cast<std::size_t>(p) * stride + c];
        }
    }
    return plan;
}

void writeSeats(const SeatPlan& plan, int fixedHeats, HeatTable& grid)
{
    if (plan.cars <= 0)
        return;
    const int heatCount = static_cast<int>(plan.seats.size()) / plan.cars;
    for (int h = 0; h < heatCount; ++h) {
        for (int c = 1; c <= plan.cars; ++c)
            grid.at(fixedHeats + 1 + h, c) = plan.seats[static_cast<std::size_t>(h) * plan.cars + (c - 1)];
    }
}

} // namespace tarvelon::replan
