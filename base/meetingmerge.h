#pragma once

#include "engine/day/meeting.h"

#include <cstdint>
#include <functional>

namespace tarvelon {

// What to do where this program and another one changed the same part of a
// meeting file: true keeps this program's change, false the file's.
struct MergeQuestions {
    // Both changed the result of heat `heat` (from 1), differently.
    std::function<bool(std::int32_t heat, const std::optional<HeatResult>& ours,
                       const std::optional<HeatResult>& theirs)>
        keepOurResult;
    // Both changed the result of final heat `heat` (from 1, in running order),
    // differently; without this question the window's result is kept.
    std::function<bool(std::int32_t heat, const std::optional<HeatResult>& ours,
                       const std::optional<HeatResult>& theirs)>
        keepOurFinalResult;
    // Both changed the rest (heats and their edits, lineup, names, title, rules, the finals' plan), differently.
    std::function<bool()> keepOurPlan;
};

// The meeting with the changes of both sides since `base`, the meeting both
// started from: a part only one side changed takes that side's change
// (results of other heats, say); a part both changed alike is kept; a part
// both changed differently is asked about. The results' history keeps the
// changes of both sides, after the base's, in the order of their times. An
// edit of heats (HeatEdit) made on one side gives way, unasked, where the
// other side has raced its heat.
Meeting mergeMeetings(const Meeting& base, const Meeting& ours, const Meeting& theirs,
                      const MergeQuestions& questions);

} // namespace tarvelon
