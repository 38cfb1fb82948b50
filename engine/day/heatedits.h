#pragma once

#include "engine/failure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvelon {

struct Meeting;

// One seat of the meeting: heat and car, both from 1.
struct SeatRef {
    std::int32_t heat = 0;
    std::int32_t car = 0;

    friend bool operator==(const SeatRef&, const SeatRef&) = default;
};

// A change of heats not yet raced, kept in the meeting so that it can be
// shown and taken back. The heats from `heat` on are kept as they were
// before it: taking it back puts them back whole.
struct HeatEdit {
    enum class Kind { Swap };
    Kind kind = Kind::Swap;
    std::int32_t heat = 0;         // the first heat the edit changed
    std::string description;       // "Заезд 9, машина 3 ↔ заезд 12, машина 1: ..."
    std::string at;                // when it was made, as the caller's clock gave it
    std::vector<std::vector<std::int32_t>> heatsBefore; // heats heat..K as they were

    friend bool operator==(const HeatEdit&, const HeatEdit&) = default;
};

// What an edit does to the fairness of the meeting, over all its heats.
struct EditCost {
    std::int64_t scoreBefore = 0;
    std::int64_t scoreAfter = 0;
    std::int64_t pairsLost = 0;     // pairs that met before and now never meet
    std::int64_t backToBackAdded = 0; // drives in two heats in a row, after less before (may be below 0)

    friend bool operator==(const EditCost&, const EditCost&) = default;
};

// "оценка 84 → 90; перестанут встречаться: 2 пары; подряд: +1"
std::string editCostText(const EditCost& cost);

// A swap the meeting allows, what it costs and the meeting after it.
struct SwapPreview {
    EditCost cost;
    std::string description;
};

// The two seats swapped: the drivers change places (or a driver moves to an
// empty seat), in two heats or between two cars of one heat. Refused where
// a heat is raced, a seat does not exist, both seats are empty, a driver
// would sit twice in one heat, a driver would drive a car more often than
// the fair share (and more often than before), or a leaver would drive
// after leaving.
[[nodiscard]] std::variant<SwapPreview, Failure> previewSwap(const Meeting& meeting, SeatRef first, SeatRef second);

// The swap of previewSwap done and logged with the time `at`; the meeting is
// unchanged when it is refused.
std::optional<Failure> swapSeats(Meeting& meeting, SeatRef first, SeatRef second, const std::string& at);

// Why the last edit cannot be taken back, or nothing: there is none, or a
// heat it changed has a result.
std::optional<Failure> undoLastEditProblem(const Meeting& meeting);

// Takes back the last edit: its heats as they were before it.
std::optional<Failure> undoLastEdit(Meeting& meeting);

} // namespace tarvelon
