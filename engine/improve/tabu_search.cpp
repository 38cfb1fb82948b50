#include "engine/improve/tabu_search.h"

#include <algorithm>

namespace tarvelon {

namespace {

// Steps a participant may not return to the heat it left: a short base and a
// random share on top, so that swaps do not fall into a fixed cycle.
constexpr int TenureBase = 4;
constexpr std::uint32_t TenureSpread = 8;
// Steps without a new best before the search goes back to the best and shakes
// it; each shake that finds nothing better makes the next one larger, up to a
// share of the memberships.
constexpr std::uint64_t StallSteps = 2000;
constexpr int ShakeSwaps = 3;
constexpr int ShakeGrowth = 2;
// Work counted for changing the memberships of two heats, per participant and car.
constexpr std::uint64_t ApplyWorkPerCell = 1;
// Work counted per member of a heat for setting up the swaps into it: looking
// up who is shared and what each member gains by leaving.
constexpr std::int64_t SetUpWorkPerMember = 3;
// Swaps weighed per step at most, so that a step of a very large grid stays
// short enough for the stop request and the clock to be looked at often.
constexpr std::int64_t EvaluationBudget = 300000;

} // namespace

TabuSearch::TabuSearch(MeetingState& state, Random& random)
    : state_(state)
    , random_(random)
    , tabuUntil_(static_cast<std::size_t>(state.peoples()) * static_cast<std::size_t>(state.heatCount()), 0)
    , bestObjective_(state.objective())
    , bestScore_(state.score())
    , bestSlots_(state.slots())
{
}

bool TabuSearch::isMover(int participant, int heat) const
{
    switch (state_.focus()) {
    case MeetingState::Focus::Repeats:
        return state_.hasPartnerMet(participant, heat, 2) || (state_.rest() && state_.drivesNextTo(participant, heat));
    case MeetingState::Focus::Misses:
    case MeetingState::Focus::Spread:
        break;
    }
    return state_.isConflicted(participant);
}

bool TabuSearch::isTabu(int participant, int heat) const
{
    return tabuUntil_[static_cast<std::size_t>(participant) * static_cast<std::size_t>(state_.heatCount()) +
                      static_cast<std::size_t>(heat)] > steps_;
}

void TabuSearch::forbidReturn(int participant, int heat)
{
    const std::uint64_t tenure = TenureBase + random_.below(TenureSpread);
    tabuUntil_[static_cast<std::size_t>(participant) * static_cast<std::size_t>(state_.heatCount()) +
               static_cast<std::size_t>(heat)] = steps_ + tenure;
}

std::optional<HeatSwap> TabuSearch::bestSwap()
{
    if (state_.conflicted().empty())
        return std::nullopt;
    const int heatCount = state_.heatCount();
    if (heatCount < 2)
        return std::nullopt;
    const std::int64_t objective = state_.objective();
    const bool toMissedPartner = state_.focus() == MeetingState::Focus::Misses;
    const bool moverCheckPassesHeat = state_.focus() == MeetingState::Focus::Repeats;

    std::optional<HeatSwap> chosen;
    std::int64_t chosenDelta = 0;
    std::uint32_t ties = 0;
    std::int64_t evaluations = 0;
    // Work in units of about equal time, so that work ends a seeded run after
    // about the time asked for whatever the focus and size: mover checks under
    // Repeats and partner checks under Misses cost a pass over a heat each.
    std::int64_t work = 0;
    const int start = static_cast<int>(random_.below(static_cast<std::uint32_t>(heatCount)));
    for (int n = 0; n < heatCount && evaluations < EvaluationBudget; ++n) {
        const int from = (start + n) % heatCount;
        // A swap that lowers the objective takes somebody away from a partner
        // met too often, or to a missed one; only swaps that do are weighed.
        movers_.clear();
        for (int i = 0; i < state_.heatSize(from); ++i) {
            const int a = state_.member(from, i);
            if (isMover(a, from))
                movers_.push_back(a);
        }
        evaluations += state_.heatSize(from);
        work += std::int64_t{state_.heatSize(from)} * (moverCheckPassesHeat ? state_.heatSize(from) : 1);
        if (movers_.empty())
            continue;
        for (int to = 0; to < heatCount && evaluations < EvaluationBudget; ++to) {
            if (to == from)
                continue;
            bool othersReady = false;
            work += static_cast<std::int64_t>(movers_.size()) * (toMissedPartner ? state_.heatSize(to) : 1);
            for (int a : movers_) {
                // Somebody driving back to back may leave for any heat.
                if (state_.sitsIn(a, to) || (toMissedPartner && !state_.hasPartnerMet(a, to, 0) &&
                                             !(state_.rest() && state_.drivesNextTo(a, from))))
                    continue;
                if (!othersReady) {
                    // The side of the participant coming back depends on the two heats only.
                    state_.sharedMembers(from, to, shared_);
                    others_.clear();
                    for (int j = 0; j < state_.heatSize(to); ++j) {
                        const int b = state_.member(to, j);
                        if (!state_.sitsIn(b, from))
                            others_.push_back({b, state_.sideDelta(b, to, from, shared_), isTabu(b, from)});
                    }
                    othersReady = true;
                    work += SetUpWorkPerMember * state_.heatSize(to);
                }
                const std::int64_t sideA = state_.sideDelta(a, from, to, shared_);
                const bool aTabu = isTabu(a, to);
                evaluations += static_cast<std::int64_t>(others_.size());
                work += static_cast<std::int64_t>(others_.size());
                for (const Other& other : others_) {
                    const std::int64_t delta =
                        sideA + other.sideDelta - 2 * state_.joinObjective(state_.meetings(a, other.participant));
                    if ((aTabu || other.tabu) && objective + delta >= bestObjective_)
                        continue; // tabu, and no new best either
                    if (!chosen || delta < chosenDelta) {
                        chosen = HeatSwap{a, from, other.participant, to};
                        chosenDelta = delta;
                        ties = 1;
                    } else if (delta == chosenDelta && random_.below(++ties) == 0) {
                        chosen = HeatSwap{a, from, other.participant, to};
                    }
                }
            }
        }
    }
    work_ += static_cast<std::uint64_t>(work);
    return chosen;
}

std::optional<HeatSwap> TabuSearch::firstSwapFrom(int heat) const
{
    const int heatCount = state_.heatCount();
    for (int n = 0; n < heatCount; ++n) {
        const int from = (heat + n) % heatCount;
        for (int to = 0; to < heatCount; ++to) {
            if (to == from)
                continue;
            for (int i = 0; i < state_.heatSize(from); ++i) {
                const int a = state_.member(from, i);
                if (state_.sitsIn(a, to))
                    continue;
                for (int j = 0; j < state_.heatSize(to); ++j) {
                    const int b = state_.member(to, j);
                    if (!state_.sitsIn(b, from))
                        return HeatSwap{a, from, b, to};
                }
            }
        }
    }
    return std::nullopt;
}

int TabuSearch::randomMember(int heat)
{
    return state_.member(heat, static_cast<int>(random_.below(static_cast<std::uint32_t>(state_.heatSize(heat)))));
}

std::optional<HeatSwap> TabuSearch::randomSwap()
{
    const auto heats = static_cast<std::uint32_t>(state_.heatCount());
    if (state_.heatCount() < 2)
        return std::nullopt;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int from = static_cast<int>(random_.below(heats));
        const int to = static_cast<int>(random_.below(heats));
        if (from == to || state_.heatSize(from) == 0 || state_.heatSize(to) == 0)
            continue;
        const HeatSwap swap{randomMember(from), from, randomMember(to), to};
        if (state_.isLegal(swap))
            return swap;
    }
    // Legal swaps are rare (nearly everybody in every heat): look for one in order.
    return firstSwapFrom(static_cast<int>(random_.below(heats)));
}

bool TabuSearch::step()
{
    std::optional<HeatSwap> swap;
    if (pendingShakes_ > 0) {
        --pendingShakes_;
        swap = randomSwap();
    } else {
        swap = bestSwap();
        if (!swap)
            swap = randomSwap();
    }
    if (!swap)
        return false;

    state_.apply(*swap);
    ++steps_;
    work_ += ApplyWorkPerCell * static_cast<std::uint64_t>(state_.peoples() + 2 * state_.seatsEach()) *
             static_cast<std::uint64_t>(state_.heatSize(swap->from) + state_.heatSize(swap->to));
    forbidReturn(swap->a, swap->from);
    forbidReturn(swap->b, swap->to);
    if (state_.objective() < bestObjective_) {
        bestObjective_ = state_.objective();
        bestScore_ = state_.score();
        bestSlots_ = state_.slots();
        sinceBest_ = 0;
        fruitlessShakes_ = 0;
    } else if (++sinceBest_ > StallSteps) {
        state_ = MeetingState(state_.peoples(), state_.heatsFromSlots(bestSlots_), state_.focus(), state_.rest());
        work_ += static_cast<std::uint64_t>(state_.peoples()) * static_cast<std::uint64_t>(state_.heatCount()) *
                 static_cast<std::uint64_t>(std::max(state_.seatsEach(), 1));
        std::fill(tabuUntil_.begin(), tabuUntil_.end(), 0);
        const int most = std::max(ShakeSwaps, state_.peoples() * state_.seatsEach() / 8);
        pendingShakes_ = std::min(most, ShakeSwaps + ShakeGrowth * fruitlessShakes_);
        ++fruitlessShakes_;
        sinceBest_ = 0;
    }
    return true;
}

} // namespace tarvelon
