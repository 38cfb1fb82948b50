/*
 * Measures a grid in three ways: its score pair by pair, the same score split into repeats and
 * misses, and its number of twin pairs. scoreGrid asks drivesInHeat about both members of a pair
 * in each heat, which is slow but direct, while meetingTotals goes over the cells once and fills a
 * table of meetings. They look only at the heats and cars in use and leave the grid as it is.
 */
#include "engine/planning/score.h"

#include <algorithm>
#include <vector>

namespace tarvelon {

bool drivesInHeat(const HeatTable& grid, int heat, int cars, std::int32_t participant)
{
    for (int c = 1; c <= cars; ++c) {
        if (grid.at(heat, c) == participant)
            return true;
    }
    return false;
}

std::int64_t scoreGrid(const GridParams& params, const HeatTable& grid, std::int64_t limit)
{
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    std::int64_t score = 0;
    for (std::int32_t p1 = 1; p1 < params.peoples; ++p1) {
        for (std::int32_t p2 = p1 + 1; p2 <= params.peoples; ++p2) {
            int meetings = 0;
            for (int h = 1; h <= heats; ++h) {
                if (drivesInHeat(grid, h, cars, p1) && drivesInHeat(grid, h, cars, p2))
                    ++meetings;
            }
            score += pairScore(meetings);
            // pairScore is never negative, so the total can only grow from here and stopping early
            // cannot hide a score below the limit.
            if (score >= limit)
                return score;
        }
    }
    return score;
}

MeetingTotals meetingTotals(const GridParams& params, const HeatTable& grid)
{
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    const std::int64_t peoples = std::max<std::int64_t>(params.peoples, 0);
    // Meetings of p1 < p2, counted heat by heat over the participants a heat holds once each.
    std::vector<std::int32_t> meetings(static_cast<std::size_t>(peoples * peoples));
    std::vector<std::int32_t> drivers;
    for (int h = 1; h <= heats; ++h) {
        drivers.clear();
        for (int c = 1; c <= cars; ++c) {
            const std::int32_t p = grid.at(h, c);
            if (p >= 1 && p <= peoples)
                drivers.push_back(p);
        }
        // Sorting puts the lower number first, so each pair lands in the half of the table read
        // below. Dropping repeats keeps a participant seated twice in a heat from meeting
        // themselves.
        std::sort(drivers.begin(), drivers.end());
        drivers.erase(std::unique(drivers.begin(), drivers.end()), drivers.end());
        for (std::size_t i = 0; i < drivers.size(); ++i) {
            for (std::size_t j = i + 1; j < drivers.size(); ++j)
                ++meetings[static_cast<std::size_t>((drivers[i] - 1) * peoples + (drivers[j] - 1))];
        }
    }
    MeetingTotals totals;
    for (std::int64_t p1 = 0; p1 < peoples; ++p1) {
        for (std::int64_t p2 = p1 + 1; p2 < peoples; ++p2) {
            const std::int32_t met = meetings[static_cast<std::size_t>(p1 * peoples + p2)];
            if (met == 0)
                ++totals.misses;
            else
                totals.repeats += met - 1;
        }
    }
    return totals;
}

std::int64_t twinPairs(const GridParams& params, const HeatTable& grid)
{
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    std::vector<std::vector<int>> heatsOf(static_cast<std::size_t>(std::max(params.peoples, 0)));
    for (int h = 1; h <= heats; ++h) {
        for (int c = 1; c <= cars; ++c) {
            const std::int32_t p = grid.at(h, c);
            if (p >= 1 && p <= params.peoples)
                heatsOf[static_cast<std::size_t>(p - 1)].push_back(h);
        }
    }
    // Heats are listed in rising order: equal sets are equal lists, next to each other once sorted.
    std::sort(heatsOf.begin(), heatsOf.end());
    std::int64_t twins = 0;
    std::int64_t run = 1;
    // The index runs one past the end to close the last run too. A run of 3 equal lists holds 3 *
    // 2 / 2 = 3 pairs, a run of 1 none. Empty lists never extend a run, so participants without a
    // drive are not twins.
    for (std::size_t i = 1; i <= heatsOf.size(); ++i) {
        if (i < heatsOf.size() && heatsOf[i] == heatsOf[i - 1] && !heatsOf[i].empty()) {
            ++run;
            continue;
        }
        twins += run * (run - 1) / 2;
        run = 1;
    }
    return twins;
}

} // namespace tarvelon
