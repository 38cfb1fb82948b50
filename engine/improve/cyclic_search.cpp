/*
 * Searches for seatings with a cyclic symmetry: a few base heats are stored, and adding 0 to n - 1
 * to their members modulo n yields the full list of heats. cyclicShapesFor lists the shapes whose
 * arithmetic fits the given numbers, and a CyclicSearch starts one of them from random base heats.
 * Each step() weighs the possible moves through counts kept per class of differences, applies the
 * best one allowed, and after a long stall returns to the best base and shakes it. counts_ and
 * score_ must always match base_, so base_ is changed through apply() or followed by recount().
 * bestHeats() expands the best base into full heats.
 */
#include "engine/improve/cyclic_search.h"

#include "engine/improve/meeting_state.h"

#include <algorithm>

namespace tarvelon {

namespace {

constexpr int TenureBase = 2;
constexpr std::uint32_t TenureSpread = 6;
// Counted from the last new best or the last shake; the step after the thousandth fruitless one
// triggers the shake.
constexpr std::uint64_t StallSteps = 1000;
constexpr int ShakeMoves = 2;
// Beyond this many copies the classes of mixed differences outnumber what a
// step can weigh quickly, and translates help little.
constexpr int MaxCopies = 8;
constexpr std::uint64_t CyclicWorkPerPair = 12;

} // namespace

std::vector<CyclicShape> cyclicShapesFor(int peoples, int cars, int heats)
{
    std::vector<CyclicShape> shapes;
    // The seats must divide evenly, because the translates give every participant of a copy the
    // same number of heats.
    if (peoples < 3 || cars < 2 || cars > peoples || heats < 1 || std::int64_t{heats} * cars % peoples != 0)
        return shapes;
    const int seatsEach = static_cast<int>(std::int64_t{heats} * cars / peoples);
    for (const bool fixedPoint : {false, true}) {
        const int n = peoples - (fixedPoint ? 1 : 0);
        struct Short {
            int step;
            bool withFixedPoint;
        };
        // A short heat is made of the multiples of a divisor d of n, so it repeats itself after d
        // shifts and adds d heats instead of n. For n = 9 and 3 cars, {0, 3, 6} has 3 translates.
        // The entry with step 0 stands for having no short heat.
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
            // What the short heat leaves must fill whole rounds of n translates, with at least one
            // base heat.
            if (rest <= 0 || rest % n != 0)
                continue;
            const int base = rest / n;
            const int hasShort = s.step > 0 ? 1 : 0;
            // Each finite participant sits M times in the translates of a base
            // heat without the fixed point, M - 1 with it, once in the short heat's.
            const int withFixed = base * cars + hasShort - seatsEach;
            if (withFixed < 0 || withFixed > base || (!fixedPoint && withFixed != 0))
                continue;
            // The fixed point sits in all n translates of each base heat that has it, and in all
            // translates of a short heat that has it; this must equal everybody else's seats. For
            // 9 participants, 3 cars and 12 heats, n = 8 with short heat {0, 4, fixed} gives 0 * 8
            // + 4 = 4, as required.
            if (fixedPoint && withFixed * n + (s.withFixedPoint ? s.step : 0) != seatsEach)
                continue;
            // The members of a base heat are different residues, so it cannot hold more than n of
            // them.
            if (cars > n || (withFixed > 0 && cars - 1 > n))
                continue;
            shapes.push_back({peoples, cars, n, 1, fixedPoint, base, withFixed, s.step, s.withFixedPoint});
        }
    }
    // Several copies of Z_n: every participant sits in K M / N heats whatever
    // the copies of the seats, as long as each copy has as many seats.
    for (int copies = 2; copies <= MaxCopies; ++copies) {
        const int n = peoples / copies;
        // 12 participants, 3 cars and 4 heats allow 3 copies of n = 4 with 4 / 4 = 1 base heat; 2
        // copies fail because 4 heats do not divide by 6.
        if (peoples % copies != 0 || n < std::max(3, cars) || heats % n != 0)
            continue;
        shapes.push_back({peoples, cars, n, copies, false, heats / n, 0, 0, false});
    }
    return shapes;
}

CyclicSearch::CyclicSearch(const CyclicShape& shape, Random& random)
    : shape_(shape)
    , random_(random)
{
    const int n = shape_.modulus;
    const int half = n / 2;
    const int copies = shape_.orbits;
    const int pureClasses = copies * (half + 1);
    // Each copy has classes for the distances 0 to n / 2, and after those each pair of copies has
    // n classes, one per difference. With n = 7 and 2 copies that is 2 * 4 + 7 = 15.
    const int classes = pureClasses + copies * (copies - 1) / 2 * n;
    counts_.assign(static_cast<std::size_t>(classes), 0);
    change_.assign(counts_.size(), 0);
    // The weight is the number of participant pairs in a class, and all of them meet equally often
    // because the translates carry them into one another.
    weight_.assign(counts_.size(), n);
    halfClass_.assign(counts_.size(), 0);
    for (int o = 0; o < copies; ++o) {
        weight_[o * (half + 1)] = 0; // distance 0: no pair
        // With n = 8, the residues x and x + 4 form 4 pairs instead of 8, and a full round of
        // translates passes each of them twice, so this class is marked for separate treatment.
        if (n % 2 == 0) {
            weight_[o * (half + 1) + half] = n / 2;
            halfClass_[o * (half + 1) + half] = 1;
        }
    }
    tabuUntil_.assign(static_cast<std::size_t>(shape_.baseHeats) * static_cast<std::size_t>(copies * n), 0);

    // Which copy each seat of the base heats takes: every copy as many seats,
    // shuffled, until no heat needs more members of one copy than it has.
    std::vector<int> sizes;
    // The first withFixedPoint base heats leave one seat free for the fixed point, which
    // bestHeats() adds.
    for (int j = 0; j < shape_.baseHeats; ++j)
        sizes.push_back(j < shape_.withFixedPoint ? shape_.cars - 1 : shape_.cars);
    int seats = 0;
    for (int size : sizes)
        seats += size;
    std::vector<int> copyOfSeat(static_cast<std::size_t>(seats));
    // The seats divide evenly among the copies, since seats / copies equals the seats per
    // participant, which cyclicShapesFor has found to be whole.
    for (int i = 0; i < seats; ++i)
        copyOfSeat[i] = i % copies;
    // For shapes from cyclicShapesFor the first shuffle fits, because no heat has more than n
    // members.
    for (int attempt = 0;; ++attempt) {
        for (int i = seats - 1; i > 0; --i)
            std::swap(copyOfSeat[i], copyOfSeat[random_.below(static_cast<std::uint32_t>(i + 1))]);
        bool fits = true;
        for (int j = 0, first = 0; j < shape_.baseHeats && fits; first += sizes[j], ++j) {
            std::vector<int> perCopy(static_cast<std::size_t>(copies), 0);
            for (int i = 0; i < sizes[j]; ++i)
                fits = fits && ++perCopy[copyOfSeat[first + i]] <= n;
        }
        if (fits || attempt > 1000)
            break;
    }
    for (int j = 0, first = 0; j < shape_.baseHeats; first += sizes[j], ++j) {
        base_.emplace_back();
        for (int i = 0; i < sizes[j]; ++i) {
            const int copy = copyOfSeat[first + i];
            int member = copy * n + static_cast<int>(random_.below(static_cast<std::uint32_t>(n)));
            // A residue already taken moves on to the next one in the same copy, wrapping at n, so
            // the share of seats per copy stays as dealt.
            for (int tries = 0; holds(j, member) && tries < 4 * n; ++tries)
                member = copy * n + (member + 1) % n;
            base_[j].push_back(member);
        }
    }
    // A move changes neither the size of a base heat nor which heats have the fixed point, so the
    // meetings with it cost the same throughout and are scored once.
    if (shape_.fixedPoint) {
        const int meetings = shape_.withFixedPoint * (shape_.cars - 1) + (shape_.shortHasFixedPoint ? 1 : 0);
        fixedPointCost_ = std::int64_t{n} * pairScore(meetings);
    }
    recount();
    bestScore_ = score_;
    best_ = base_;
}

int CyclicSearch::classOf(int a, int b) const
{
    const int n = shape_.modulus;
    int i = a / n;
    int x = a % n;
    int j = b / n;
    int y = b % n;
    if (i == j) {
        const int d = ((y - x) % n + n) % n;
        // The order of the two members does not matter: for n = 7, residues 1 and 6 differ by 5 or
        // by 2, and both fold to distance 2.
        return i * (n / 2 + 1) + std::min(d, n - d);
    }
    if (i > j) {
        // Copies and residues swap together, so the difference is always taken from the lower copy
        // to the higher and classOf(a, b) equals classOf(b, a).
        std::swap(i, j);
        std::swap(x, y);
    }
    const int copies = shape_.orbits;
    // Pairs of copies in order (0,1), (0,2), ..., (1,2), ...
    const int pairIndex = i * copies - i * (i + 1) / 2 + (j - i - 1);
    // With n = 7 and 3 copies, members 2 and 15 are residue 2 of copy 0 and residue 1 of copy 2:
    // pair index 1, difference 6, class 12 + 7 + 6 = 25.
    return copies * (n / 2 + 1) + pairIndex * n + ((y - x) % n + n) % n;
}

bool CyclicSearch::holds(int heat, int member) const
{
    return std::find(base_[heat].begin(), base_[heat].end(), member) != base_[heat].end();
}

// Rebuilds the counts from base_ alone, which is needed whenever base_ is replaced as a whole.
void CyclicSearch::recount()
{
    const int n = shape_.modulus;
    std::fill(counts_.begin(), counts_.end(), 0);
    for (const auto& heat : base_)
        for (std::size_t i = 0; i < heat.size(); ++i)
            for (std::size_t k = i + 1; k < heat.size(); ++k) {
                const int cls = classOf(heat[i], heat[k]);
                counts_[cls] += stepOf(cls);
            }
    if (shape_.shortStep > 0) {
        // The translates of the short heat cover each pair whose distance is a multiple of the
        // step exactly once. For n = 9 and step 3 that is class 3 alone, as 6 folds to 3. Class
        // numbers equal distances here because shapes with a short heat have a single copy.
        for (int cls = shape_.shortStep; cls <= n / 2; cls += shape_.shortStep)
            ++counts_[cls];
    }
    score_ = scoreFromCounts();
}

std::int64_t CyclicSearch::scoreFromCounts() const
{
    std::int64_t score = fixedPointCost_;
    for (std::size_t cls = 0; cls < counts_.size(); ++cls) {
        if (weight_[cls] != 0)
            score += classCost(static_cast<int>(cls), counts_[cls]);
    }
    return score;
}

// Collects the changes in change_ and touched_ and leaves base_ as it is. A move over two heats is
// therefore weighed correctly only if the heats differ, as they do in step().
void CyclicSearch::changeMember(int heat, int index, int incoming, int sign)
{
    const int outgoing = base_[heat][index];
    const auto add = [&](int cls, int amount) {
        if (change_[cls] == 0)
            touched_.push_back(cls);
        change_[cls] += amount;
    };
    for (int k = 0; k < static_cast<int>(base_[heat].size()); ++k) {
        if (k == index)
            continue;
        const int v = base_[heat][k];
        const int before = classOf(outgoing, v);
        const int after = classOf(incoming, v);
        add(before, -sign * stepOf(before));
        add(after, sign * stepOf(after));
    }
}

// Weighs a move by the classes it touches instead of all of them. It relies on change_ being all
// zero on entry and leaves it so.
std::int64_t CyclicSearch::deltaOf(const Move& move)
{
    touched_.clear();
    changeMember(move.heat, move.index, move.incoming, 1);
    if (move.other >= 0)
        changeMember(move.other, move.otherIndex, move.otherIncoming, 1);
    std::int64_t delta = 0;
    // A class whose changes cancelled and came back is listed twice; the second visit finds 0.
    for (int cls : touched_) {
        if (change_[cls] != 0)
            delta += classCost(cls, counts_[cls] + change_[cls]) - classCost(cls, counts_[cls]);
        change_[cls] = 0;
    }
    return delta;
}

void CyclicSearch::apply(const Move& move)
{
    const int n = shape_.modulus;
    const auto replace = [&](int heat, int index, int incoming) {
        const int outgoing = base_[heat][index];
        for (int k = 0; k < static_cast<int>(base_[heat].size()); ++k) {
            if (k == index)
                continue;
            const int v = base_[heat][k];
            // The counts are changed while base_ still holds the outgoing member; the other
            // members stay put, so their order is irrelevant.
            counts_[classOf(outgoing, v)] -= stepOf(classOf(outgoing, v));
            counts_[classOf(incoming, v)] += stepOf(classOf(incoming, v));
        }
        base_[heat][index] = incoming;
        // Bars the member that left from returning to this heat. step() raises steps_ after
        // applying, so a move made at step 10 with a draw of 0 stores 12 and bars it for the one
        // step at 11; the longest draw bars it for 6 steps.
        tabuUntil_[static_cast<std::size_t>(heat) * static_cast<std::size_t>(shape_.orbits * n) + outgoing] =
            steps_ + TenureBase + random_.below(TenureSpread);
    };
    replace(move.heat, move.index, move.incoming);
    if (move.other >= 0)
        replace(move.other, move.otherIndex, move.otherIncoming);
    score_ = scoreFromCounts();
}

void CyclicSearch::shake(int moves)
{
    const int n = shape_.modulus;
    for (int m = 0; m < moves; ++m) {
        const int heat = static_cast<int>(random_.below(static_cast<std::uint32_t>(shape_.baseHeats)));
        const int index = static_cast<int>(random_.below(static_cast<std::uint32_t>(base_[heat].size())));
        const int copy = base_[heat][index] / n;
        const int incoming = copy * n + static_cast<int>(random_.below(static_cast<std::uint32_t>(n)));
        // A draw that hits a present member, the outgoing one included, is dropped, so fewer than
        // `moves` changes may be made. The tabu marks are not consulted.
        if (!holds(heat, incoming))
            apply({heat, index, incoming});
    }
}

void CyclicSearch::consider(const Move& move, bool tabu, Move& chosen, std::int64_t& chosenDelta,
                            std::uint32_t& ties)
{
    const std::int64_t delta = deltaOf(move);
    // A barred move is still allowed if it would beat the best score so far.
    if (tabu && score_ + delta >= bestScore_)
        return;
    if (chosen.heat < 0 || delta < chosenDelta) {
        chosen = move;
        chosenDelta = delta;
        // The k-th move with an equal delta replaces the choice with chance 1 / k, which makes all
        // tied moves equally likely without storing them.
        ties = 1;
    } else if (delta == chosenDelta && random_.below(++ties) == 0) {
        chosen = move;
    }
}

bool CyclicSearch::step()
{
    const int n = shape_.modulus;
    const auto stride = static_cast<std::size_t>(shape_.orbits * n);
    const auto isTabu = [&](int heat, int member) {
        return tabuUntil_[static_cast<std::size_t>(heat) * stride + static_cast<std::size_t>(member)] > steps_;
    };
    std::int64_t chosenDelta = 0;
    Move chosen{-1, 0, 0};
    std::uint32_t ties = 0;
    std::uint64_t evaluated = 0;
    // Replaces a member by another residue of the same copy, which keeps the number of seats each
    // copy has in every heat.
    for (int heat = 0; heat < shape_.baseHeats; ++heat) {
        for (int index = 0; index < static_cast<int>(base_[heat].size()); ++index) {
            const int copy = base_[heat][index] / n;
            for (int residue = 0; residue < n; ++residue) {
                const int incoming = copy * n + residue;
                if (holds(heat, incoming))
                    continue;
                ++evaluated;
                consider({heat, index, incoming}, isTabu(heat, incoming), chosen, chosenDelta, ties);
            }
        }
    }
    if (shape_.orbits > 1) {
        // Two members of different heats and copies trade copies, keeping their residues.
        for (int a = 0; a < shape_.baseHeats; ++a) {
            for (int b = a + 1; b < shape_.baseHeats; ++b) {
                for (int ia = 0; ia < static_cast<int>(base_[a].size()); ++ia) {
                    for (int ib = 0; ib < static_cast<int>(base_[b].size()); ++ib) {
                        const int copyA = base_[a][ia] / n;
                        const int copyB = base_[b][ib] / n;
                        if (copyA == copyB)
                            continue;
                        // With n = 5, member 2 in one heat and member 8 in the other become 7 and
                        // 3. The copies' seat totals stay equal, while their shares within the two
                        // heats change, which the replacements above cannot do.
                        const int intoA = copyB * n + base_[a][ia] % n;
                        const int intoB = copyA * n + base_[b][ib] % n;
                        if (holds(a, intoA) || holds(b, intoB))
                            continue;
                        ++evaluated;
                        consider({a, ia, intoA, b, ib, intoB}, isTabu(a, intoA) || isTabu(b, intoB), chosen,
                                 chosenDelta, ties);
                    }
                }
            }
        }
    }
    // A move is weighed from the difference counts of its O(M) changed
    // pairs; the weight keeps a unit of work about as long as the heat swaps'.
    work_ += CyclicWorkPerPair * evaluated * static_cast<std::uint64_t>(shape_.cars) + 1;
    if (chosen.heat < 0)
        return evaluated > 0;
    // The chosen move is applied even if it worsens the score, which is how the search leaves a
    // local minimum.
    apply(chosen);
    ++steps_;
    if (score_ < bestScore_) {
        bestScore_ = score_;
        best_ = base_;
        bestStep_ = steps_;
        sinceBest_ = 0;
        fruitlessShakes_ = 0;
    } else if (++sinceBest_ > StallSteps) {
        // The counts still describe the abandoned base, so recount() must come before the shake,
        // whose moves update them. Successive fruitless shakes try 2, 3, 4, ... changes until a
        // new best sets the series back.
        base_ = best_;
        recount();
        shake(ShakeMoves + fruitlessShakes_++);
        sinceBest_ = 0;
    }
    return true;
}

std::vector<std::vector<int>> CyclicSearch::bestHeats() const
{
    const int n = shape_.modulus;
    const int fixed = shape_.orbits * n; // the fixed point's number
    std::vector<std::vector<int>> heats;
    for (int j = 0; j < shape_.baseHeats; ++j) {
        for (int s = 0; s < n; ++s) {
            std::vector<int> heat;
            for (int member : best_[j])
                heat.push_back(member / n * n + (member % n + s) % n);
            if (j < shape_.withFixedPoint)
                heat.push_back(fixed);
            heats.push_back(std::move(heat));
        }
    }
    // Further shifts would repeat the same heats. Without a short heat the step is 0 and this loop
    // does not run, so the inner loop never advances by 0.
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
