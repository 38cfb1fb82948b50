#pragma once

#include "engine/planning/grid.h"
#include "engine/day/results.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvelon {

// How heat results add up; stored with the meeting.
struct StandingsRules {
    // Points by place from 1 ({10, 6, 3, 1}: places past the list get 0);
    // empty for the default, M + 1 - place.
    std::vector<int> pointsList;
    // Each participant's worst results left out of the total; a
    // disqualification is never left out.
    int drop = 0;

    friend bool operator==(const StandingsRules&, const StandingsRules&) = default;
};

// The bounds of StandingsRules::pointsList: no heat has more places than
// cars, and MaxHeats wins at the most points still add up within an int.
inline constexpr int MaxPlacePoints = 1000000;
inline constexpr std::size_t MaxPointsPlaces = MaxCars;

// Why `rules` cannot count a meeting, in the user's words ("очки за место —
// не больше 1000000, а задано 2147483647"); nothing when they can. Every
// reader of rules (the meeting file, the command line, the window) refuses
// by it.
std::optional<std::string> rulesProblem(const StandingsRules& rules);

// Everything the standings are computed from, as plain numbers so the meeting
// and the tests fill it alike.
struct StandingsInput {
    int peoples = 0; // N: participants 1..N are ranked
    int cars = 0;    // M: the default heat points count from it, short heats too
    // heats[h][c]: participant in car c + 1 of heat h + 1, 0 for an empty seat.
    std::vector<std::vector<int>> heats;
    // results[h]: the result of heat h + 1, none while it is not raced. A
    // vector shorter than heats leaves the rest unraced.
    std::vector<std::optional<HeatResult>> results;
    std::vector<int> leavers; // numbers of the participants who left the meeting
    StandingsRules rules;
};

// Which rule set a participant apart from those with the same points.
enum class DecidedBy {
    Points,     // nobody else had the same points
    CountBack,  // more first places, then more second places, ...
    HeadToHead, // finished ahead of the others still tied more often
    Shared,     // nothing did: the place is shared
};

// One raced drive of a participant.
struct HeatCell {
    int heat = 0;  // from 1
    int car = 0;   // from 1
    int place = 0; // countedPlaces: 0 for did not start and disqualified
    Mark mark = Mark::None;
    int points = 0;
    bool dropped = false; // left out of the total by StandingsRules::drop
};

// Whether a row is ranked. Ranked is who has a result in at least one heat
// (a mark is a result too); the others have no place and no meeting points.
enum class Placing {
    Ranked,
    NoResultYet, // a seat in a heat whose result is still to come: "—"
    DidNotDrive, // no result and no heat left to drive (left, or every heat is in): "не выступал"
};

struct StandingsRow {
    Placing placing = Placing::Ranked;
    int place = 0; // from 1; rows that share a place have the same one; 0 unless ranked
    int participant = 0;
    bool left = false;            // ranked after everyone who stayed
    int drives = 0;               // raced heats the participant sat in, every mark included
    std::vector<HeatCell> cells;  // those drives in heat order
    int total = 0;                // points of the drives not dropped
    double average = 0.0;         // total per drive not dropped; 0 with none
    int meetingPoints = 0;        // pointsForPlace of the place among those ranked; 0 unless ranked
    DecidedBy decidedBy = DecidedBy::Points;
    bool shared = false; // the place is shared with another row
    bool runOff = false; // shared, and the place is among the first three: recommend a run-off
};

struct Standings {
    // Ranked by the average per drive instead of the total: the drive counts
    // differ (after a lineup change). Decided apart for those who stayed and
    // for those who left, as each group is ranked on its own.
    bool byAverage = false;
    bool leaversByAverage = false;
    // In standing order: those who stayed, those who left, then the rows
    // without a place by number.
    std::vector<StandingsRow> rows;
    int ranked = 0; // rows with a place: the n of the meeting points
};

// The points a heat place earns under `rules` in a meeting of `cars` cars; 0
// for no place. Points past MaxPlacePoints count as MaxPlacePoints.
int heatPoints(const StandingsRules& rules, int cars, int place);

// The standings by the meeting's rules. Only participants with a result are
// ranked (see Placing), by total (or average),
// those who left after those who stayed; ties are broken by count-back over
// every result (dropped ones too), then among those still tied by how often
// each finished ahead of another of them in a heat both drove (counted once,
// not again for smaller groups it leaves tied), and the rest share the place.
// Participant numbers outside 1..N in the heats are ignored.
Standings computeStandings(const StandingsInput& input);

// The rules' names as the standings show them: "" for Points (no tie).
const char* decidedByText(DecidedBy rule);

// The place as every standings view shows it: "3", "2=" for a shared place,
// "—" while there is no result yet, "не выступал".
std::string placeText(const StandingsRow& row);
// "не выступал"; the views too narrow for it in the place show "—" and this
// beside the name.
inline constexpr const char* DidNotDriveText = "не выступал";

// The standings as text for the screen and a text file, one line each, no
// line ends: the rules used, then a column-aligned row per participant
// (place, number, name, drives, total, the average when it ranks, meeting
// points, the rule that broke a tie, and last, as the longest, each drive as
// heat:place/points with dropped ones in brackets), the leavers under their
// own line, the rows without a place ("—" for the place and the points), then
// the run-offs to hold. The average has a decimal comma.
// names[p - 1] is participant p's name, empty or missing when unnamed.
std::vector<std::string> standingsText(const StandingsInput& input, const Standings& standings,
                                       const std::vector<std::string>& names);

// "Место 2 делят участники 3 и 7: рекомендуется перезаезд." for every shared
// place among the first three; the screen, the sheet and the window say it alike.
std::vector<std::string> runOffNotes(const Standings& standings);

// CSV rows, the header first, for base's writer: a row per driven seat of
// every raced heat, "heat,car,number,name,place,mark,points" (place empty for
// did not start and disqualified, points before any drop) ...
std::vector<std::vector<std::string>> resultsCsvRows(const StandingsInput& input, const std::vector<std::string>& names);
// ... and a row per participant in standing order,
// "place,number,name,drives,points,meeting_points,decided_by,average,left"
// (average with two decimals after `decimalSeparator`, left 1 for those who left;
// a row without a place has place, points, meeting points and average empty,
// and "не выступал" for decided_by when it drove in no heat).
std::vector<std::vector<std::string>> standingsCsvRows(const Standings& standings,
                                                       const std::vector<std::string>& names,
                                                       char decimalSeparator = '.');

} // namespace tarvelon
