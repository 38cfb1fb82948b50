/*
 * Keeps a set of heats together with everything needed to price a swap of two participants without
 * recounting. The constructor counts meetings, back-to-back drives and bad pairs from scratch,
 * then fills one gain per participant and heat. deltaOf only combines those gains with corrections
 * for pairs they count wrongly, while apply changes the memberships and repairs the counts, gains
 * and conflict list. Both expect a swap that isLegal accepts, and matchesRecount compares the
 * running state with a fresh one.
 */
#include "engine/improve/meeting_state.h"

#include <algorithm>
#include <cassert>
#include <climits>

namespace tarvelon {

MeetingState::MeetingState(int peoples, const std::vector<std::vector<int>>& heats, Focus focus, bool rest)
    : peoples_(peoples)
    , heatCount_(static_cast<int>(heats.size()))
    , focus_(focus)
    , rest_(rest)
{
    for (const auto& heat : heats)
        width_ = std::max(width_, static_cast<int>(heat.size()));
    const auto n = static_cast<std::size_t>(peoples_);
    const auto k = static_cast<std::size_t>(heatCount_);
    members_.assign(k * static_cast<std::size_t>(width_), -1);
    size_.assign(k, 0);
    slot_.assign(n * k, -1);
    std::vector<std::vector<int>> heatsOfParticipant(n);
    for (int h = 0; h < heatCount_; ++h) {
        for (int p : heats[h]) {
            slot_[at(p, h)] = size_[h];
            members_[h * width_ + size_[h]++] = p;
            heatsOfParticipant[p].push_back(h);
        }
    }
    // The first participant sets the number for everybody: heatsOf_ is a flat array with that
    // fixed stride, so an unequal count would shift the entries of those after it.
    seatsEach_ = n == 0 ? 0 : static_cast<int>(heatsOfParticipant[0].size());
    heatsOf_.reserve(n * static_cast<std::size_t>(seatsEach_));
    for (const auto& own : heatsOfParticipant) {
        assert(static_cast<int>(own.size()) == seatsEach_);
        heatsOf_.insert(heatsOf_.end(), own.begin(), own.end());
    }

    meet_.assign(n * n, 0);
    for (int h = 0; h < heatCount_; ++h) {
        for (int i = 0; i < size_[h]; ++i) {
            for (int j = i + 1; j < size_[h]; ++j) {
                const int p = member(h, i);
                const int q = member(h, j);
                ++meet_[p * peoples_ + q];
                ++meet_[q * peoples_ + p];
            }
        }
    }
    std::int64_t allMeetings = 0;
    for (int h = 0; h < heatCount_; ++h)
        allMeetings += std::int64_t{size_[h]} * (size_[h] - 1) / 2;
    const std::int64_t pairs = pairsAmong(peoples_);
    switch (focus_) {
    case Focus::Repeats:
        fewestGood_ = 0;
        mostGood_ = 1;
        break;
    case Focus::Misses:
        fewestGood_ = 1;
        mostGood_ = INT_MAX;
        break;
    case Focus::Spread:
        // The floor and ceiling of the average: 9 meetings over 6 pairs give 1 and 2, so a pair
        // meeting 0 or 3 times is bad.
        fewestGood_ = pairs == 0 ? 0 : static_cast<int>(allMeetings / pairs);
        mostGood_ = pairs == 0 ? 0 : static_cast<int>((allMeetings + pairs - 1) / pairs);
        scale_ = SpreadScale;
        evenWeight_ = 1;
        break;
    }

    // Entries 0 to heatCount_ get values, as many meetings as a pair can have; the extra last one
    // stays 0. The leave and shared tables also stay 0 at count 0, where there is no meeting to
    // lose.
    const std::size_t counts = static_cast<std::size_t>(heatCount_) + 2;
    joinTable_.assign(counts, 0);
    leaveTable_.assign(counts, 0);
    sharedTable_.assign(counts, 0);
    for (int count = 0; count + 1 < static_cast<int>(counts); ++count) {
        joinTable_[count] = objectiveOf(count + 1) - objectiveOf(count);
        if (count >= 1) {
            leaveTable_[count] = objectiveOf(count - 1) - objectiveOf(count);
            sharedTable_[count] = objectiveOf(count + 1) - 2 * objectiveOf(count) + objectiveOf(count - 1);
        }
    }

    badPartners_.assign(n, 0);
    conflictIndex_.assign(n, -1);
    if (rest_) {
        // Above what one swap can change of the rest of the objective: at
        // most 4 (M + 1) pairs gain or lose a meeting, each by at most 5
        // points of score and K of unevenness.
        restWeight_ = 4 * std::int64_t{width_ + 1} * (5 * scale_ + evenWeight_ * (heatCount_ + 1)) + 1;
        // Each adjacent pair of heats counts once, so somebody in heats 3, 4 and 5 has two
        // back-to-back drives.
        for (int h = 0; h + 1 < heatCount_; ++h) {
            for (int i = 0; i < size_[h]; ++i) {
                const int p = member(h, i);
                if (sitsIn(p, h + 1)) {
                    ++backToBack_;
                    ++badPartners_[p];
                }
            }
        }
    }
    for (int p = 0; p < peoples_; ++p) {
        for (int q = p + 1; q < peoples_; ++q) {
            const int k2 = meetings(p, q);
            score_ += pairScore(k2);
            unevenness_ += unevennessOf(k2);
            if (isBad(k2)) {
                ++badPartners_[p];
                ++badPartners_[q];
            }
        }
    }
    // Waits until both back-to-back drives and bad pairs are in badPartners_, since either alone
    // puts a participant on the list.
    for (int p = 0; p < peoples_; ++p) {
        if (badPartners_[p] > 0) {
            conflictIndex_[p] = static_cast<int>(conflicted_.size());
            conflicted_.push_back(p);
        }
    }
    gain_.assign(n * k, 0);
    for (int h = 0; h < heatCount_; ++h)
        recountGainsOf(h);
}

// Sums over the heat's present members as if the participant alone moved and everybody else
// stayed. For a swap this is wrong about the other swapper and about members of both heats, which
// deltaOf corrects.
int MeetingState::gainOf(int participant, int heat) const
{
    int sum = 0;
    if (sitsIn(participant, heat)) {
        for (int i = 0; i < size_[heat]; ++i) {
            const int x = member(heat, i);
            if (x != participant)
                sum += static_cast<int>(leaveObjective(meetings(participant, x)));
        }
    } else {
        for (int i = 0; i < size_[heat]; ++i)
            sum += static_cast<int>(joinObjective(meetings(participant, member(heat, i))));
    }
    return sum;
}

void MeetingState::recountGainsOf(int heat)
{
    for (int p = 0; p < peoples_; ++p)
        gain_[gainAt(p, heat)] = gainOf(p, heat);
}

// Also rules out a == b, since a must sit in `from` and b must not.
bool MeetingState::isLegal(const HeatSwap& swap) const
{
    return swap.from != swap.to && sitsIn(swap.a, swap.from) && sitsIn(swap.b, swap.to) &&
           !sitsIn(swap.a, swap.to) && !sitsIn(swap.b, swap.from);
}

// For a legal swap neither swapper can be among them, as each sits in just one of the two heats.
void MeetingState::sharedMembers(int from, int to, std::vector<int>& shared) const
{
    shared.clear();
    for (int i = 0; i < size_[to]; ++i) {
        const int z = member(to, i);
        if (sitsIn(z, from))
            shared.push_back(z);
    }
}

// Somebody in both heats is met before and after, so the true change is zero. The two gains add
// f(k - 1) - f(k) and f(k + 1) - f(k), with f the objective of a pair, and their sum is the table
// entry taken out here.
std::int64_t MeetingState::sharedCorrection(int participant, const std::vector<int>& shared) const
{
    std::int64_t sum = 0;
    for (int z : shared)
        sum += sharedTable_[static_cast<std::size_t>(meetings(participant, z))];
    return sum;
}

int MeetingState::fewestMeetings() const
{
    int fewest = peoples_ > 1 ? INT_MAX : 0;
    for (int p = 0; p < peoples_; ++p)
        for (int q = p + 1; q < peoples_; ++q)
            fewest = std::min(fewest, meetings(p, q));
    return fewest;
}

int MeetingState::mostMeetings() const
{
    // The diagonal stays 0, because nobody is counted as meeting themselves, so it cannot raise
    // the maximum.
    return meet_.empty() ? 0 : *std::max_element(meet_.begin(), meet_.end());
}

// The gain of a in `to` counts joining b, and that of b in `from` counts joining a, yet the two
// trade places and their own count stays the same. Each of those terms is joinObjective of their
// meetings, hence the factor 2.
std::int64_t MeetingState::deltaOf(const HeatSwap& swap) const
{
    std::vector<int> shared;
    sharedMembers(swap.from, swap.to, shared);
    return sideDelta(swap.a, swap.from, swap.to, shared) + sideDelta(swap.b, swap.to, swap.from, shared) -
           2 * joinObjective(meetings(swap.a, swap.b));
}

void MeetingState::markConflict(int participant, int change)
{
    const bool was = badPartners_[participant] > 0;
    badPartners_[participant] += change;
    const bool is = badPartners_[participant] > 0;
    if (was == is)
        return;
    if (is) {
        conflictIndex_[participant] = static_cast<int>(conflicted_.size());
        conflicted_.push_back(participant);
    } else {
        // Removes in constant time by moving the last entry into the gap, so the list has no
        // lasting order. The index is reset to -1 last because the participant may itself be that
        // last entry.
        const int index = conflictIndex_[participant];
        const int last = conflicted_.back();
        conflicted_[index] = last;
        conflictIndex_[last] = index;
        conflicted_.pop_back();
        conflictIndex_[participant] = -1;
    }
}

// The gains of the two heats being swapped are recounted afterwards, so
// they are skipped here while their memberships are half changed.
void MeetingState::changeMeetings(int p, int q, int by, int skipHeat1, int skipHeat2)
{
    const int before = meetings(p, q);
    const int after = before + by;
    meet_[p * peoples_ + q] = after;
    meet_[q * peoples_ + p] = after;
    score_ += pairScore(after) - pairScore(before);
    unevenness_ += unevennessOf(after) - unevennessOf(before);
    if (isBad(before) != isBad(after)) {
        const int change = isBad(after) ? 1 : -1;
        markConflict(p, change);
        markConflict(q, change);
    }
    const int joinChange = static_cast<int>(joinObjective(after) - joinObjective(before));
    // Both sit in any heat they share, so they meet at least once before and after.
    const int leaveChange =
        before > 0 && after > 0 ? static_cast<int>(leaveObjective(after) - leaveObjective(before)) : 0;
    // Only heats holding `other` have this pair in the gain of `self`, so at most seatsEach_
    // entries change: a leave gain where both sit, a join gain elsewhere.
    const auto update = [&](int self, int other) {
        const int* own = heatsOf(other);
        for (int i = 0; i < seatsEach_; ++i) {
            const int h = own[i];
            if (h == skipHeat1 || h == skipHeat2)
                continue;
            gain_[gainAt(self, h)] += sitsIn(self, h) ? leaveChange : joinChange;
        }
    };
    update(p, q);
    update(q, p);
}

void MeetingState::apply(const HeatSwap& swap)
{
    assert(isLegal(swap));
    const int from = swap.from;
    const int to = swap.to;
    // Comes before the memberships change, because restChange reads where the two sit now.
    if (rest_) {
        const int changeA = restChange(swap.a, from, to);
        const int changeB = restChange(swap.b, to, from);
        backToBack_ += changeA + changeB;
        if (changeA != 0)
            markConflict(swap.a, changeA);
        if (changeB != 0)
            markConflict(swap.b, changeB);
    }
    // Somebody in both heats is handled in both loops, and the -1 and +1 cancel. The pair a and b
    // never comes up: b is not in `from`, a is not in `to`.
    for (int i = 0; i < size_[from]; ++i) {
        const int x = member(from, i);
        if (x == swap.a)
            continue;
        changeMeetings(swap.a, x, -1, from, to);
        changeMeetings(swap.b, x, +1, from, to);
    }
    for (int i = 0; i < size_[to]; ++i) {
        const int y = member(to, i);
        if (y == swap.b)
            continue;
        changeMeetings(swap.a, y, +1, from, to);
        changeMeetings(swap.b, y, -1, from, to);
    }

    // Both slots are read before any is overwritten. Each swapper takes the other's place, so heat
    // sizes do not change and members_ keeps no gaps.
    const int slotA = slot_[at(swap.a, from)];
    const int slotB = slot_[at(swap.b, to)];
    members_[from * width_ + slotA] = swap.b;
    members_[to * width_ + slotB] = swap.a;
    slot_[at(swap.a, from)] = -1;
    slot_[at(swap.b, to)] = -1;
    slot_[at(swap.b, from)] = slotA;
    slot_[at(swap.a, to)] = slotB;
    int* heatsOfA = &heatsOf_[swap.a * seatsEach_];
    int* heatsOfB = &heatsOf_[swap.b * seatsEach_];
    std::replace(heatsOfA, heatsOfA + seatsEach_, from, to);
    std::replace(heatsOfB, heatsOfB + seatsEach_, to, from);

    // Needed for every participant, not just the two swappers: a changed member list alters
    // everybody's gain in these heats, and changeMeetings skipped them. It must follow the
    // membership update.
    recountGainsOf(from);
    recountGainsOf(to);
}

std::vector<std::vector<int>> MeetingState::heats() const
{
    return heatsFromSlots(members_);
}

// Takes the lengths from size_, which swaps leave alone, so slots saved earlier from this same
// state can still be read.
std::vector<std::vector<int>> MeetingState::heatsFromSlots(const std::vector<int>& slots) const
{
    std::vector<std::vector<int>> lists(static_cast<std::size_t>(heatCount_));
    for (int h = 0; h < heatCount_; ++h) {
        const auto first = slots.begin() + h * width_;
        lists[h].assign(first, first + size_[h]);
    }
    return lists;
}

bool MeetingState::matchesRecount() const
{
    const MeetingState fresh(peoples_, heats(), focus_, rest_);
    if (fresh.score_ != score_ || fresh.backToBack_ != backToBack_ || fresh.unevenness_ != unevenness_ || fresh.meet_ != meet_ || fresh.gain_ != gain_ || fresh.badPartners_ != badPartners_)
        return false;
    // The order of conflicted_ depends on past swaps, so only its length and the links between it
    // and conflictIndex_ are checked, not the sequence.
    if (conflicted_.size() != fresh.conflicted_.size())
        return false;
    for (int p = 0; p < peoples_; ++p) {
        const int index = conflictIndex_[p];
        if ((index >= 0) != (badPartners_[p] > 0) || (index >= 0 && conflicted_[index] != p))
            return false;
        for (int h = 0; h < heatCount_; ++h) {
            if (sitsIn(p, h) != (std::count(heatsOf(p), heatsOf(p) + seatsEach_, h) == 1))
                return false;
        }
    }
    return true;
}

} // namespace tarvelon
