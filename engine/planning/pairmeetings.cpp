/*
 * Walks the heats, counting for two participants how often they share one, then folds the table
 * into totals. The first pass fills both mirrored cells of a pair, so the second reads only the
 * half above the diagonal and counts a pair once.
 */
#include "engine/planning/pairmeetings.h"

#include <algorithm>

namespace tarvelon {

PairMeetings pairMeetings(const GridParams& params, const HeatTable& grid)
{
    PairMeetings meetings;
    const int peoples = std::clamp(params.peoples, 0, MaxPeoples);
    meetings.peoples = peoples;
    meetings.counts.assign(static_cast<std::size_t>(peoples) * static_cast<std::size_t>(peoples), 0);
    const int cars = usedCars(params);
    std::vector<int> seated;
    for (int h = 1; h <= usedHeats(params); ++h) {
        seated.clear();
        for (int c = 1; c <= cars; ++c) {
            const std::int32_t p = grid.at(h, c);
            // Only numbers in 1..peoples have a row in counts; any other would index outside it.
            if (p >= 1 && p <= peoples)
                seated.push_back(p);
        }
        for (std::size_t i = 0; i < seated.size(); ++i)
            for (std::size_t j = i + 1; j < seated.size(); ++j) {
                if (seated[i] == seated[j])
                    continue;
                // With peoples = 4, participants 2 and 3 land in cells 1 * 4 + 2 = 6 and 2 * 4 + 1
                // = 9.
                ++meetings.counts[static_cast<std::size_t>((seated[i] - 1) * peoples + (seated[j] - 1))];
                ++meetings.counts[static_cast<std::size_t>((seated[j] - 1) * peoples + (seated[i] - 1))];
            }
    }
    for (int p1 = 1; p1 < peoples; ++p1)
        for (int p2 = p1 + 1; p2 <= peoples; ++p2) {
            const int count = meetings.at(p1, p2);
            meetings.most = std::max(meetings.most, count);
            // A pair that met three times adds 2 to repeats; one that met once adds nothing.
            if (count == 0)
                ++meetings.misses;
            else
                meetings.repeats += count - 1;
        }
    return meetings;
}

} // namespace tarvelon
