/*
 * Builds small abelian groups as addition tables and searches them for base blocks whose
 * differences hit every uncovered element exactly once. The factories fill a table and the
 * constructor derives the negatives from it. findBaseBlocks works out how many blocks are needed,
 * then restarts a backtracking search on freshly shuffled element orders until one succeeds, a
 * round proves there is none, or the caller's step budget is spent. Elements are plain numbers,
 * with 0 as the neutral one throughout.
 */
#include "engine/improve/difference_family.h"

#include "engine/improve/finite_field.h"
#include "engine/planning/random.h"

#include <algorithm>

namespace tarvelon {

SmallGroup::SmallGroup(int order, std::vector<int> add)
    : order_(order)
    , add_(std::move(add))
    , neg_(static_cast<std::size_t>(order), 0)
{
    // Scans each row for the entry that gives 0. The parameter `add` hides the method and has been
    // moved from, hence `this->`.
    for (int a = 0; a < order_; ++a)
        for (int b = 0; b < order_; ++b)
            if (this->add(a, b) == 0)
                neg_[a] = b;
}

SmallGroup SmallGroup::cyclic(int n)
{
    std::vector<int> table(static_cast<std::size_t>(n) * n);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            table[static_cast<std::size_t>(a) * n + b] = (a + b) % n;
    return SmallGroup(n, std::move(table));
}

SmallGroup SmallGroup::product(const std::vector<int>& orders)
{
    int n = 1;
    for (int order : orders)
        n *= order;
    std::vector<int> table(static_cast<std::size_t>(n) * n);
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            int sum = 0;
            int scale = 1;
            // Mixed radix, first factor lowest, the coding productSubgroups uses for its marks;
            // the two must agree. Over {5, 5}, 7 is (2, 1) and 9 is (4, 1), so the sum is (1, 2),
            // stored as 1 + 5 * 2 = 11.
            for (int x = a, y = b, i = 0; i < static_cast<int>(orders.size()); x /= orders[i], y /= orders[i], ++i) {
                sum += scale * ((x % orders[i] + y % orders[i]) % orders[i]);
                scale *= orders[i];
            }
            table[static_cast<std::size_t>(a) * n + b] = sum;
        }
    }
    return SmallGroup(n, std::move(table));
}

std::optional<SmallGroup> SmallGroup::ofField(int q)
{
    const auto field = FiniteField::ofOrder(q);
    if (!field)
        return std::nullopt;
    std::vector<int> table(static_cast<std::size_t>(q) * q);
    for (int a = 0; a < q; ++a)
        for (int b = 0; b < q; ++b)
            table[static_cast<std::size_t>(a) * q + b] = field->add(a, b);
    return SmallGroup(q, std::move(table));
}

namespace {

// Depth-first search with one shared `covered_` table: each member placed marks its differences,
// and each retreat clears exactly those, so a failed run leaves the table as it was given. The
// group is held by reference and must outlive the search.
class BaseBlockSearch {
public:
    BaseBlockSearch(const SmallGroup& group, int blockSize, std::vector<char> covered, int blocks)
        : group_(group)
        , size_(blockSize)
        , blocks_(blocks)
        , covered_(std::move(covered))
        , members_(static_cast<std::size_t>(blocks) * blockSize, 0)
    {
    }

    // One search in the order `order` of the elements, within `steps`.
    bool run(const std::vector<int>& order, std::uint64_t steps)
    {
        order_ = order;
        stepsLeft_ = steps;
        return startBlock(0);
    }

    std::uint64_t stepsLeft() const { return stepsLeft_; }

    std::vector<std::vector<int>> blocks() const
    {
        std::vector<std::vector<int>> result;
        for (int b = 0; b < blocks_; ++b)
            result.emplace_back(members_.begin() + b * size_, members_.begin() + (b + 1) * size_);
        return result;
    }

private:
    int& member(int block, int index) { return members_[static_cast<std::size_t>(block) * size_ + index]; }

    // Marks (or, with `on` false, clears) the differences of `x` with the
    // first `count` members of the block; false, with nothing changed, when
    // one is taken already or two of them coincide.
    bool mark(int block, int count, int x, bool on)
    {
        if (!on) {
            for (int i = 0; i < count; ++i) {
                covered_[group_.sub(x, member(block, i))] = 0;
                covered_[group_.sub(member(block, i), x)] = 0;
            }
            return true;
        }
        for (int i = 0; i < count; ++i) {
            const int there = group_.sub(x, member(block, i));
            const int back = group_.neg(there);
            if (covered_[there] || covered_[back] || there == back) {
                // Pair i has marked nothing yet, so only the i pairs before it are undone.
                mark(block, i, x, false);
                return false;
            }
            covered_[there] = 1;
            covered_[back] = 1;
        }
        return true;
    }

    bool startBlock(int block)
    {
        if (block == blocks_)
            return true;
        // Some block must give this difference, and translating a block keeps its differences, so
        // it may be taken to hold 0 and this element. Fixing both loses no solution and avoids
        // trying the same blocks in another sequence.
        const auto missing = std::find_if(order_.begin(), order_.end(), [&](int x) { return !covered_[x]; });
        if (missing == order_.end())
            return false;
        member(block, 0) = 0;
        member(block, 1) = *missing;
        if (!mark(block, 1, *missing, true))
            return false;
        const bool found = extend(block, 2, 0);
        if (!found)
            mark(block, 1, *missing, false);
        return found;
    }

    // Members from `index` on, taken from the order at `from` or later.
    bool extend(int block, int index, std::size_t from)
    {
        // Going on to the next block from inside this one lets a dead end there come back and
        // change members here.
        if (index == size_)
            return startBlock(block + 1);
        for (std::size_t i = from; i < order_.size(); ++i) {
            if (stepsLeft_ == 0)
                return false;
            // Rejected candidates cost a step too, so the budget bounds the running time.
            --stepsLeft_;
            const int x = order_[i];
            if (x == 0 || x == member(block, 1) || !mark(block, index, x, true))
                continue;
            member(block, index) = x;
            // Starting at i + 1 tries each set of members in one sequence only. In Z_13 with
            // blocks of 4 and the natural order, 0 and 1 are fixed, 2 fails because 2 - 1 repeats
            // 1, 3 fits, 4 to 8 fail, and 9 completes {0, 1, 3, 9}.
            if (extend(block, index + 1, i + 1))
                return true;
            mark(block, index, x, false);
        }
        return false;
    }

    const SmallGroup& group_;
    int size_;
    int blocks_;
    std::vector<char> covered_;
    std::vector<int> members_;
    std::vector<int> order_;
    std::uint64_t stepsLeft_ = 0;
};

constexpr std::uint64_t FirstSearchSteps = 2000;

} // namespace

std::optional<std::vector<std::vector<int>>> findBaseBlocks(const SmallGroup& group, int blockSize,
                                                            std::vector<char> covered, std::uint64_t seed,
                                                            std::uint64_t& steps)
{
    const int differences = blockSize * (blockSize - 1);
    const auto missing = static_cast<int>(std::count(covered.begin(), covered.end(), 0));
    // The size test comes first, since `differences` is 0 for a block of one. Element 0 must come
    // marked in `covered`, or it counts as missing. Order 25 with blocks of 4 leaves 24 missing,
    // 12 per block, so 2 blocks.
    if (blockSize < 2 || static_cast<int>(covered.size()) != group.order() || missing % differences != 0)
        return std::nullopt;
    const int blocks = missing / differences;
    // Nothing left to cover is a success with no blocks, distinct from nullopt.
    if (blocks == 0)
        return std::vector<std::vector<int>>{};
    Random random(seed);
    std::vector<int> order(static_cast<std::size_t>(group.order()));
    for (int x = 0; x < group.order(); ++x)
        order[x] = x;
    std::uint64_t round = FirstSearchSteps;
    while (steps > 0) {
        for (std::size_t i = order.size() - 1; i > 0; --i)
            std::swap(order[i], order[random.below(static_cast<std::uint32_t>(i + 1))]);
        BaseBlockSearch search(group, blockSize, covered, blocks);
        const std::uint64_t allowed = std::min(round, steps);
        const bool found = search.run(order, allowed);
        // Only the steps used are charged, so a caller passing the same counter to several
        // searches shares one budget among them.
        steps -= allowed - search.stepsLeft();
        if (found)
            return search.blocks();
        if (search.stepsLeft() > 0)
            return std::nullopt; // every way was tried: there is none
        // Rounds grow by half (2000, 3000, 4500, ...): an unlucky order is dropped early, while
        // later rounds can go deeper.
        round += round / 2;
    }
    return std::nullopt;
}

} // namespace tarvelon
