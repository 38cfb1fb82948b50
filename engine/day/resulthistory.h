#pragma once

#include "engine/failure.h"
#include "engine/day/results.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvelon {

struct Meeting;

// One change of a heat's result: stored, corrected, cleared for a re-run or
// taken back. The results are kept as typed ("3=1 4 2 5сх"): a heat cleared
// back to unraced may be seated anew, and its history must still read.
struct ResultChange {
    std::int32_t heat = 0;   // from 1
    std::string before;      // the typing before the change; empty: no result
    std::string after;       // the typing after it; empty: cleared
    std::string at;          // local time as the window or the command line gave it
    bool undo = false;       // takes back the latest change not taken back yet
    std::int32_t racedBefore = 0; // the raced heats before the change, given back by its undo
    std::int32_t rerun = 0;  // the extra heat a clearing inserted to run the heat again; 0: none

    friend bool operator==(const ResultChange&, const ResultChange&) = default;
};

// Stores (or corrects) the result of heat `heat` as storeResult does and keeps
// the change in the history, at local time `at`. Storing the result the heat
// already has changes nothing and records nothing.
std::optional<Failure> recordResult(Meeting& meeting, std::int32_t heat, const HeatResult& result,
                                    const std::string& at);

// Clears the result of heat `heat` for a re-run; the result goes into the
// history. The last raced heat counts as not raced again. A heat raced before
// others stays raced with no result, and a copy of its seats (less those who
// left) is inserted as the next heat to run, so that the heats raced keep their
// numbers; that extra heat's number comes back (0 when none was needed).
// Refused for a heat without a result and once the finals are set.
std::variant<std::int32_t, Failure> clearResultForRerun(Meeting& meeting, std::int32_t heat, const std::string& at);

// The latest change not taken back yet, by its index in the history.
std::optional<std::size_t> lastUndoableChange(const Meeting& meeting);

// Takes back the latest change not taken back yet, and records that as a
// change of its own (nothing typed is ever lost): the result the heat had
// comes back, a first result leaves the heat unraced again, and the extra
// heat of a clearing goes while it is not raced. Refused with a reason when
// there is nothing to take back, or the old result no longer fits the heat.
std::optional<Failure> undoLastResultChange(Meeting& meeting, const std::string& at);

// The heat that heat `heat` runs again, or 0.
std::int32_t rerunOf(const Meeting& meeting, std::int32_t heat);

// "заезд 7" or "заезд 9, повтор заезда 7".
std::string heatTitle(const Meeting& meeting, std::int32_t heat);

// Whether the result heat `heat` has now replaced an earlier one (a
// correction, a result stored again after it was cleared or taken back).
bool resultCorrected(const Meeting& meeting, std::int32_t heat);

// One line of the history in Russian: "2026-12-18 10:42:05 — заезд 7:
// исправлен результат «3 1 4 2» → «1 3 4 2»".
std::string resultChangeText(const ResultChange& change);

// The history's entries of heat `heat`, oldest first.
std::vector<ResultChange> heatHistoryOf(const Meeting& meeting, std::int32_t heat);

// Why the history cannot belong to the meeting, or nothing: a change of a heat
// the meeting does not have.
std::optional<Failure> checkResultHistory(const Meeting& meeting);

} // namespace tarvelon
