#include "engine/planning/order.h"

#include "engine/planning/random.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace tarvelon {

namespace {

// Gaps longer than this are never looked at: by then everyone has long rested.
constexpr int MaxWindow = 32;
// Overlap lookups one call may spend on local search, per movable heat and in
// all; keeps 1000 heats well under the time a click may take.
constexpr std::int64_t LookupsPerHeat = 40'000;
constexpr std::int64_t MostLookups = 2'000'000;
// Updates the greedy start may spend following every participant's drives.
constexpr std::int64_t FollowedDrives = 4'000'000;

// The order is judged by c[d], the number of shared participants between
// heats d apart, compared level by level from d = 1: the first level is the
// back-to-back count, the first non-zero level gives the shortest rest, and
// the later ones push drives further apart, towards an even spread.
using Levels = std::array<std::int64_t, MaxWindow + 1>;

int compareLevels(const Levels& a, const Levels& b, int window)
{
    for (int d = 1; d <= window; ++d) {
        if (a[d] != b[d])
            return a[d] < b[d] ? -1 : 1;
    }
    return 0;
}

// Participants shared by every two heats, by row.
class Overlaps {
public:
    Overlaps(const GridParams& params, const HeatTable& grid, int heats, int cars)
        : heats_(heats)
        , shared_(static_cast<std::size_t>(heats + 1) * static_cast<std::size_t>(heats + 1), 0)
    {
        const int peoples = std::max(params.peoples, 0);
        const int words = (peoples + 64) / 64;
        // By participant when drives are few, by bit sets when they are many.
        const double byPerson = peoples > 0 ? double(heats) * cars * heats * cars / peoples : 0.0;
        const double bySets = double(heats) * heats * words / 2.0;
        if (peoples > 0 && byPerson < bySets)
            countByParticipant(grid, peoples, cars);
        else
            countBySets(grid, peoples, cars, words);
    }

    int operator()(int a, int b) const { return shared_[index(a, b)]; }

private:
    std::size_t index(int a, int b) const
    {
        return static_cast<std::size_t>(a) * static_cast<std::size_t>(heats_ + 1) + static_cast<std::size_t>(b);
    }

    void countByParticipant(const HeatTable& grid, int peoples, int cars)
    {
        std::vector<std::vector<int>> drives(static_cast<std::size_t>(peoples) + 1);
        for (int h = 1; h <= heats_; ++h) {
            for (int c = 1; c <= cars; ++c) {
                const std::int32_t p = grid.at(h, c);
                if (p >= 1 && p <= peoples)
                    drives[p].push_back(h);
            }
        }
        for (const auto& list : drives) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                for (std::size_t j = i + 1; j < list.size(); ++j) {
                    ++shared_[index(list[i], list[j])];
                    ++shared_[index(list[j], list[i])];
                }
            }
        }
    }

    void countBySets(const HeatTable& grid, int peoples, int cars, int words)
    {
        std::vector<std::uint64_t> sets(static_cast<std::size_t>(heats_ + 1) * words, 0);
        for (int h = 1; h <= heats_; ++h) {
            for (int c = 1; c <= cars; ++c) {
                const std::int32_t p = grid.at(h, c);
                if (p >= 1 && p <= peoples)
                    sets[static_cast<std::size_t>(h) * words + p / 64] |= std::uint64_t{1} << (p % 64);
            }
        }
        for (int a = 1; a <= heats_; ++a) {
            for (int b = a + 1; b <= heats_; ++b) {
                int common = 0;
                for (int w = 0; w < words; ++w)
                    common += std::popcount(sets[static_cast<std::size_t>(a) * words + w] &
                                            sets[static_cast<std::size_t>(b) * words + w]);
                shared_[index(a, b)] = shared_[index(b, a)] = static_cast<std::uint8_t>(common);
            }
        }
    }

    int heats_;
    std::vector<std::uint8_t> shared_; // at most MaxCars, so a byte holds it
};

// Which heat (by its row on entry) stands at each position 1..K; the first
// `fixed` positions never move.
class Sequence {
public:
    Sequence(const Overlaps& overlaps, int heats, int fixed, int window)
        : overlaps_(overlaps)
        , heats_(heats)
        , fixed_(fixed)
        , window_(window)
        , at_(static_cast<std::size_t>(heats) + 1)
    {
        for (int p = 1; p <= heats; ++p)
            at_[p] = p;
    }

    const std::vector<int>& positions() const { return at_; }

    // Builds the movable part heat by heat, each time taking the unused heat
    // whose participants drove least recently, then the one with fewest of
    // them at that most recent drive; ties go to a random one.
    // With too many drives to follow (long meetings of few participants)
    // only the two heats placed last are looked at.
    void buildGreedily(const std::vector<std::vector<int>>& heatsOf, const std::vector<std::vector<int>>& peopleOf,
                       bool followDrives, Random& random)
    {
        // Lower is better. Following drives: the latest position at which one
        // of its participants drove, and how many drove there; otherwise the
        // participants it shares with the last heat and the one before.
        struct Recent {
            int heat = 0;
            int drivers = 0;
        };
        std::vector<Recent> recent(static_cast<std::size_t>(heats_) + 1);
        std::vector<char> used(static_cast<std::size_t>(heats_) + 1, 0);
        auto drive = [&](int position) {
            if (!followDrives) {
                for (int back = 0; back < 2 && position - back >= 1; ++back) {
                    for (int h = fixed_ + 1; h <= heats_; ++h) {
                        if (back == 0)
                            recent[h] = {overlaps_(h, at_[position]), 0};
                        else
                            recent[h].drivers = overlaps_(h, at_[position - 1]);
                    }
                }
                return;
            }
            for (const int p : peopleOf[at_[position]]) {
                for (const int h : heatsOf[p]) {
                    if (recent[h].heat < position)
                        recent[h] = {position, 1};
                    else
                        ++recent[h].drivers;
                }
            }
        };
        for (int p = followDrives ? 1 : fixed_; p <= fixed_; ++p)
            if (p >= 1)
                drive(p);
        std::vector<int> unused;
        for (int h = fixed_ + 1; h <= heats_; ++h)
            unused.push_back(h);
        for (int q = fixed_ + 1; q <= heats_; ++q) {
            std::size_t best = 0;
            int ties = 0;
            for (std::size_t i = 0; i < unused.size(); ++i) {
                const Recent& mine = recent[unused[i]];
                const Recent& theirs = recent[unused[best]];
                const bool better = i == 0 || mine.heat < theirs.heat ||
                                    (mine.heat == theirs.heat && mine.drivers < theirs.drivers);
                const bool same = mine.heat == theirs.heat && mine.drivers == theirs.drivers;
                if (better) {
                    best = i;
                    ties = 1;
                } else if (same && random.below(static_cast<std::uint32_t>(++ties)) == 0) {
                    best = i;
                }
            }
            at_[q] = unused[best];
            unused[best] = unused.back();
            unused.pop_back();
            drive(q);
        }
    }

    // Lowers the back-to-back count by reversing stretches of the movable
    // part, which changes only the two adjacencies at the stretch's ends, and
    // by moving single heats elsewhere. Spends at most `budget` lookups.
    void shortenBackToBack(std::int64_t& budget)
    {
        auto next = [&](int p, int q) { return q <= heats_ && p >= 1 ? overlaps_(at_[p], at_[q]) : 0; };
        bool improved = true;
        while (improved && budget > 0) {
            improved = false;
            for (int i = fixed_ + 1; i <= heats_ && budget > 0; ++i) {
                if (next(i - 1, i) == 0 && next(i, i + 1) == 0)
                    continue;
                // What taking the heat at i out saves; the order changes only when the j loop ends.
                const int h = at_[i];
                const int removed = next(i - 1, i) + next(i, i + 1) -
                                    (i - 1 >= 1 && i + 1 <= heats_ ? overlaps_(at_[i - 1], at_[i + 1]) : 0);
                for (int j = fixed_ + 1; j <= heats_ && budget > 0; ++j) {
                    if (j == i)
                        continue;
                    budget -= 4;
                    const int lo = std::min(i, j);
                    const int hi = std::max(i, j);
                    // Reverse lo..hi.
                    const int before = next(lo - 1, lo) + next(hi, hi + 1);
                    const int after = (lo - 1 >= 1 ? overlaps_(at_[lo - 1], at_[hi]) : 0) +
                                      (hi + 1 <= heats_ ? overlaps_(at_[lo], at_[hi + 1]) : 0);
                    if (after < before) {
                        std::reverse(at_.begin() + lo, at_.begin() + hi + 1);
                        improved = true;
                        break;
                    }
                    // Move the heat at i to just before j (or after, at the end).
                    const int left = i < j ? j : j - 1; // the heat that ends up before h
                    const int right = i < j ? j + 1 : j;
                    const int added = (left >= 1 ? overlaps_(at_[left], h) : 0) +
                                      (right <= heats_ ? overlaps_(h, at_[right]) : 0) -
                                      (left >= 1 && right <= heats_ ? overlaps_(at_[left], at_[right]) : 0);
                    if (added < removed) {
                        if (i < j)
                            std::rotate(at_.begin() + i, at_.begin() + i + 1, at_.begin() + j + 1);
                        else
                            std::rotate(at_.begin() + j, at_.begin() + i, at_.begin() + i + 1);
                        improved = true;
                        break;
                    }
                }
            }
        }
    }

    // Settles the levels one at a time from the closest: random swaps that
    // move a heat of a conflict at that distance, kept when no closer level
    // and that one get worse, so that the search can walk across plateaus.
    // Spends at most `budget` lookups.
    void settleLevels(Random& random, std::int64_t& budget)
    {
        const int movable = heats_ - fixed_;
        const std::int64_t perSwap = 4 * window_ + 4;
        const int patience = 20 * movable + 200;
        Levels current = levels();
        Levels delta{};
        for (int focus = 1; focus <= window_ && budget > 0; ++focus) {
            int idle = 0;
            while (current[focus] > 0 && idle < patience && budget > 0) {
                const int a = fixed_ + 1 + static_cast<int>(random.below(static_cast<std::uint32_t>(movable)));
                budget -= focus;
                if (!inConflictWithin(a, focus))
                    continue;
                const int b = fixed_ + 1 + static_cast<int>(random.below(static_cast<std::uint32_t>(movable)));
                if (b == a)
                    continue;
                budget -= perSwap;
                // The levels past the focus matter only to a swap that is kept.
                for (int d = 1; d <= focus; ++d)
                    delta[d] = levelChange(a, b, d);
                const int change = firstChange(delta, focus);
                if (change > 0) {
                    ++idle;
                    continue;
                }
                idle = change < 0 ? 0 : idle + 1;
                for (int d = focus + 1; d <= window_; ++d)
                    delta[d] = levelChange(a, b, d);
                std::swap(at_[a], at_[b]);
                for (int d = 1; d <= window_; ++d)
                    current[d] += delta[d];
            }
        }
    }

    // Swaps positions while a swap lowers the levels, first for the heats
    // that take part in the closest conflicts. Spends at most `budget` lookups.
    void improveBySwaps(std::int64_t& budget)
    {
        const std::int64_t perSwap = 4 * window_ + 4;
        for (int focus = 1; focus <= window_ && budget > 0; ++focus) {
            bool improved = true;
            while (improved && budget > 0) {
                improved = false;
                for (int a = fixed_ + 1; a <= heats_ && budget > 0; ++a) {
                    if (!inConflictWithin(a, focus))
                        continue;
                    for (int b = fixed_ + 1; b <= heats_ && budget > 0; ++b) {
                        if (b == a)
                            continue;
                        budget -= perSwap;
                        // Only the closest level the swap changes decides.
                        std::int64_t change = 0;
                        for (int d = 1; d <= window_ && change == 0; ++d)
                            change = levelChange(a, b, d);
                        if (change < 0) {
                            std::swap(at_[a], at_[b]);
                            improved = true;
                        }
                    }
                }
            }
        }
    }

    Levels levels() const
    {
        Levels sum{};
        for (int p = 1; p <= heats_; ++p) {
            for (int d = 1; d <= window_ && p + d <= heats_; ++d) {
                if (p + d > fixed_)
                    sum[d] += overlaps_(at_[p], at_[p + d]);
            }
        }
        return sum;
    }

private:
    bool inConflictWithin(int p, int distance) const
    {
        for (int d = 1; d <= distance; ++d) {
            if (p - d >= 1 && overlaps_(at_[p], at_[p - d]) > 0)
                return true;
            if (p + d <= heats_ && overlaps_(at_[p], at_[p + d]) > 0)
                return true;
        }
        return false;
    }

    // The change of level d if positions a and b swapped their heats.
    // The pair (a, b) itself keeps its overlap, so it needs no exception.
    std::int64_t levelChange(int a, int b, int d) const
    {
        std::int64_t change = 0;
        for (const int p : {a, b}) {
            const int was = at_[p];
            const int now = p == a ? at_[b] : at_[a];
            if (p - d >= 1 && p - d != a && p - d != b && p > fixed_)
                change += overlaps_(now, at_[p - d]) - overlaps_(was, at_[p - d]);
            if (p + d <= heats_ && p + d != a && p + d != b)
                change += overlaps_(now, at_[p + d]) - overlaps_(was, at_[p + d]);
        }
        return change;
    }

    static int firstChange(const Levels& delta, int upTo)
    {
        for (int d = 1; d <= upTo; ++d) {
            if (delta[d] != 0)
                return delta[d] < 0 ? -1 : 1;
        }
        return 0;
    }

    const Overlaps& overlaps_;
    int heats_;
    int fixed_;
    int window_;
    std::vector<int> at_;
};

// Measures consecutive drives whose later drive is after heat `from`.
HeatOrderQuality measureFrom(const GridParams& params, const HeatTable& grid, int from)
{
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    const int peoples = std::max(params.peoples, 0);
    std::vector<std::vector<int>> drives(static_cast<std::size_t>(peoples) + 1);
    for (int h = 1; h <= heats; ++h) {
        for (int c = 1; c <= cars; ++c) {
            const std::int32_t p = grid.at(h, c);
            if (p >= 1 && p <= peoples)
                drives[p].push_back(h);
        }
    }
    HeatOrderQuality quality;
    double squares = 0.0;
    std::int64_t gaps = 0;
    for (const auto& list : drives) {
        if (list.size() < 2)
            continue;
        const double ideal = double(heats) / double(list.size());
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (list[i] <= from)
                continue;
            const int gap = list[i] - list[i - 1];
            const int rest = gap - 1;
            if (gap == 1)
                ++quality.backToBack;
            if (quality.shortestRest < 0 || rest < quality.shortestRest) {
                quality.shortestRest = rest;
                quality.atShortestRest = 0;
            }
            if (rest == quality.shortestRest)
                ++quality.atShortestRest;
            squares += (gap - ideal) * (gap - ideal);
            ++gaps;
        }
    }
    quality.spreadDeviation = gaps > 0 ? std::sqrt(squares / double(gaps)) : 0.0;
    return quality;
}

} // namespace

HeatOrderQuality measureHeatOrder(const GridParams& params, const HeatTable& grid, int afterHeat)
{
    return measureFrom(params, grid, std::max(afterHeat, 0));
}

HeatOrderQuality orderHeats(const GridParams& params, HeatTable& grid, int fixedHeats)
{
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    const int fixed = std::clamp(fixedHeats, 0, heats);
    const int movable = heats - fixed;
    const int seamFrom = std::max(fixed - 1, 0);
    if (movable < 2 || cars < 1 || params.peoples < 1)
        return measureFrom(params, grid, seamFrom);

    std::int64_t mostDrives = 0;
    {
        std::vector<std::int64_t> drives(static_cast<std::size_t>(params.peoples) + 1, 0);
        for (int h = 1; h <= heats; ++h)
            for (int c = 1; c <= cars; ++c)
                if (const std::int32_t p = grid.at(h, c); p >= 1 && p <= params.peoples)
                    mostDrives = std::max(mostDrives, ++drives[p]);
    }
    if (mostDrives < 2)
        return measureFrom(params, grid, seamFrom);
    // Past the widest even gap nothing is gained by pushing drives apart.
    const auto evenGap = static_cast<int>((heats - 1 + mostDrives - 2) / (mostDrives - 1));
    const int window = std::clamp(evenGap, 1, std::min(MaxWindow, heats - 1));

    const Overlaps overlaps(params, grid, heats, cars);
    std::vector<std::vector<int>> heatsOf(static_cast<std::size_t>(params.peoples) + 1);
    std::vector<std::vector<int>> peopleOf(static_cast<std::size_t>(heats) + 1);
    for (int h = 1; h <= heats; ++h) {
        for (int c = 1; c <= cars; ++c) {
            if (const std::int32_t p = grid.at(h, c); p >= 1 && p <= params.peoples) {
                peopleOf[h].push_back(p);
                if (h > fixed)
                    heatsOf[p].push_back(h);
            }
        }
    }
    const bool followDrives = double(heats) * cars * static_cast<double>(mostDrives) <= double(FollowedDrives);
    // Small meetings have room for several starts; large ones for one.
    const int starts = std::clamp(20000 / movable, 1, 400);
    std::int64_t budget = std::min(LookupsPerHeat * movable, MostLookups);
    Random random(0x5eed0f4ea75ULL);

    // First the back-to-back count, over many cheap starts while they are
    // cheap; then the closer rests and the spread of the best of them.
    std::unique_ptr<Sequence> best;
    Levels bestLevels{};
    for (int start = 0; start < starts && budget > 0; ++start) {
        auto candidate = std::make_unique<Sequence>(overlaps, heats, fixed, window);
        candidate->buildGreedily(heatsOf, peopleOf, followDrives, random);
        budget -= std::int64_t{movable} * movable;
        std::int64_t share = std::max<std::int64_t>(budget / 4 / (starts - start), std::int64_t{movable} * movable);
        budget -= share;
        candidate->shortenBackToBack(share);
        budget += std::max<std::int64_t>(share, 0);
        const Levels levels = candidate->levels();
        if (!best || compareLevels(levels, bestLevels, window) < 0) {
            best = std::move(candidate);
            bestLevels = levels;
        }
        if (bestLevels[1] == 0)
            break;
    }
    best->settleLevels(random, budget);
    best->improveBySwaps(budget);
    bestLevels = best->levels();

    // Keep the order on entry when the search found nothing better.
    const Sequence asIs(overlaps, heats, fixed, window);
    if (compareLevels(asIs.levels(), bestLevels, window) <= 0)
        return measureFrom(params, grid, seamFrom);

    auto before = std::make_unique<HeatTable>();
    before->copyFrom(grid, heats, cars);
    const std::vector<int>& at = best->positions();
    for (int p = fixed + 1; p <= heats; ++p)
        std::copy_n(before->row(at[p]) + 1, cars, grid.row(p) + 1);
    return measureFrom(params, grid, seamFrom);
}

std::int64_t backToBackWhenOrdered(const GridParams& params, const HeatTable& grid)
{
    auto copy = std::make_unique<HeatTable>();
    copy->copyFrom(grid, usedHeats(params), usedCars(params));
    return orderHeats(params, *copy).backToBack;
}

bool restCanBeKept(const GridParams& params, const HeatTable& grid, int fixedHeats)
{
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    const int fixed = std::clamp(fixedHeats, 0, heats);
    const int movable = heats - fixed;
    if (movable < 1 || heats < 2 || params.peoples < 1)
        return true;
    const auto drivesIn = [&](int h, std::int32_t p) {
        return std::find(grid.row(h) + 1, grid.row(h) + 1 + cars, p) != grid.row(h) + 1 + cars;
    };
    std::vector<int> drives(static_cast<std::size_t>(params.peoples) + 1, 0);
    std::vector<int> sizes;
    for (int h = fixed + 1; h <= heats; ++h) {
        int size = 0;
        for (int c = 1; c <= cars; ++c) {
            if (const std::int32_t p = grid.at(h, c); p >= 1 && p <= params.peoples) {
                ++drives[p];
                ++size;
            }
        }
        sizes.push_back(size);
    }
    // Who drove the last raced heat has one heat fewer to spread the drives over.
    int free = 0;
    for (std::int32_t p = 1; p <= params.peoples; ++p) {
        const bool justDrove = fixed > 0 && drivesIn(fixed, p);
        if (drives[p] > (movable + (justDrove ? 0 : 1)) / 2)
            return false;
        free += !justDrove && (fixed == 0 || drives[p] > 0) ? 1 : 0;
    }
    std::sort(sizes.begin(), sizes.end());
    if (fixed > 0 && sizes[0] > free)
        return false;
    return movable < 2 || sizes[0] + sizes[1] <= (fixed == 0 ? params.peoples : static_cast<int>(std::count_if(
                                                                                    drives.begin() + 1, drives.end(),
                                                                                    [](int d) { return d > 0; })));
}

HeatOrderQuality orderAfterRacedHeats(const GridParams& params, HeatTable& grid, int fixedHeats)
{
    // Heats already raced (a re-planned meeting's) keep their places, and so
    // do the short heats a re-plan puts last, where the empty seats go.
    const int cars = usedCars(params);
    int lastFull = fixedHeats;
    while (lastFull < usedHeats(params) &&
           std::count(grid.row(lastFull + 1) + 1, grid.row(lastFull + 1) + 1 + cars, 0) == 0)
        ++lastFull;
    auto before = std::make_unique<HeatTable>();
    before->copyFrom(grid, usedHeats(params), cars);
    GridParams span = params;
    span.heats = lastFull;
    orderHeats(span, grid, fixedHeats);
    // The short heats among themselves, after the last full one.
    if (usedHeats(params) - lastFull > 1)
        orderHeats(params, grid, lastFull);
    // Ordered apart, the two parts may meet worse than they did: then as it was.
    if (measureFrom(params, grid, fixedHeats).backToBack > measureFrom(params, *before, fixedHeats).backToBack)
        grid.copyFrom(*before, usedHeats(params), cars);
    return measureFrom(params, grid, std::max(fixedHeats - 1, 0));
}

} // namespace tarvelon
