#include "base/meetingmerge.h"

#include <algorithm>

namespace tarvelon {
namespace {

// Everything but the results and the heats they mark as raced.
Meeting planOf(const Meeting& meeting)
{
    Meeting plan = meeting;
    plan.results.clear();
    plan.racedHeats = 0;
    plan.resultHistory.clear();
    plan.finals = finalsPlanOf(meeting.finals);
    return plan;
}

std::optional<HeatResult> finalResultOf(const Meeting& meeting, std::size_t heat)
{
    return heat < meeting.finals.heats.size() ? meeting.finals.heats[heat].result : std::nullopt;
}

// Results of the same final heats merge heat by heat, as the heats' do; finals
// planned apart are taken whole from the side whose plan leads.
void mergeFinalResults(Meeting& merged, const Meeting& base, const Meeting& ours, const Meeting& theirs,
                       bool oursLead, const MergeQuestions& questions)
{
    if (finalsPlanOf(ours.finals) != finalsPlanOf(theirs.finals)) {
        merged.finals = oursLead ? ours.finals : theirs.finals;
        return;
    }
    const bool baseAlike = finalsPlanOf(base.finals) == merged.finals;
    for (std::size_t h = 0; h < merged.finals.heats.size(); ++h) {
        const std::optional<HeatResult> was = baseAlike ? finalResultOf(base, h) : std::nullopt;
        const std::optional<HeatResult> mine = finalResultOf(ours, h);
        const std::optional<HeatResult> other = finalResultOf(theirs, h);
        auto& result = merged.finals.heats[h].result;
        if (mine == was)
            result = other;
        else if (other == was || other == mine)
            result = mine;
        else
            result = !questions.keepOurFinalResult ||
                             questions.keepOurFinalResult(static_cast<std::int32_t>(h) + 1, mine, other)
                         ? mine
                         : other;
    }
    settleMoveUps(merged);
}

// Whether `side` edited, since `base`, a heat the other side has raced: the
// result there was typed for the heat as it stood, so that edit gives way.
bool editsRacedHeat(const Meeting& base, const Meeting& side, const Meeting& other)
{
    const std::size_t kept = std::min(base.edits.size(), side.edits.size());
    const bool sameStart = std::equal(base.edits.begin(), base.edits.begin() + static_cast<std::ptrdiff_t>(kept),
                                      side.edits.begin());
    const std::size_t from = sameStart ? kept : 0;
    return std::any_of(side.edits.begin() + static_cast<std::ptrdiff_t>(from), side.edits.end(),
                       [&](const HeatEdit& edit) { return edit.heat <= other.racedHeats; });
}

std::optional<HeatResult> resultOf(const Meeting& meeting, std::size_t heat)
{
    return heat < meeting.results.size() ? meeting.results[heat] : std::nullopt;
}

// The changes a side made to the history since `base`: all of it when it does
// not start with the base's.
std::vector<ResultChange> historySince(const Meeting& base, const Meeting& side)
{
    const auto& from = base.resultHistory;
    const auto& all = side.resultHistory;
    if (all.size() >= from.size() && std::equal(from.begin(), from.end(), all.begin()))
        return {all.begin() + static_cast<std::ptrdiff_t>(from.size()), all.end()};
    return all;
}

// Both writers' changes are kept, after the base's, in the order of their times.
std::vector<ResultChange> mergedHistory(const Meeting& base, const Meeting& ours, const Meeting& theirs)
{
    std::vector<ResultChange> added = historySince(base, ours);
    for (ResultChange& change : historySince(base, theirs)) {
        if (std::find(added.begin(), added.end(), change) == added.end())
            added.push_back(std::move(change));
    }
    std::stable_sort(added.begin(), added.end(),
                     [](const ResultChange& a, const ResultChange& b) { return a.at < b.at; });
    std::vector<ResultChange> history = base.resultHistory;
    history.insert(history.end(), added.begin(), added.end());
    return history;
}

} // namespace

Meeting mergeMeetings(const Meeting& base, const Meeting& ours, const Meeting& theirs,
                      const MergeQuestions& questions)
{
    const Meeting basePlan = planOf(base);
    const Meeting ourPlan = planOf(ours);
    const Meeting theirPlan = planOf(theirs);
    bool oursLead = true;
    if (theirPlan != basePlan && ourPlan != theirPlan)
        oursLead = ourPlan == basePlan ? false : questions.keepOurPlan();
    if (oursLead && ourPlan != basePlan && editsRacedHeat(base, ours, theirs))
        oursLead = false;
    else if (!oursLead && editsRacedHeat(base, theirs, ours))
        oursLead = true;
    Meeting merged = oursLead ? ourPlan : theirPlan;
    // A heat raced on either side stays raced.
    merged.racedHeats = std::max(ours.racedHeats, theirs.racedHeats);

    const std::size_t heats = std::max({base.results.size(), ours.results.size(), theirs.results.size()});
    merged.results.resize(heats);
    for (std::size_t h = 0; h < heats; ++h) {
        const std::optional<HeatResult> was = resultOf(base, h);
        const std::optional<HeatResult> mine = resultOf(ours, h);
        const std::optional<HeatResult> other = resultOf(theirs, h);
        if (mine == was)
            merged.results[h] = other;
        else if (other == was || other == mine)
            merged.results[h] = mine;
        else
            merged.results[h] =
                questions.keepOurResult(static_cast<std::int32_t>(h) + 1, mine, other) ? mine : other;
    }
    while (!merged.results.empty() && !merged.results.back())
        merged.results.pop_back();
    merged.racedHeats =
        std::min(std::max(merged.racedHeats, static_cast<std::int32_t>(merged.results.size())), merged.heatCount());
    mergeFinalResults(merged, base, ours, theirs, oursLead, questions);
    merged.resultHistory = mergedHistory(base, ours, theirs);
    return merged;
}

} // namespace tarvelon
