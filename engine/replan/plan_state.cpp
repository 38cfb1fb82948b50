/*
 * Scores a plan by how often each pair of participants meets and keeps that score current while
 * participants trade heats. Raced and new heats are counted into one table, but only the new ones
 * are held seat by seat, so an exchange cannot alter a raced heat. deltaOf weighs an exchange from
 * the two heats it touches; apply carries the same change into table, score and seating.
 * planLowerBound and initialPlan need no such state.
 */
#include "engine/replan/plan_state.h"

#include "engine/planning/score.h"

#include <algorithm>
#include <numeric>

namespace tarvelon::replan {

namespace {

// Adds to what meet already holds, so raced and new heats can be counted one after the other. Both
// halves of the table are raised, so a pair can be looked up in either order.
void countMeetings(const Heats& heats, std::vector<int>& meet, std::size_t stride)
{
    for (const auto& heat : heats) {
        for (std::size_t i = 0; i < heat.size(); ++i) {
            for (std::size_t j = i + 1; j < heat.size(); ++j) {
                ++meet[static_cast<std::size_t>(heat[i]) * stride + heat[j]];
                ++meet[static_cast<std::size_t>(heat[j]) * stride + heat[i]];
            }
        }
    }
}

std::int64_t scoreOfMeetings(int peoples, const std::vector<int>& meet, std::size_t stride)
{
    std::int64_t score = 0;
    for (int p = 1; p < peoples; ++p) {
        for (int q = p + 1; q <= peoples; ++q)
            score += pairScore(meet[static_cast<std::size_t>(p) * stride + q]);
    }
    return score;
}
} // namespace

PlanState::PlanState(int peoples, const Heats& fixedHeats, const Heats& newHeats)
    : peoples_(peoples)
    , stride_(static_cast<std::size_t>(peoples) + 1)
    , heatCount_(static_cast<int>(newHeats.size()))
{
    for (const auto& heat : newHeats)
        width_ = std::max(width_, heat.size());
    members_.assign(static_cast<std::size_t>(heatCount_) * width_, 0);
    size_.assign(static_cast<std::size_t>(heatCount_), 0);
    slot_.assign(stride_ * static_cast<std::size_t>(heatCount_), -1);
    for (int h = 0; h < heatCount_; ++h) {
        for (const int p : newHeats[h]) {
            // size_[h] is still the old count here and so names p's place: heat {4, 7} gives 4
            // slot 0 and 7 slot 1. Whoever is absent keeps -1.
            slot_[at(p, h)] = size_[h];
            members_[static_cast<std::size_t>(h) * width_ + size_[h]++] = p;
        }
    }
    meet_.assign(stride_ * stride_, 0);
    countMeetings(fixedHeats, meet_, stride_);
    countMeetings(newHeats, meet_, stride_);
    score_ = scoreOfMeetings(peoples_, meet_, stride_);
}

std::int64_t PlanState::scoreOf(int peoples, const Heats& fixedHeats, const Heats& newHeats)
{
    const auto stride = static_cast<std::size_t>(peoples) + 1;
    std::vector<int> meet(stride * stride, 0);
    countMeetings(fixedHeats, meet, stride);
    countMeetings(newHeats, meet, stride);
    return scoreOfMeetings(peoples, meet, stride);
}

// Expects a in heat i but not j, and b in j but not i. The two then share neither heat before or
// after, so their own pair never changes, and the other pairs turn up at most once, so their
// changes simply add up.
std::int64_t PlanState::deltaOf(int a, int i, int b, int j) const
{
    std::int64_t delta = 0;
    // A participant of both heats meets a and b as often after as before.
    for (int k = 0; k < size_[i]; ++k) {
        const int x = member(i, k);
        if (x == a || sitsIn(x, j))
            continue;
        delta += leaveScoreChange(meetings(a, x)) + joinScoreChange(meetings(b, x));
    }
    for (int k = 0; k < size_[j]; ++k) {
        const int y = member(j, k);
        if (y == b || sitsIn(y, i))
            continue;
        delta += leaveScoreChange(meetings(b, y)) + joinScoreChange(meetings(a, y));
    }
    return delta;
}

void PlanState::changeMeetings(int p, int q, int by)
{
    int& pq = meetings(p, q);
    score_ += pairScore(pq + by) - pairScore(pq);
    pq += by;
    meetings(q, p) = pq;
}

// Must skip the same participants as deltaOf, or score_ would drift from the change that was
// weighed. The loops rely on the old seating, so seats are rewritten only after both.
void PlanState::apply(int a, int i, int b, int j)
{
    for (int k = 0; k < size_[i]; ++k) {
        const int x = member(i, k);
        if (x == a || sitsIn(x, j))
            continue;
        changeMeetings(a, x, -1);
        changeMeetings(b, x, +1);
    }
    for (int k = 0; k < size_[j]; ++k) {
        const int y = member(j, k);
        if (y == b || sitsIn(y, i))
            continue;
        changeMeetings(b, y, -1);
        changeMeetings(a, y, +1);
    }
    // Each takes over the other's place, so no other member moves and both sizes stay.
    const int slotA = slot_[at(a, i)];
    const int slotB = slot_[at(b, j)];
    members_[static_cast<std::size_t>(i) * width_ + slotA] = b;
    members_[static_cast<std::size_t>(j) * width_ + slotB] = a;
    slot_[at(a, i)] = -1;
    slot_[at(b, j)] = -1;
    slot_[at(b, i)] = slotA;
    slot_[at(a, j)] = slotB;
}

std::int64_t planLowerBound(int peoples, const Heats& fixedHeats, const std::vector<int>& drives,
                            const std::vector<int>& heatSizes)
{
    const auto stride = static_cast<std::size_t>(peoples) + 1;
    std::vector<int> meet(stride * stride, 0);
    countMeetings(fixedHeats, meet, stride);
    const std::int64_t fixedScore = scoreOfMeetings(peoples, meet, stride);

    std::int64_t newMeetings = 0;
    int largest = 0;
    for (const int size : heatSizes) {
        newMeetings += std::int64_t{size} * (size - 1) / 2;
        largest = std::max(largest, size);
    }
    // Pairs of drivers in the new heats that have not met yet, and per
    // participant how many of them the new heats can bring.
    std::int64_t unmetPairs = 0;
    std::int64_t reachable = 0;
    for (int p = 1; p <= peoples; ++p) {
        if (drives[p] == 0)
            continue;
        std::int64_t unmet = 0;
        for (int q = 1; q <= peoples; ++q) {
            if (q != p && drives[q] > 0 && meet[static_cast<std::size_t>(p) * stride + q] == 0)
                ++unmet;
        }
        unmetPairs += unmet;
        // Three drives in heats of at most 4 bring p no more than 3 * 3 = 9 others, however many
        // are unmet.
        reachable += std::min<std::int64_t>(unmet, std::int64_t{drives[p]} * (largest - 1));
    }
    // Each pair was counted from both sides.
    unmetPairs /= 2;
    const std::int64_t firstMeetings = std::min({unmetPairs, newMeetings, reachable / 2});
    // Every new meeting is charged 1, and a first one gains MissPenalty instead: 10 new meetings
    // with 4 first ones change fixedScore by 10 - 4 * (MissPenalty + 1).
    return fixedScore + newMeetings - (MissPenalty + 1) * firstMeetings;
}

Heats initialPlan(const std::vector<int>& drives, const std::vector<int>& heatSizes, Random& random)
{
    const int heatCount = static_cast<int>(heatSizes.size());
    Heats heats(static_cast<std::size_t>(heatCount));
    std::vector<int> room = heatSizes;
    std::vector<int> order;
    for (int p = 1; p < static_cast<int>(drives.size()); ++p) {
        if (drives[p] > 0)
            order.push_back(p);
    }
    // Most drives first, each into the heats with most room left: the
    // filling by which Gale and Ryser show that fitting sizes can be met.
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[random.below(static_cast<std::uint32_t>(i))]);
    // Stable, so equal drives keep their shuffled order.
    std::stable_sort(order.begin(), order.end(), [&](int p, int q) { return drives[p] > drives[q]; });
    std::vector<int> byRoom(static_cast<std::size_t>(heatCount));
    std::iota(byRoom.begin(), byRoom.end(), 0);
    for (const int p : order) {
        for (std::size_t i = byRoom.size(); i > 1; --i)
            std::swap(byRoom[i - 1], byRoom[random.below(static_cast<std::uint32_t>(i))]);
        std::stable_sort(byRoom.begin(), byRoom.end(), [&](int a, int b) { return room[a] > room[b]; });
        // Each k is a different heat, so nobody sits twice in one; drives[p] must not exceed the
        // number of heats.
        for (int k = 0; k < drives[p]; ++k) {
            const int heat = byRoom[static_cast<std::size_t>(k)];
            // Heats come with most room first, so a full one here means the rest are full too; the
            // result is then an empty plan.
            if (room[heat] == 0)
                return {};
            --room[heat];
            heats[heat].push_back(p);
        }
    }
    return heats;
}

} // namespace tarvelon::replan
