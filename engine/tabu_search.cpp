/*
 * Lowers a meeting's score one swap at a time, each exchanging two participants between two heats.
 * A step takes the cheapest swap that is not tabu, even if it raises the score, and falls back on
 * a random legal one when it finds none. Both participants are then barred for some steps from the
 * heats they left. The best slots are kept apart from the current state, and after too many steps
 * without a new best the search makes random swaps, from that best if tuned so.
 */
#include "tabu_search.h"

#include <algorithm>

namespace tarvelon {

TabuSearch::TabuSearch(MeetingState& state, Random& random, const TabuTuning& tuning)
    : state_(state)
    , random_(random)
    , tuning_(tuning)
    , tabuUntil_(static_cast<std::size_t>(state.peoples()) * static_cast<std::size_t>(state.heatCount()), 0)
    , bestScore_(state.score())
    , bestSlots_(state.slots())
{
}

// Each participant has a row of heatCount entries: with 10 heats, participant 3 in heat 4 is entry
// 34. An entry of 0 forbids nothing.
bool TabuSearch::isTabu(int participant, int heat) const
{
    return tabuUntil_[static_cast<std::size_t>(participant) * static_cast<std::size_t>(state_.heatCount()) +
                      static_cast<std::size_t>(heat)] > steps_;
}

void TabuSearch::forbidReturn(int participant, int heat)
{
    // The tenure runs from the base to base + spread - 1; a spread below 1 counts as 1, so below()
    // is not called with 0.
    const auto tenure = static_cast<std::uint64_t>(tuning_.tenureBase) +
                        random_.below(static_cast<std::uint32_t>(std::max(tuning_.tenureSpread, 1)));
    tabuUntil_[static_cast<std::size_t>(participant) * static_cast<std::size_t>(state_.heatCount()) +
               static_cast<std::size_t>(heat)] = steps_ + tenure;
}

std::optional<HeatSwap> TabuSearch::bestSwap()
{
    if (state_.conflicted().empty())
        return std::nullopt;
    const int heatCount = state_.heatCount();
    const std::int64_t score = state_.score();
    const bool removingRepeats = state_.focus() == MeetingState::Focus::Repeats;

    std::optional<HeatSwap> chosen;
    std::int64_t chosenDelta = 0;
    std::uint32_t ties = 0;
    std::int64_t evaluations = 0;
    // The budget may run out before every heat is seen, so a fixed first heat would favour the
    // same few.
    const int start = static_cast<int>(random_.below(static_cast<std::uint32_t>(heatCount)));
    for (int n = 0; n < heatCount && evaluations < tuning_.evaluationBudget; ++n) {
        const int from = (start + n) % heatCount;
        // A swap that lowers the score takes somebody away from a repeated
        // partner, or to a missed one; only swaps that do are weighed.
        movers_.clear();
        for (int i = 0; i < state_.heatSize(from); ++i) {
            const int a = state_.member(from, i);
            if (removingRepeats ? state_.hasPartnerMet(a, from, 2) : state_.isConflicted(a))
                movers_.push_back(a);
        }
        if (movers_.empty())
            continue;
        for (int to = 0; to < heatCount && evaluations < tuning_.evaluationBudget; ++to) {
            if (to == from)
                continue;
            bool othersReady = false;
            for (int a : movers_) {
                if (state_.sitsIn(a, to) || (!removingRepeats && !state_.hasPartnerMet(a, to, 0)))
                    continue;
                // Done for the first mover able to go to this heat and reused for the rest; a's
                // own side below also needs shared_ filled for this pair.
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
                }
                const std::int64_t sideA = state_.sideDelta(a, from, to, shared_);
                const bool aTabu = isTabu(a, to);
                evaluations += static_cast<std::int64_t>(others_.size());
                for (const Other& other : others_) {
                    // Each side is priced against the other heat as it stands, so both count a and
                    // b as meeting there. They only change places, hence that cost comes off
                    // twice.
                    const std::int64_t delta =
                        sideA + other.sideDelta - 2 * MeetingState::joinCost(state_.meetings(a, other.participant));
                    // With a best of 90 and a score of 100, a tabu swap needs a delta of -11 or
                    // lower.
                    if ((aTabu || other.tabu) && score + delta >= bestScore_)
                        continue; // tabu, and no new best either
                    if (!chosen || delta < chosenDelta) {
                        chosen = HeatSwap{a, from, other.participant, to};
                        chosenDelta = delta;
                        // The k-th equal swap replaces the choice with chance 1/k, so each of
                        // three ties ends up chosen with chance 1/3.
                        ties = 1;
                    } else if (delta == chosenDelta && random_.below(++ties) == 0) {
                        chosen = HeatSwap{a, from, other.participant, to};
                    }
                }
            }
        }
    }
    return chosen;
}

// Goes through every ordered pair of heats, so an empty result means that no two participants can
// trade places.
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

std::optional<HeatSwap> TabuSearch::randomSwap()
{
    const auto heatCount = static_cast<std::uint32_t>(state_.heatCount());
    if (heatCount < 2)
        return std::nullopt;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int from = static_cast<int>(random_.below(heatCount));
        const int to = static_cast<int>(random_.below(heatCount));
        if (from == to || state_.heatSize(from) == 0 || state_.heatSize(to) == 0)
            continue;
        // Braces fix the order of the two draws, left to right, so a given generator state yields
        // the same swap.
        const HeatSwap swap{state_.member(from, static_cast<int>(random_.below(static_cast<std::uint32_t>(state_.heatSize(from))))), from,
                            state_.member(to, static_cast<int>(random_.below(static_cast<std::uint32_t>(state_.heatSize(to))))), to};
        if (state_.isLegal(swap))
            return swap;
    }
    // Legal swaps are rare (nearly everybody in every heat): look for one in order.
    return firstSwapFrom(static_cast<int>(random_.below(heatCount)));
}

bool TabuSearch::step()
{
    std::optional<HeatSwap> swap;
    if (pendingKicks_ > 0) {
        --pendingKicks_;
        swap = randomSwap();
    } else {
        swap = bestSwap();
        if (!swap)
            swap = randomSwap();
    }
    if (!swap)
        return false;

    state_.apply(*swap);
    // Counted before the bans are set: a tenure of 3 written at step 10 gives 13, barring the
    // return at 10, 11 and 12.
    ++steps_;
    forbidReturn(swap->a, swap->from);
    forbidReturn(swap->b, swap->to);
    if (state_.score() < bestScore_) {
        bestScore_ = state_.score();
        bestSlots_ = state_.slots();
        sinceBest_ = 0;
    } else if (++sinceBest_ > tuning_.stallSteps) {
        // With stallSteps at 100, the 101st step in a row without a new best gets here; kicks
        // count too.
        if (tuning_.restoreBest) {
            state_ = MeetingState(state_.peoples(), state_.heatsFromSlots(bestSlots_), state_.focus());
            // These bans belong to the path just left.
            std::fill(tabuUntil_.begin(), tabuUntil_.end(), 0);
        }
        pendingKicks_ = tuning_.kickSwaps;
        sinceBest_ = 0;
    }
    return true;
}

} // namespace tarvelon
