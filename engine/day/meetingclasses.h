#pragma once

#include "engine/day/meeting.h"
#include "engine/failure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvelon {

// One class of a meeting: its own field, grid, results and standings. Its
// participants are numbered within the class (1..N of the class), so that a
// junior's card, phone page and result typing read as in a meeting of one
// class, and adding a class never renumbers another.
struct MeetingClass {
    std::string name;
    Meeting meeting;
    friend bool operator==(const MeetingClass&, const MeetingClass&) = default;
};

// One heat of the day's running order: heat `heat` (from 1) of class `classIndex` (from 0).
struct RunningSlot {
    std::int32_t classIndex = 0;
    std::int32_t heat = 0;
    friend bool operator==(const RunningSlot&, const RunningSlot&) = default;
};

// How the classes' heats share the track.
enum class ClassSequence {
    // Taking turns in proportion to their heat counts, so that a class's
    // heats are spread over the day and its drivers rest while the others race.
    Interleaved,
    // Each class's heats together, the classes in their order.
    OneAfterAnother,
};

// A meeting of several classes on the same track and cars.
struct ClassedMeeting {
    std::vector<MeetingClass> classes;
    // Every heat of every class once; a class's heats in its own order.
    std::vector<RunningSlot> running;
    friend bool operator==(const ClassedMeeting&, const ClassedMeeting&) = default;
};

// The running order of classes with these heat counts. Interleaved: the
// j-th heat of a class of k heats stands at (j + 1/2) / k of the day, ties to
// the earlier class, so that a class of 12 beside one of 6 runs A B A A B A …
std::vector<RunningSlot> runningOrderOf(const std::vector<std::int32_t>& heatCounts, ClassSequence sequence);

// Why this is no meeting of classes the program can hold (Refused), or
// nothing: fewer than two classes, a class without a name or a name twice,
// classes on different numbers of cars, a class that is no meeting
// (checkMeeting), a running order that misses a heat, has one twice or runs
// a class's heats out of their order.
std::optional<Failure> checkClassedMeeting(const ClassedMeeting& meeting);

// Drives of one participant in two heats next to each other in the running
// order (only heats of the same class can share a driver).
std::int64_t runningBackToBack(const ClassedMeeting& meeting);
// The same for one class's meeting in the running order: only its heats that
// stand next to each other there count, which is what rest asks of it.
std::int64_t classBackToBack(const Meeting& classMeeting, std::int32_t classIndex,
                             const std::vector<RunningSlot>& running);

// The heats of the running order that have been raced: the class's heat is
// raced in its own meeting. Positions from 0, in running order.
std::vector<bool> racedInRunning(const ClassedMeeting& meeting);

// The heat as the board and the voice name it: "Юниоры — заезд 5".
std::string runningHeatName(const ClassedMeeting& meeting, const RunningSlot& slot);

// Names for a meeting of classes as a names file gives them: a line
// "[Юниоры]" starts a class, the lines after it are its participants 1, 2, …
// A file without such a line is one class without a name (as today).
struct ClassNames {
    std::string name;
    std::vector<std::string> names;
    friend bool operator==(const ClassNames&, const ClassNames&) = default;
};
// Lines are the file's lines without their ends. Refused: names before the
// first header in a file with headers, an empty header, a header twice.
struct ClassNamesReading {
    std::vector<ClassNames> classes;
    std::optional<Failure> failure;
};
ClassNamesReading classNamesOf(const std::vector<std::string>& lines);

// The class named `name` (exactly as written, or ignoring the case of
// Latin and Cyrillic letters when exactly does not match), or none.
std::optional<std::size_t> classIndexOf(const ClassedMeeting& meeting, const std::string& name);

} // namespace tarvelon
