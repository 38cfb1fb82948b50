#include "engine/improve/cyclic_search.h"

#include "engine/improve/meeting_state.h"

#include <algorithm>

namespace tarvelon {

namespace {

constexpr int TenureBase = 2;
constexpr std::uint32_t TenureSpread = 6;
constexpr std::uint64_t StallSteps = 1000;
constexpr int ShakeMoves = 2;

} // namespace

std::vector<CyclicShape> cyclicShapesFor(int peoples, int cars, int heats)
{
    std::vector<CyclicShape> shapes;
    if (peoples < 3 || cars < 2 || cars > peoples || heats < 1 || std::int64_t{heats} * cars % peoples != 0)
        return shapes;
    const int seatsEach = static_cast<int>(std::int64_t{heats} * cars / peoples);
    for (const bool fixedPoint : {false, true}) {
        const int n = peoples - (fixedPoint ? 1 : 0);
        struct Short {
            int step;
            bool withFixedPoint;
        };
        std::vector<Short> shorts{{0, false}};
        for (int d = 1; d < n; ++d) {
            if (n % d != 0 || n / d < 2)
                continue;
            if (n / d == cars)
                shorts.push_back({d, false});
            if (fixedPoint && n / d + 1 == cars)
                shorts.push_back({d, true});
        }
        for (const Short& s : shorts) {
            const int rest = heats - s.step;
            if (rest <= 0 || rest % n != 0)
                continue;
            const int base = rest / n;
            const int hasShort = s.step > 0 ? 1 : 0;
            // Each finite participant sits M times in the translates of a base
            // heat without the fixed point, M - 1 with it, once in the short heat's.
            const int withFixed = base * cars + hasShort - seatsEach;
            if (withFixed < 0 || withFixed > base || (!fixedPoint && withFixed != 0))
                continue;
            if (fixedPoint && withFixed * n + (s.withFixedPoint ? s.step : 0) != seatsEach)
                continue;
            if (cars > n || (withFixed > 0 && cars - 1 > n))
                continue;
            shapes.push_back({peoples, cars, n, fixedPoint, base, withFixed, s.step, s.withFixedPoint});
        }
    }
    return shapes;
}

CyclicSearch::CyclicSearch(const CyclicShape& shape, Random& random)
    : shape_(shape)
    , random_(random)
{
    const int n = shape_.modulus;
    counts_.assign(static_cast<std::size_t>(n / 2 + 1), 0);
    change_.assign(counts_.size(), 0);
    tabuUntil_.assign(static_cast<std::size_t>(shape_.baseHeats) * static_cast<std::size_t>(n), 0);
    std::vector<int> residues(static_cast<std::size_t>(n));
    for (int j = 0; j < shape_.baseHeats; ++j) {
        const int size = j < shape_.withFixedPoint ? shape_.cars - 1 : shape_.cars;
        for (int x = 0; x < n; ++x)
            residues[x] = x;
        std::vector<int> heat;
        for (int i = 0; i < size; ++i) {
            const int pick = i + static_cast<int>(random_.below(static_cast<std::uint32_t>(n - i)));
            std::swap(residues[i], residues[pick]);
            heat.push_back(residues[i]);
        }
        base_.push_back(std::move(heat));
    }
    for (int j = 0; j < shape_.baseHeats; ++j)
        for (int i = 0; i < static_cast<int>(base_[j].size()); ++i)
            for (int k = i + 1; k < static_cast<int>(base_[j].size()); ++k)
                counts_[distanceClass(base_[j][i], base_[j][k])] += (2 * distanceClass(base_[j][i], base_[j][k]) == n) ? 2 : 1;
    if (shape_.shortStep > 0) {
        for (int cls = shape_.shortStep; cls <= n / 2; cls += shape_.shortStep)
            ++counts_[cls];
    }
    if (shape_.fixedPoint) {
        const int meetings = shape_.withFixedPoint * (shape_.cars - 1) + (shape_.shortHasFixedPoint ? 1 : 0);
        fixedPointCost_ = std::int64_t{n} * MeetingState::pairCost(meetings);
    }
    score_ = scoreFromCounts();
    bestScore_ = score_;
    best_ = base_;
}

int CyclicSearch::distanceClass(int from, int to) const
{
    const int n = shape_.modulus;
    const int d = ((to - from) % n + n) % n;
    return std::min(d, n - d);
}

// n pairs are at each distance, n / 2 at distance n / 2.
std::int64_t CyclicSearch::classCost(int cls, int meetings) const
{
    const int n = shape_.modulus;
    const std::int64_t pairs = 2 * cls == n ? n / 2 : n;
    return pairs * MeetingState::pairCost(meetings);
}

std::int64_t CyclicSearch::scoreFromCounts() const
{
    std::int64_t score = fixedPointCost_;
    for (int cls = 1; cls <= shape_.modulus / 2; ++cls)
        score += classCost(cls, counts_[cls]);
    return score;
}

void CyclicSearch::addPairs(int heat, int member, int change)
{
    const int n = shape_.modulus;
    for (int v : base_[heat]) {
        if (v == member)
            continue;
        const int cls = distanceClass(member, v);
        if (change_[cls] == 0)
            touched_.push_back(cls);
        change_[cls] += (2 * cls == n ? 2 : 1) * change;
    }
}

std::int64_t CyclicSearch::deltaOf(const Move& move)
{
    const int outgoing = base_[move.heat][move.index];
    touched_.clear();
    // The outgoing member's pairs, counted without it; then the incoming one's with the others.
    addPairs(move.heat, outgoing, -1);
    const int n = shape_.modulus;
    for (int v : base_[move.heat]) {
        if (v == outgoing)
            continue;
        const int cls = distanceClass(move.incoming, v);
        if (change_[cls] == 0)
            touched_.push_back(cls);
        change_[cls] += 2 * cls == n ? 2 : 1;
    }
    std::int64_t delta = 0;
    for (int cls : touched_) {
        if (change_[cls] != 0)
            delta += classCost(cls, counts_[cls] + change_[cls]) - classCost(cls, counts_[cls]);
        change_[cls] = 0;
    }
    // A class whose changes cancelled was listed twice; the second visit found 0.
    return delta;
}

void CyclicSearch::apply(const Move& move)
{
    const int n = shape_.modulus;
    const int outgoing = base_[move.heat][move.index];
    for (int v : base_[move.heat]) {
        if (v == outgoing)
            continue;
        counts_[distanceClass(outgoing, v)] -= 2 * distanceClass(outgoing, v) == n ? 2 : 1;
        counts_[distanceClass(move.incoming, v)] += 2 * distanceClass(move.incoming, v) == n ? 2 : 1;
    }
    base_[move.heat][move.index] = move.incoming;
    score_ = scoreFromCounts();
    tabuUntil_[static_cast<std::size_t>(move.heat) * n + outgoing] =
        steps_ + TenureBase + random_.below(TenureSpread);
}

void CyclicSearch::shake(int moves)
{
    const int n = shape_.modulus;
    for (int m = 0; m < moves; ++m) {
        const int heat = static_cast<int>(random_.below(static_cast<std::uint32_t>(shape_.baseHeats)));
        const int index = static_cast<int>(random_.below(static_cast<std::uint32_t>(base_[heat].size())));
        const int incoming = static_cast<int>(random_.below(static_cast<std::uint32_t>(n)));
        if (std::find(base_[heat].begin(), base_[heat].end(), incoming) == base_[heat].end())
            apply({heat, index, incoming});
    }
}

bool CyclicSearch::step()
{
    const int n = shape_.modulus;
    std::int64_t chosenDelta = 0;
    Move chosen{-1, 0, 0};
    std::uint32_t ties = 0;
    std::uint64_t evaluated = 0;
    for (int heat = 0; heat < shape_.baseHeats; ++heat) {
        const auto& members = base_[heat];
        for (int index = 0; index < static_cast<int>(members.size()); ++index) {
            for (int incoming = 0; incoming < n; ++incoming) {
                if (std::find(members.begin(), members.end(), incoming) != members.end())
                    continue;
                const Move move{heat, index, incoming};
                const std::int64_t delta = deltaOf(move);
                ++evaluated;
                const bool tabu = tabuUntil_[static_cast<std::size_t>(heat) * n + incoming] > steps_;
                if (tabu && score_ + delta >= bestScore_)
                    continue;
                if (chosen.heat < 0 || delta < chosenDelta) {
                    chosen = move;
                    chosenDelta = delta;
                    ties = 1;
                } else if (delta == chosenDelta && random_.below(++ties) == 0) {
                    chosen = move;
                }
            }
        }
    }
    work_ += 4 * evaluated * static_cast<std::uint64_t>(shape_.cars) + 1;
    if (chosen.heat < 0)
        return evaluated > 0;
    apply(chosen);
    ++steps_;
    if (score_ < bestScore_) {
        bestScore_ = score_;
        best_ = base_;
        sinceBest_ = 0;
        fruitlessShakes_ = 0;
    } else if (++sinceBest_ > StallSteps) {
        base_ = best_;
        std::fill(counts_.begin(), counts_.end(), 0);
        for (const auto& heat : base_)
            for (std::size_t i = 0; i < heat.size(); ++i)
                for (std::size_t k = i + 1; k < heat.size(); ++k) {
                    const int cls = distanceClass(heat[i], heat[k]);
                    counts_[cls] += 2 * cls == n ? 2 : 1;
                }
        if (shape_.shortStep > 0) {
            for (int cls = shape_.shortStep; cls <= n / 2; cls += shape_.shortStep)
                ++counts_[cls];
        }
        score_ = scoreFromCounts();
        shake(ShakeMoves + fruitlessShakes_++);
        sinceBest_ = 0;
    }
    return true;
}

std::vector<std::vector<int>> CyclicSearch::bestHeats() const
{
    const int n = shape_.modulus;
    const int fixed = n; // the fixed point's number
    std::vector<std::vector<int>> heats;
    for (int j = 0; j < shape_.baseHeats; ++j) {
        for (int s = 0; s < n; ++s) {
            std::vector<int> heat;
            for (int x : best_[j])
                heat.push_back((x + s) % n);
            if (j < shape_.withFixedPoint)
                heat.push_back(fixed);
            heats.push_back(std::move(heat));
        }
    }
    for (int s = 0; s < shape_.shortStep; ++s) {
        std::vector<int> heat;
        for (int x = s; x < n; x += shape_.shortStep)
            heat.push_back(x);
        if (shape_.shortHasFixedPoint)
            heat.push_back(fixed);
        heats.push_back(std::move(heat));
    }
    return heats;
}

} // namespace tarvelon
