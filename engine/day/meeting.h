#pragma once

#include "engine/failure.h"
#include "engine/day/finals.h"
#include "engine/day/resulthistory.h"
#include "engine/day/heatedits.h"
#include "engine/planning/grid.h"
#include "engine/day/standings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelon {

// One change of the lineup on the day: after heat `afterHeat` these
// participants left and `joined` newcomers came (numbered after everyone
// before them).
struct LineupStep {
    std::int32_t afterHeat = 0;
    std::vector<std::int32_t> left;
    std::int32_t joined = 0;

    friend bool operator==(const LineupStep&, const LineupStep&) = default;
};

// Everything a meeting is, as one value: what the window shows, what the
// command line and the prints read, and what the meeting file holds.
struct Meeting {
    std::int32_t peoples = 0; // N, newcomers included
    std::int32_t cars = 0;    // M
    // Heats in running order; each has `cars` seats, 0 for an empty one.
    std::vector<std::vector<std::int32_t>> heats;
    // Heats 1..racedHeats have been run: no job moves or changes them.
    std::int32_t racedHeats = 0;
    std::string title;
    // The day of the meeting, "YYYY-MM-DD"; empty when not known (a report).
    std::string date;
    // Participant i + 1 is names[i]; missing or empty: shown by number.
    std::vector<std::string> names;
    std::vector<LineupStep> lineupChanges;
    // results[h]: the result of heat h + 1, none while it has none; never
    // longer than the heats. A heat with a result counts as raced.
    std::vector<std::optional<HeatResult>> results;
    StandingsRules rules;
    // Which meeting this is, whatever is planned or raced in it later: made
    // with its first grid (meetingIdOf), kept by every change and by its
    // files. Empty for a meeting from a file written before meetings had one.
    std::string id;
    // The finals after the heats; they count apart from the heats above.
    Finals finals;
    // Every change of a heat's result, oldest first (engine/day/resulthistory.h).
    std::vector<ResultChange> resultHistory;
    // Swaps and other changes of unraced heats, oldest first; the last can be taken back.
    std::vector<HeatEdit> edits;

    std::int32_t heatCount() const { return static_cast<std::int32_t>(heats.size()); }
    friend bool operator==(const Meeting&, const Meeting&) = default;
};

// A meeting's identity from 128 random bits: 32 lower-case hex digits.
std::string meetingIdOf(std::uint64_t high, std::uint64_t low);

// Whether `id` is what meetingIdOf makes.
bool isMeetingId(std::string_view id);

// The meeting of a grid: rows 1..K, columns 1..M, the first `racedHeats` raced.
Meeting meetingOfGrid(const GridParams& params, const HeatTable& grid, std::int32_t racedHeats = 0);

// The counts as a run would have them (T 0); R and C are those of a plain run.
GridParams paramsOf(const Meeting& meeting);

// Writes the heats into rows 1..K of `grid`; the rest of the table is left.
void fillGrid(const Meeting& meeting, HeatTable& grid);

// Drives of participants 1..N (index 0 unused), over all heats.
std::vector<std::int32_t> drivesOf(const Meeting& meeting);

// Who has left the meeting by its lineup changes (index 0 unused).
std::vector<bool> leaversOf(const Meeting& meeting);

// Why this is no meeting the program can hold (Failure::Kind::Refused), or
// nothing: counts beyond the table, a seat outside 1..N, someone twice in a
// heat, raced heats outside 0..K, a leaver who drives after leaving, a
// result that does not fit its heat or lies past the raced heats, an
// identity that is neither empty nor what meetingIdOf makes. A meeting
// with nothing raced and no lineup change must also keep the rules of a plain run:
// every participant the same number of drives and nobody one car more
// than the fair share.
std::optional<Failure> checkMeeting(const Meeting& meeting);

// Why `result` does not fit `seats`, or nothing: the message begins
// "Результат " + heatName + ": " ("заезда 3", "финала A").
std::optional<Failure> resultFitProblem(const std::vector<std::int32_t>& seats, const HeatResult& result,
                                        const std::string& heatName);

// The standings' view of the meeting: heats, results, leavers and rules.
StandingsInput standingsInputOf(const Meeting& meeting);

// What the result typing of heat `heat` (from 1) is read against: its seats
// and the result of the heat before it.
HeatSeats heatSeatsOf(const Meeting& meeting, std::int32_t heat);

// Stores (or corrects) the result of heat `heat` (from 1); it and every heat
// before it count as raced from then on. Refused when the heat does not
// exist or the result does not fit its seats; the meeting is then unchanged.
std::optional<Failure> storeResult(Meeting& meeting, std::int32_t heat, const HeatResult& result);

// The lowest score the meeting could reach without touching its raced heats:
// the bound of a plain run when nothing is raced and the grid keeps its
// rules, otherwise the bound of planning the heats after the raced ones.
std::int64_t meetingLowerBound(const Meeting& meeting);

} // namespace tarvelon
