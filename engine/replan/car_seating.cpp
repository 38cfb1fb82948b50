/*
 * Puts the members of coming heats into cars so that their drives spread evenly over the cars.
 * seatInCars seats heats whose members are already chosen, one after another; fairSeating has only
 * drives per participant and heat sizes, and builds the rows through a flow, matchings and an edge
 * colouring. Both start from emptyPlan, which counts the raced rows and sets the caps, as does
 * seatsOfRows for rows already in a grid. balanceCars lowers what a plan has above its caps by
 * trading seats inside heats, and writeSeats copies a plan into the grid.
 */
#include "engine/replan/car_seating.h"

#include "engine/progress.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace tarvelon::replan {

namespace {

// Minimum-cost assignment of `rows` members to `columns` >= rows cars
// (Hungarian method with potentials); cost[r * columns + c].
std::vector<int> cheapestAssignment(const std::vector<long long>& cost, int rows, int columns)
{
    // A quarter of the largest value leaves headroom for the potentials and deltas added to and
    // taken from it.
    constexpr long long Infinite = std::numeric_limits<long long>::max() / 4;
    std::vector<long long> u(static_cast<std::size_t>(rows) + 1, 0);
    std::vector<long long> v(static_cast<std::size_t>(columns) + 1, 0);
    std::vector<int> owner(static_cast<std::size_t>(columns) + 1, 0); // row of column, 1-based; 0 free
    std::vector<int> way(static_cast<std::size_t>(columns) + 1, 0);
    for (int r = 1; r <= rows; ++r) {
        // Column 0 is not a car: it holds the row being added, so the search starts there and the
        // walk back ends there. Rows added earlier keep a car, though perhaps a different one.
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
            // Shifting the potentials by delta brings the reduced cost of the chosen column to
            // zero, while assigned pairs stay at zero. Columns not yet used come closer by the
            // same amount, so least needs no fresh calculation.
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
        // The last column reached is free. Going back, each column takes over the row of the one
        // before it, until the new row moves out of column 0; one more row is assigned and none
        // loses its place.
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
        // The share is drives over cars, rounded up: 7 drives in 3 cars give (7 + 2) / 3 = 3, so a
        // car driven 4 times adds 1 to the excess.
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
    // The raced rows are added to the new drives, so that the share covers the whole meeting. The
    // use holds the raced rows alone until the caller seats the new heats.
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
            // Raced drives cannot be undone, so the cap never lies below them. With 2 raced drives
            // in car 1 and 3 drives in all over 3 cars, the share is 1 but the cap of car 1 is 2,
            // and it has no room left.
            plan.cap[at] = std::max(share, plan.use[at]);
        }
    }
    return plan;
}

} // namespace

// Each heat's assignment sees the use left by the heats before it and is not revisited, so a plan
// can pass caps that another choice would have kept. Members index the tables directly and must
// lie in 1..peoples, and a heat may hold no more of them than there are cars.
SeatPlan seatInCars(int peoples, int cars, int fixedHeats, const Heats& newHeats, const HeatTable& grid,
                    const std::atomic<bool>* stop)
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
                // Two drives left cost -2 and one left -1, so cars with more room are preferred. A
                // car at its cap costs 1000 and one already a drive over 1001, so overshoots
                // spread out instead of piling up.
                cost[static_cast<std::size_t>(r) * cars + (c - 1)] = left > 0 ? -left : Full - left;
            }
        }
        // After a stop the rest keep their order; the search mends what it can.
        std::vector<int> carOf(static_cast<std::size_t>(members));
        std::iota(carOf.begin(), carOf.end(), 1);
        if (!stopRequested(stop))
            carOf = cheapestAssignment(cost, members, cars);
        for (int r = 0; r < members; ++r) {
            plan.seats[static_cast<std::size_t>(h) * cars + (carOf[r] - 1)] = heat[r];
            ++plan.use[static_cast<std::size_t>(heat[r]) * stride + carOf[r]];
        }
    }
    return plan;
}

namespace {

template <typename T>
void shuffle(std::vector<T>& items, Random& random)
{
    for (std::size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[random.below(static_cast<std::uint32_t>(i))]);
}

// Maximum flow by shortest augmenting paths in layers (Dinic).
class Flow {
public:
    explicit Flow(int nodes) : first_(static_cast<std::size_t>(nodes), -1), level_(first_.size()), next_(first_.size()) {}

    // Edges are stored in pairs, each at an even index with its reverse right after it, so index ^
    // 1 gives the partner: 6 and 7 belong together. The reverse starts at capacity 0 and gains
    // what is pushed forward, which is how flowOn reads the flow from it.
    int add(int from, int to, int capacity)
    {
        edges_.push_back({to, capacity, first_[from]});
        first_[from] = static_cast<int>(edges_.size()) - 1;
        edges_.push_back({from, 0, first_[to]});
        first_[to] = static_cast<int>(edges_.size()) - 1;
        return static_cast<int>(edges_.size()) - 2;
    }
    int flowOn(int edge) const { return edges_[static_cast<std::size_t>(edge) ^ 1].capacity; }

    long long run(int source, int sink)
    {
        long long total = 0;
        while (layer(source, sink)) {
            // The edge cursors start afresh for each layering. A push of 0 means this layering has
            // no path left, and the next one is tried.
            next_ = first_;
            while (const int pushed = push(source, sink, std::numeric_limits<int>::max()))
                total += pushed;
        }
        return total;
    }

private:
    struct Edge {
        int to;
        int capacity;
        int next;
    };

    // Levels are distances from the source over edges with capacity left. Once the sink is out of
    // reach, the flow is at its maximum.
    bool layer(int source, int sink)
    {
        std::fill(level_.begin(), level_.end(), -1);
        std::vector<int> queue{source};
        level_[source] = 0;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            for (int e = first_[queue[i]]; e >= 0; e = edges_[e].next) {
                if (edges_[e].capacity > 0 && level_[edges_[e].to] < 0) {
                    level_[edges_[e].to] = level_[queue[i]] + 1;
                    queue.push_back(edges_[e].to);
                }
            }
        }
        return level_[sink] >= 0;
    }

    int push(int node, int sink, int limit)
    {
        if (node == sink)
            return limit;
        // e refers into next_, so an edge that led nowhere is skipped for the rest of this
        // layering. After a success the cursor stays put, since the same edge may have capacity
        // left.
        for (int& e = next_[node]; e >= 0; e = edges_[e].next) {
            Edge& edge = edges_[e];
            if (edge.capacity <= 0 || level_[edge.to] != level_[node] + 1)
                continue;
            if (const int pushed = push(edge.to, sink, std::min(limit, edge.capacity))) {
                edge.capacity -= pushed;
                edges_[static_cast<std::size_t>(e) ^ 1].capacity += pushed;
                return pushed;
            }
        }
        return 0;
    }

    std::vector<int> first_;
    std::vector<int> level_;
    std::vector<int> next_;
    std::vector<Edge> edges_;
};

// One short heat: participants matched to cars by the drives of `times`
// still open, `size` of them, the cars among `allowed`, everyone in the
// musts among them; false when no such matching is found. Augmenting paths
// never unseat anyone, so the musts seated first stay seated.
class ShortHeat {
public:
    ShortHeat(int peoples, int cars, const std::vector<int>& times, const std::vector<bool>& allowed)
        : cars_(cars), times_(times), allowed_(allowed), carOf_(static_cast<std::size_t>(peoples) + 1, 0),
          holder_(static_cast<std::size_t>(cars) + 1, 0), seen_(static_cast<std::size_t>(peoples) + 1, 0),
          carSeen_(static_cast<std::size_t>(cars) + 1, 0)
    {
    }

    // Each successful search seats one more participant in one more car, so `seated` counts both.
    // Must cars already held by must people are skipped, and musts that outnumber `size` make the
    // final comparison false. Raising mark_ before a search voids the earlier visit marks without
    // clearing the arrays.
    bool seat(int size, const std::vector<int>& mustPeople, const std::vector<int>& mustCars,
              const std::vector<int>& people, const std::vector<int>& cars)
    {
        int seated = 0;
        for (const int p : mustPeople) {
            ++mark_;
            if (!fromParticipant(p))
                return false;
            ++seated;
        }
        for (const int c : mustCars) {
            ++mark_;
            if (holder_[c] != 0)
                continue;
            if (!fromCar(c, people))
                return false;
            ++seated;
        }
        for (const int c : cars) {
            if (seated >= size)
                break;
            ++mark_;
            if (holder_[c] == 0 && fromCar(c, people))
                ++seated;
        }
        return seated == size;
    }
    int holder(int car) const { return holder_[car]; }

private:
    bool open(int p, int car) const
    {
        return allowed_[car] && times_[static_cast<std::size_t>(p) * (cars_ + 1) + car] > 0;
    }

    // Takes a free car for p, or one whose holder can move to another. The marks keep a car from
    // being tried twice in one search, which also ends the recursion.
    bool fromParticipant(int p)
    {
        for (int c = 1; c <= cars_; ++c) {
            if (!open(p, c) || carSeen_[c] == mark_)
                continue;
            carSeen_[c] = mark_;
            if (holder_[c] == 0 || fromParticipant(holder_[c])) {
                holder_[c] = p;
                carOf_[p] = c;
                return true;
            }
        }
        return false;
    }

    // The same search from the car's side: someone unseated takes c, or someone seated leaves
    // their car for it, provided that car finds another driver first. The old car is filled before
    // carOf_ changes, so no car or participant already matched drops out.
    bool fromCar(int c, const std::vector<int>& people)
    {
        carSeen_[c] = mark_;
        for (const int q : people) {
            if (!open(q, c) || seen_[q] == mark_)
                continue;
            seen_[q] = mark_;
            if (carOf_[q] == 0 || (carSeen_[carOf_[q]] != mark_ && fromCar(carOf_[q], people))) {
                holder_[c] = q;
                carOf_[q] = c;
                return true;
            }
        }
        return false;
    }

    int cars_;
    const std::vector<int>& times_;
    const std::vector<bool>& allowed_;
    std::vector<int> carOf_;
    std::vector<int> holder_;
    std::vector<unsigned> seen_;
    std::vector<unsigned> carSeen_;
    unsigned mark_ = 0;
};

// A proper edge colouring with `colours` colours of the bipartite
// multigraph of participants and cars, no degree above `colours`: an edge
// takes a colour free at both ends, after swapping two colours along the
// alternating path from its car where none is. Rows by colour, cars from 1.
std::vector<std::vector<int>> colourRows(int peoples, int cars, int colours, std::vector<std::pair<int, int>> edges)
{
    const auto width = static_cast<std::size_t>(colours);
    std::vector<int> carIn((static_cast<std::size_t>(peoples) + 1) * width, 0);  // participant, colour -> car
    std::vector<int> holderOf((static_cast<std::size_t>(cars) + 1) * width, 0); // car, colour -> participant
    const auto car = [&](int p, int k) -> int& { return carIn[static_cast<std::size_t>(p) * width + k]; };
    const auto holder = [&](int c, int k) -> int& { return holderOf[static_cast<std::size_t>(c) * width + k]; };
    std::vector<std::pair<int, int>> path;
    for (const auto& [p, c] : edges) {
        // The edge in hand has no colour yet and neither end has more edges than colours, so both
        // scans find a free one: alpha at the participant, beta at the car.
        int alpha = 0;
        while (car(p, alpha) != 0)
            ++alpha;
        int beta = 0;
        while (holder(c, beta) != 0)
            ++beta;
        // If the car has alpha free as well, alpha stands. Otherwise beta serves when the
        // participant has it free: participant 2 has colour 0 free, but car 1 gave 0 to
        // participant 1, so their edge takes 1.
        if (holder(c, alpha) != 0 && car(p, beta) == 0) {
            alpha = beta;
        } else if (holder(c, alpha) != 0) {
            // From c along alpha, beta, alpha...: it never reaches p, where alpha is free.
            path.clear();
            int at = c;
            for (;;) {
                const int q = holder(at, alpha);
                if (q == 0)
                    break;
                path.emplace_back(q, at);
                const int next = car(q, beta);
                if (next == 0)
                    break;
                path.emplace_back(q, next);
                at = next;
            }
            // The old colours of the whole path come off first, then each edge gets the other of
            // the two. Neighbouring edges share an end, so their colours must change together;
            // afterwards alpha is free at c as well as at p.
            for (std::size_t i = 0; i < path.size(); ++i) {
                const int k = i % 2 == 0 ? alpha : beta;
                if (car(path[i].first, k) == path[i].second)
                    car(path[i].first, k) = 0;
                if (holder(path[i].second, k) == path[i].first)
                    holder(path[i].second, k) = 0;
            }
            for (std::size_t i = 0; i < path.size(); ++i) {
                const int k = i % 2 == 0 ? beta : alpha;
                car(path[i].first, k) = path[i].second;
                holder(path[i].second, k) = path[i].first;
            }
        }
        car(p, alpha) = c;
        holder(c, alpha) = p;
    }
    std::vector<std::vector<int>> rows(width, std::vector<int>(static_cast<std::size_t>(cars) + 1, 0));
    for (int c = 1; c <= cars; ++c) {
        for (int k = 0; k < colours; ++k)
            rows[static_cast<std::size_t>(k)][c] = holder(c, k);
    }
    return rows;
}

} // namespace

// Works in three steps: a flow fixes how often each participant drives each car, matchings fill
// the short heats, and a colouring spreads the rest over the full heats. The result is nullopt
// when the sizes do not fit, the flow falls short of the seats, or a short heat finds no matching.
// The last depends on the shuffles, so another call may succeed.
std::optional<SeatPlan> fairSeating(int peoples, int cars, int fixedHeats, const std::vector<int>& newDrives,
                                    const std::vector<int>& heatSizes, const HeatTable& grid, Random& random)
{
    const int heatCount = static_cast<int>(heatSizes.size());
    // Sizes must not rise from one heat to the next: the row numbers below rely on full heats
    // coming first. The test for no heats has to come before front and back.
    if (cars < 1 || heatCount == 0 || !std::is_sorted(heatSizes.rbegin(), heatSizes.rend()) ||
        heatSizes.front() > cars || heatSizes.back() < 1)
        return std::nullopt;
    SeatPlan plan = emptyPlan(peoples, cars, fixedHeats, heatCount, newDrives, grid);
    const auto stride = static_cast<std::size_t>(cars) + 1;

    // Drives of each participant in each car: a flow within the room left.
    const int source = 0;
    // With 4 participants and 3 cars the source is node 0, the participants 1..4, the cars 5..7
    // and the sink 8; the nodes for full and short heats are 9 and 10, 11 nodes in all.
    const int sink = peoples + cars + 1;
    Flow flow(sink + 3);
    std::vector<int> order;
    for (int p = 1; p <= peoples; ++p) {
        if (newDrives[p] > 0)
            order.push_back(p);
    }
    shuffle(order, random);
    long long seats = 0;
    std::vector<int> edgeOf(plan.use.size(), -1);
    for (const int p : order) {
        flow.add(source, p, newDrives[p]);
        seats += newDrives[p];
        for (int c = 1; c <= cars; ++c) {
            const std::size_t at = static_cast<std::size_t>(p) * stride + c;
            // Without room there is no edge and edgeOf stays -1, so the flow cannot pass a cap.
            if (plan.cap[at] > plan.use[at])
                edgeOf[at] = flow.add(p, peoples + c, plan.cap[at] - plan.use[at]);
        }
    }
    if (std::accumulate(heatSizes.begin(), heatSizes.end(), 0LL) != seats)
        return std::nullopt;
    // Every car drives in every full heat; the short heats take their seats
    // from whichever cars have room.
    const auto fullHeats = static_cast<int>(std::count(heatSizes.begin(), heatSizes.end(), cars));
    const int shortHeats = heatCount - fullHeats;
    const int full = sink + 1;
    const int partial = sink + 2;
    for (int c = 1; c <= cars; ++c) {
        flow.add(peoples + c, full, fullHeats);
        flow.add(peoples + c, partial, shortHeats);
    }
    // The flow can equal `seats` only if each car sends fullHeats drives through `full`. Sizes 3,
    // 3, 2 with 3 cars make 8 seats, 6 through `full` and 2 through `partial`: two cars get 3
    // drives and one gets 2.
    flow.add(full, sink, fullHeats * cars);
    flow.add(partial, sink, static_cast<int>(seats) - fullHeats * cars);
    if (flow.run(source, sink) != seats)
        return std::nullopt;
    std::vector<int> times(plan.use.size(), 0);
    std::vector<int> left(static_cast<std::size_t>(peoples) + 1, 0);
    std::vector<int> carLeft(stride, 0);
    for (std::size_t at = 0; at < edgeOf.size(); ++at) {
        if (edgeOf[at] >= 0) {
            times[at] = flow.flowOn(edgeOf[at]);
            left[at / stride] += times[at];
            carLeft[at % stride] += times[at];
        }
    }

    // The short heats, last first: whoever must drive in every heat left
    // sits in this one, and every car that must drive in every short heat
    // left, so that all that is left is one drive a full heat.
    std::vector<int> carOrder(static_cast<std::size_t>(cars));
    std::iota(carOrder.begin(), carOrder.end(), 1);
    std::vector<bool> allowed(stride, false);
    int rowsLeft = heatCount;
    for (int h = heatCount - 1; h >= fullHeats; --h, --rowsLeft) {
        const int shortLeft = rowsLeft - fullHeats;
        std::vector<int> mustPeople;
        for (const int p : order) {
            // Passed over here, someone with as many drives left as rows would have more drives
            // than heats to take them, and colourRows would lack a colour for them.
            if (left[p] >= rowsLeft)
                mustPeople.push_back(p);
        }
        std::vector<int> mustCars;
        for (int c = 1; c <= cars; ++c) {
            // fullHeats drives of each car are kept back for the full heats, so only cars with
            // more may take part. With sizes 3, 3, 2 the two cars with 3 drives are allowed, and
            // since one short heat is left they are musts too (3 - 2 >= 1).
            allowed[c] = carLeft[c] > fullHeats;
            if (carLeft[c] - fullHeats >= shortLeft)
                mustCars.push_back(c);
        }
        shuffle(order, random);
        shuffle(carOrder, random);
        ShortHeat heat(peoples, cars, times, allowed);
        if (!heat.seat(heatSizes[h], mustPeople, mustCars, order, carOrder))
            return std::nullopt;
        for (int c = 1; c <= cars; ++c) {
            const int p = heat.holder(c);
            if (p == 0)
                continue;
            plan.seats[static_cast<std::size_t>(h) * cars + (c - 1)] = p;
            // The musts of the next short heat and the edges of the full heats are read from these
            // counts, so they fall together with each seat given.
            --times[static_cast<std::size_t>(p) * stride + c];
            ++plan.use[static_cast<std::size_t>(p) * stride + c];
            --left[p];
            --carLeft[c];
        }
    }

    // The full heats: every car in every one of them, each a colour.
    std::vector<std::pair<int, int>> edges;
    // One edge for each drive: two drives left in the same car give two equal edges, which get
    // different colours and so different heats.
    for (const int p : order) {
        for (int c = 1; c <= cars; ++c) {
            for (int k = 0; k < times[static_cast<std::size_t>(p) * stride + c]; ++k)
                edges.emplace_back(p, c);
        }
    }
    shuffle(edges, random);
    if (rowsLeft > 0) {
        // Each car now has exactly rowsLeft drives left, so each colour uses each car once and
        // makes one full heat. These are the first rows of the plan.
        const auto rows = colourRows(peoples, cars, rowsLeft, edges);
        for (int h = 0; h < rowsLeft; ++h) {
            for (int c = 1; c <= cars; ++c) {
                const int p = rows[static_cast<std::size_t>(h)][c];
                plan.seats[static_cast<std::size_t>(h) * cars + (c - 1)] = p;
                if (p != 0)
                    ++plan.use[static_cast<std::size_t>(p) * stride + c];
            }
        }
    }
    return plan;
}

namespace {

// The alternating chains of balanceCars over the plan's heats.
class CarChains {
public:
    explicit CarChains(SeatPlan& plan)
        : plan_(plan)
        , cars_(plan.cars)
        , stride_(static_cast<std::size_t>(plan.cars) + 1)
        , peoples_(static_cast<int>(plan.use.size() / stride_) - 1)
        , heats_(plan.cars > 0 ? static_cast<int>(plan.seats.size()) / plan.cars : 0)
        , firstA_(static_cast<std::size_t>(peoples_) + 1, -1)
        , nextA_(static_cast<std::size_t>(heats_), -1)
        , from_(static_cast<std::size_t>(peoples_) + 1, -1)
        , seen_(static_cast<std::size_t>(peoples_) + 1, 0)
        , heatSeen_(static_cast<std::size_t>(heats_), 0)
    {
    }

    // Passes repeat until one moves nothing, since a trade can open room that an earlier
    // participant lacked. Each trade lowers the total above the caps by at least one, so the loop
    // ends. An empty giveUp never stops it, and after a stop the excess is still counted for the
    // plan as it stands.
    long long run(const std::function<bool()>& giveUp)
    {
        const auto stop = [&] { return giveUp && giveUp(); };
        bool moved = true;
        while (moved && !stop()) {
            moved = false;
            for (int p = 1; p <= peoples_; ++p) {
                for (int a = 1; a <= cars_; ++a) {
                    while (over(p, a) > 0 && shed(p, a))
                        moved = true;
                }
                if (stop())
                    break;
            }
        }
        long long excess = 0;
        for (int p = 1; p <= peoples_; ++p) {
            for (int a = 1; a <= cars_; ++a)
                excess += std::max(0, over(p, a));
        }
        return excess;
    }

private:
    int& use(int p, int car) { return plan_.use[static_cast<std::size_t>(p) * stride_ + car]; }
    int cap(int p, int car) const { return plan_.cap[static_cast<std::size_t>(p) * stride_ + car]; }
    int over(int p, int car) { return use(p, car) - cap(p, car); }
    int& seat(int heat, int car) { return plan_.seats[static_cast<std::size_t>(heat) * cars_ + (car - 1)]; }

    // One drive of p moved off car a onto a car with room, or false.
    bool shed(int p, int a)
    {
        for (int b = 1; b <= cars_; ++b) {
            if (b != a && over(p, b) < 0 && chain(p, a, b))
                return true;
        }
        return false;
    }

    // Breadth-first over those who must give up an a: p first, then each
    // who takes an a for their b. A heat is passed at most once.
    bool chain(int p, int a, int b)
    {
        ++mark_;
        std::fill(firstA_.begin(), firstA_.end(), -1);
        // Going from the last heat down makes each holder's list run through their heats in rising
        // order.
        for (int h = heats_ - 1; h >= 0; --h) {
            const int x = seat(h, a);
            if (x != 0) {
                nextA_[h] = firstA_[x];
                firstA_[x] = h;
            }
        }
        queue_.clear();
        queue_.push_back(p);
        seen_[p] = mark_;
        from_[p] = -1;
        for (std::size_t next = 0; next < queue_.size(); ++next) {
            const int x = queue_[next];
            for (int h = firstA_[x]; h >= 0; h = nextA_[h]) {
                if (heatSeen_[h] == mark_)
                    continue;
                heatSeen_[h] = mark_;
                const int y = seat(h, b);
                if (y != 0 && seen_[y] == mark_)
                    continue;
                // x takes b in h; y, if any, takes a there.
                if (y == 0 || over(y, a) < 0) {
                    // y, if there is one, has room for this a, so the trade puts nobody above a
                    // cap.
                    flip(x, h, a, b);
                    return true;
                }
                // y has no room for another a, so taking this one means giving up an a in some
                // other heat; the queue looks for that heat next.
                seen_[y] = mark_;
                from_[y] = h;
                queue_.push_back(y);
            }
        }
        return false;
    }

    // Exchanges a and b in heat h and in every heat back along the chain to p.
    void flip(int x, int h, int a, int b)
    {
        // Say p holds a in heat 1 where y holds b, and y holds a in heat 4 where b is empty. Heat
        // 4 gives y the b, then heat 1 gives p the b and y the a: y's counts end as they began,
        // and p has one a less and one b more.
        for (;;) {
            const int y = seat(h, b);
            seat(h, a) = y;
            seat(h, b) = x;
            --use(x, a);
            ++use(x, b);
            if (y != 0) {
                --use(y, b);
                ++use(y, a);
            }
            // x came into the chain in the heat where it gave up b to the
            // one before it, who still holds a there.
            if (from_[x] < 0)
                return;
            h = from_[x];
            x = seat(h, a);
        }
    }

    SeatPlan& plan_;
    const int cars_;
    const std::size_t stride_;
    const int peoples_;
    const int heats_;
    std::vector<int> firstA_; // by participant: first heat where they hold a
    std::vector<int> nextA_;  // by heat: the next heat of the same holder of a
    std::vector<int> from_;   // by participant: the heat they took an a in
    std::vector<unsigned> seen_;
    std::vector<unsigned> heatSeen_;
    std::vector<int> queue_;
    unsigned mark_ = 0;
};

} // namespace

long long balanceCars(SeatPlan& plan, const std::function<bool()>& giveUp)
{
    // With one car the share equals all drives, so nothing can lie above it; without new seats
    // there is nothing to trade, and the caps already cover the raced drives.
    if (plan.cars < 2 || plan.seats.empty())
        return 0;
    return CarChains(plan).run(giveUp);
}

SeatPlan seatsOfRows(int peoples, int cars, int fixedHeats, int heats, const HeatTable& grid)
{
    // The new rows are counted first because emptyPlan needs their drives to set the caps; it adds
    // the raced rows itself.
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
            // Plan rows count from 0 after the raced heats: with 4 of those, grid row 5 is plan
            // row 0.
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
        // Empty seats are written as 0 too, so nothing of the former rows remains in these cells,
        // while the raced rows stay untouched.
        for (int c = 1; c <= plan.cars; ++c)
            grid.at(fixedHeats + 1 + h, c) = plan.seats[static_cast<std::size_t>(h) * plan.cars + (c - 1)];
    }
}

} // namespace tarvelon::replan
