#pragma once

#include "engine/failure.h"
#include "engine/day/results.h"
#include "engine/day/standings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvelon {

struct Meeting;

// Letters A..Z name the finals.
inline constexpr std::int32_t MaxFinals = 26;

// How the cars of a one-heat final are given out.
enum class CarChoice {
    StandingsOrder, // the finalists choose in seeding order; the operator records the choices
    Draw,           // a repeatable draw from FinalsSetup::drawSeed
};

// What the organiser chose; stored with the meeting.
struct FinalsSetup {
    std::int32_t finals = 1; // A, B, ...: each takes the next M of the standings
    // The ladder: the best `moveUp` of each lower final move up into the final
    // above, which keeps that many seats for them and is run after it. 0: mains.
    std::int32_t moveUp = 0;
    // Each final is run as M heats in which each finalist drives every car once.
    bool series = false;
    CarChoice carChoice = CarChoice::StandingsOrder;
    std::uint32_t drawSeed = 0;
    // Who goes in where a place is shared across a cut with no free seat: the
    // operator's choice of the run-off, by participant number. Where one tie
    // spans several cuts the choices count in order, the higher final's first.
    std::vector<std::int32_t> chosenAtCut;

    friend bool operator==(const FinalsSetup&, const FinalsSetup&) = default;
};

// One final's field: seeded from the heat standings, in seeding order, and
// those who move up into it from the final below (filled once that final is in).
struct FinalField {
    std::vector<std::int32_t> seeded;
    std::vector<std::int32_t> movedUp;
    std::int32_t keptSeats = 0; // seats kept for those who move up

    friend bool operator==(const FinalField&, const FinalField&) = default;
};

// One heat of the finals: typed and stored like a heat of the meeting.
struct FinalHeat {
    std::int32_t final = 0; // 0 for A, 1 for B, ...
    std::int32_t round = 1; // 1 for a one-heat final; 1..M in a series
    std::vector<std::int32_t> seats; // seats[c - 1]: participant in car c, 0 for an empty seat
    std::optional<HeatResult> result;

    friend bool operator==(const FinalHeat&, const FinalHeat&) = default;
};

// The finals of a meeting; none while `fields` is empty.
struct Finals {
    FinalsSetup setup;
    std::vector<FinalField> fields; // A first
    std::vector<FinalHeat> heats;   // in running order

    bool empty() const { return fields.empty(); }
    friend bool operator==(const Finals&, const Finals&) = default;
};

// "A", "B", ... for final 0, 1, ...
std::string finalLetter(std::int32_t final);
// "Финал A" and "Финал A, заезд 2" (a series) as every view names them.
std::string finalName(std::int32_t final);
std::string finalHeatName(const Finals& finals, const FinalHeat& heat);

// A place shared across a cut that the standings cannot decide and no free seat takes.
struct CutRunOff {
    std::int32_t final = 0;              // the final whose last seats are at stake
    std::int32_t seats = 0;              // how many of them go in
    std::vector<std::int32_t> tied;      // who share the place, by number
    std::string message;                 // names them, in Russian
};

// Seeds the finals from the meeting's heat standings and plans their heats.
// Every heat must have its result; leavers and those without a result are not
// seeded. Refused when the setup cannot be run, or when the meeting's finals
// already have a result. A shared place across a cut that the setup's
// chosenAtCut does not settle comes back as the run-off to hold.
std::variant<Finals, CutRunOff, Failure> seedFinals(const Meeting& meeting, const FinalsSetup& setup);

// Builds the finals into the meeting (seedFinals), replacing finals without a
// result. The meeting is unchanged on a refusal or a run-off; the run-off's
// message is the failure's.
std::optional<Failure> setFinals(Meeting& meeting, const FinalsSetup& setup);
// Removes the finals; refused once one of their heats has a result.
std::optional<Failure> deleteFinals(Meeting& meeting);

// Stores (or corrects) the result of final heat `heat` (from 1, in running
// order). In the ladder a final waits for the one below it, whose result then
// moves its best up; a lower final's result cannot change once the final above
// has one. The meeting is unchanged on a refusal.
std::optional<Failure> storeFinalResult(Meeting& meeting, std::int32_t heat, const HeatResult& result);

// The finals without their results and without those the results moved up:
// what two writers of one meeting compare to see whether they planned alike.
Finals finalsPlanOf(const Finals& finals);
// Moves the best of every final up into the final above it again, from the
// lowest, as their results now stand: after results from two writers are merged.
void settleMoveUps(Meeting& meeting);

// What typing the result of final heat `heat` (from 1) is read against.
HeatSeats finalHeatSeatsOf(const Meeting& meeting, std::int32_t heat);

// Records a finalist's chosen car in a one-heat final before its result: the
// finalist sitting in that car takes the chooser's car.
std::optional<Failure> chooseCar(Meeting& meeting, std::int32_t final, std::int32_t participant, std::int32_t car);

// The standings of one final: its heats summed by the meeting's rules and tie-breaks.
Standings finalStandings(const Meeting& meeting, std::int32_t final);

// One participant's place after the finals.
struct FinalPlacingRow {
    std::int32_t place = 0;       // from 1; equal for a shared place
    std::int32_t participant = 0;
    std::int32_t final = -1;      // the final that placed them; -1: the heat standings
    bool shared = false;
    bool didNotStart = false;     // a finalist with no start in the final: "нс", its last place
    std::int32_t meetingPoints = 0; // "Очки за гонку" of the place
};

// The meeting's placing: A finalists by the A final, B finalists by the B final,
// ..., then everybody else ranked in the heats by the heat standings. Without
// finals, the heat standings' ranked rows. A final not run yet keeps its seeding order.
std::vector<FinalPlacingRow> finalPlacing(const Meeting& meeting);

// Which format decided the places, as the standings say it: "Места решили
// финалы A–B (серия из 3 заездов: каждый финалист на каждой машине; лесенка:
// в финал выше выходят 1 лучших)."
std::string finalsFormatText(const Finals& finals, std::int32_t cars);

// The placing after the finals as text, one line each: the format, then
// "1. 3 Анна — финал A, очки за гонку 100" for each placed participant ("2=" for
// a shared place, ", нс" for a non-starter, "по заездам" for those placed by
// the heats). names[p - 1] is participant p's name.
std::vector<std::string> finalPlacingText(const Meeting& meeting);

// The standings' CSV rows (standingsCsvRows) in the order of the places after
// the finals: `place` and `meeting_points` are the placing's, and a last
// column `final` names the final that placed the row ("A", ...; empty: the
// heats). Without finals, the standings' rows as they are.
std::vector<std::vector<std::string>> placingCsvRows(const Meeting& meeting, const Standings& standings,
                                                     char decimalSeparator);

// Why the finals cannot belong to the meeting, or nothing: a setup out of its
// bounds, a field or seat naming no participant, a leaver, a finalist twice,
// a heat that does not fit the cars, a result that does not fit its heat.
std::optional<Failure> checkFinals(const Meeting& meeting);

} // namespace tarvelon
