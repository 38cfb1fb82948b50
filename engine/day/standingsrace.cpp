/*
 * Replays a meeting heat by heat: a copy of the input starts with no results, gains them one at a
 * time, and the whole standings are recomputed after each, so every column shows the order as it
 * stood then. A second helper picks the leaders out of finished standings.
 */
#include "engine/day/standingsrace.h"

namespace tarvelon {

StandingsRace standingsRace(const StandingsInput& input)
{
    StandingsRace race;
    race.places.assign(static_cast<std::size_t>(std::max(input.peoples, 0)), {});
    StandingsInput sofar = input;
    sofar.results.assign(input.results.size(), std::nullopt);
    for (std::size_t h = 0; h < input.results.size(); ++h) {
        if (!input.results[h])
            continue;
        sofar.results[h] = input.results[h];
        race.heats.push_back(static_cast<int>(h) + 1);
        // The zero goes in first, so whoever is still unranked keeps it and each participant's
        // list stays as long as race.heats.
        for (auto& places : race.places)
            places.push_back(0);
        for (const StandingsRow& row : computeStandings(sofar).rows)
            if (row.placing == Placing::Ranked && row.participant >= 1 && row.participant <= input.peoples)
                race.places[static_cast<std::size_t>(row.participant - 1)].back() = row.place;
    }
    return race;
}

std::vector<int> leadingParticipants(const Standings& standings, int count)
{
    std::vector<int> leading;
    for (const StandingsRow& row : standings.rows) {
        if (static_cast<int>(leading.size()) >= count)
            break;
        if (row.placing == Placing::Ranked)
            leading.push_back(row.participant);
    }
    return leading;
}

} // namespace tarvelon
