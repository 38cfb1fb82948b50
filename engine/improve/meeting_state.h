#pragma once

#include "engine/planning/score.h"

#include <cstdint>
#include <vector>

namespace tarvelon {

// A participant leaves one heat for another while a second participant makes
// the opposite trip: everybody keeps their number of heats, and as long as
// neither was already in the heat they enter, nobody sits twice in a heat.
struct HeatSwap {
    int a = 0;    // leaves `from` for `to`
    int from = 0;
    int b = 0;    // leaves `to` for `from`
    int to = 0;
};

// Who sits in which heat (cars play no part in the score), with the meeting
// count of every pair kept up to date so that a swap is scored in O(M)
// instead of a full recount. Participants and heats count from 0 here.
//
// The local searches minimise the objective: the score itself, or under the
// Spread focus the score first and then how unevenly the pairs meet. Any
// search over heat memberships (swaps between heats, with some heats held
// fixed or not) can drive it through isLegal/deltaOf/apply.
class MeetingState {
public:
    // Which bad pairs mark a participant as conflicted. With Tm meetings in
    // all and P pairs, the score is 5 (P - Tm) + 6 repeats when Tm <= P, and
    // Tm - P + 6 misses when Tm >= P: only the one kind can be removed, and a
    // swap that lowers the score takes a participant away from a repeated
    // partner or to a missed one respectively.
    // Spread: once every pair meets (Tm > P) the score cannot tell how the
    // extra meetings are shared out; the objective then adds k (k - 1) / 2 for
    // a pair meeting k times, weighted far below one point of score, and a
    // pair is bad when its count is not the floor or ceiling of Tm / P.
    enum class Focus { Repeats, Misses, Spread };

    // `heats[h]` lists the participants of heat h, each below `peoples` and
    // at most once per heat; every participant must sit in the same number of heats.
    // With `rest`, the heats are run in this order and every drive in the
    // heat right after one's own counts against the grid before any score:
    // the searches then keep (or reach) an order in which nobody drives twice in a row.
    MeetingState(int peoples, const std::vector<std::vector<int>>& heats, Focus focus, bool rest = false);

    Focus focus() const { return focus_; }
    bool rest() const { return rest_; }
    // Drives in heats h and h + 1 by one participant, over all h (0 without rest).
    std::int64_t backToBack() const { return backToBack_; }
    int peoples() const { return peoples_; }
    int heatCount() const { return heatCount_; }
    int seatsEach() const { return seatsEach_; }
    std::int64_t score() const { return score_; }
    // What the searches minimise: the score, and under the Spread focus
    // score * SpreadScale + unevenness().
    // With rest, restWeight() per back-to-back drive comes first.
    std::int64_t objective() const { return score_ * scale_ + evenWeight_ * unevenness_ + restWeight_ * backToBack_; }
    std::int64_t restWeight() const { return restWeight_; }
    // Sum over pairs of k (k - 1) / 2 for k meetings: least when the counts differ by at most one.
    std::int64_t unevenness() const { return unevenness_; }
    // Fewest and most meetings of a pair (0 and 0 without pairs).
    int fewestMeetings() const;
    int mostMeetings() const;

    int heatSize(int heat) const { return size_[heat]; }
    int member(int heat, int index) const { return members_[heat * width_ + index]; }
    bool sitsIn(int participant, int heat) const { return slot_[at(participant, heat)] >= 0; }
    // The heats of one participant, in no particular order.
    const int* heatsOf(int participant) const { return &heatsOf_[participant * seatsEach_]; }
    int meetings(int p, int q) const { return meet_[p * peoples_ + q]; }

    // Participants in a bad pair of the focus kind.
    const std::vector<int>& conflicted() const { return conflicted_; }
    bool isConflicted(int participant) const { return conflictIndex_[participant] >= 0; }

    // Whether heat h holds somebody other than p whom p meets exactly
    // `count` times (0), or at least `count` times (above 0).
    bool hasPartnerMet(int p, int heat, int count) const
    {
        for (int i = 0; i < size_[heat]; ++i) {
            const int q = member(heat, i);
            const int k = meetings(p, q);
            if (q != p && (count == 0 ? k == 0 : k >= count))
                return true;
        }
        return false;
    }

    bool isLegal(const HeatSwap& swap) const;
    // The change of the objective that `swap` would make; the swap must be legal.
    std::int64_t deltaOf(const HeatSwap& swap) const;
    void apply(const HeatSwap& swap);

    // deltaOf split for scanning many swaps between the same two heats:
    // deltaOf = sideDelta(a, from, to, shared) + sideDelta(b, to, from, shared)
    //           - 2 * joinObjective(meetings(a, b)), where `shared` is from ∩ to.
    void sharedMembers(int from, int to, std::vector<int>& shared) const;
    std::int64_t sideDelta(int participant, int from, int to, const std::vector<int>& shared) const
    {
        return std::int64_t{gain(participant, from)} + gain(participant, to) - sharedCorrection(participant, shared) +
               (rest_ ? restWeight_ * restChange(participant, from, to) : 0);
    }
    // The change of the participant's back-to-back drives if it alone moved
    // from heat `from` to heat `to` (order as given).
    int restChange(int participant, int from, int to) const
    {
        const auto in = [&](int heat) { return heat >= 0 && heat < heatCount_ && heat != from && sitsIn(participant, heat); };
        return in(to - 1) + in(to + 1) - in(from - 1) - in(from + 1);
    }
    // Whether the participant drives the heat before or after `heat`.
    bool drivesNextTo(int participant, int heat) const
    {
        return (heat > 0 && sitsIn(participant, heat - 1)) || (heat + 1 < heatCount_ && sitsIn(participant, heat + 1));
    }
    // The change of the objective when a pair that meets k times meets once more.
    std::int64_t joinObjective(int k) const { return joinTable_[static_cast<std::size_t>(k)]; }

    // The heats as lists.
    std::vector<std::vector<int>> heats() const;
    // The memberships in a flat form that is copied without allocating once
    // sized, for keeping the best seen; heatsFromSlots turns it back into lists.
    const std::vector<int>& slots() const { return members_; }
    std::vector<std::vector<int>> heatsFromSlots(const std::vector<int>& slots) const;

    // Recounts everything kept incrementally from the memberships alone;
    // true when every count agrees (a debugging aid, O(N * K * M + N * N)).
    bool matchesRecount() const;

    // What a pair that meets k times adds to the unevenness.
    static std::int64_t unevennessOf(int k) { return std::int64_t{k} * (k - 1) / 2; }

    // Weight of one point of score against unevenness under the Spread focus:
    // above any change of unevenness one swap can make (4 (M - 1) pairs
    // changing by one meeting, each by at most K), so no score is traded away.
    static constexpr std::int64_t SpreadScale = std::int64_t{1} << 18;

private:
    std::size_t at(int participant, int heat) const
    {
        return static_cast<std::size_t>(participant) * static_cast<std::size_t>(heatCount_) +
               static_cast<std::size_t>(heat);
    }
    std::size_t gainAt(int participant, int heat) const
    {
        return static_cast<std::size_t>(heat) * static_cast<std::size_t>(peoples_) +
               static_cast<std::size_t>(participant);
    }
    int gain(int participant, int heat) const { return gain_[gainAt(participant, heat)]; }
    // A meeting of p with somebody of Z = from ∩ to is lost in one heat and
    // regained in the other, which the gains count apart: this takes the
    // difference of the two counts back out (6 for a pair met once under the score alone).
    std::int64_t sharedCorrection(int participant, const std::vector<int>& shared) const;
    std::int64_t objectiveOf(int k) const { return pairScore(k) * scale_ + evenWeight_ * unevennessOf(k); }
    // k >= 1 only.
    std::int64_t leaveObjective(int k) const { return leaveTable_[static_cast<std::size_t>(k)]; }

    void changeMeetings(int p, int q, int by, int skipHeat1, int skipHeat2);
    void recountGainsOf(int heat);
    int gainOf(int participant, int heat) const;
    void markConflict(int participant, int change);
    bool isBad(int meetingCount) const { return meetingCount < fewestGood_ || meetingCount > mostGood_; }

    int peoples_;
    int heatCount_;
    Focus focus_;
    bool rest_ = false;
    std::int64_t restWeight_ = 0;
    std::int64_t backToBack_ = 0;
    int width_ = 0;     // room per heat in members_: the largest heat
    int seatsEach_ = 0;
    std::int64_t score_ = 0;
    std::int64_t unevenness_ = 0;
    std::int64_t scale_ = 1;
    std::int64_t evenWeight_ = 0;
    int fewestGood_ = 0; // meeting counts outside these make a pair bad
    int mostGood_ = 1;
    // joinObjective, leaveObjective and the shared correction by meeting count,
    // looked up in the inner loops: no pair meets more than K times.
    std::vector<std::int64_t> joinTable_;
    std::vector<std::int64_t> leaveTable_;
    std::vector<std::int64_t> sharedTable_;
    std::vector<int> members_;
    std::vector<int> size_;
    std::vector<int> slot_;      // index of p in heat h's members, -1 when absent
    std::vector<int> heatsOf_;   // seatsEach_ heats per participant
    std::vector<int> meet_;      // N x N meeting counts
    // For p in heat h: the score change if p alone left h; for p not in h:
    // the score change if p alone joined h. A swap combines four of these.
    std::vector<int> gain_;
    // Partners in a bad pair of the focus kind, and with rest the participant's back-to-back drives.
    std::vector<int> badPartners_;
    std::vector<int> conflicted_;
    std::vector<int> conflictIndex_; // position in conflicted_, -1 when absent
};

} // namespace tarvelon
