#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvelon {

// An abelian group of small order: elements 0..order - 1, 0 the identity,
// sums from a table.
class SmallGroup {
public:
    // The integers modulo n.
    static SmallGroup cyclic(int n);
    // Z_n1 x Z_n2 x ...: element (x1, x2, ...) is x1 + n1 (x2 + n2 (...)).
    static SmallGroup product(const std::vector<int>& orders);
    // The additive group of the field of q elements, Z_p^e; none unless q is a prime power.
    static std::optional<SmallGroup> ofField(int q);

    int order() const { return order_; }
    int add(int a, int b) const { return add_[static_cast<std::size_t>(a) * order_ + b]; }
    int neg(int a) const { return neg_[a]; }
    int sub(int a, int b) const { return add(a, neg(b)); }

private:
    SmallGroup(int order, std::vector<int> add);

    int order_;
    std::vector<int> add_;
    std::vector<int> neg_;
};

// Base blocks of `blockSize` elements of `group`, each holding 0, whose
// differences a - b (a != b in one block) give every element not yet
// `covered` exactly once; `covered` marks those left to other blocks, 0
// among them. Translating every base block by every element then makes
// blocks where each pair of elements with such a difference meets exactly once.
//
// A seeded backtracking search: each new block holds 0 and the first
// difference still missing (some block must give it; translated, it holds 0
// and that difference), the rest of its members tried in a random order; a
// search that finds nothing within its steps starts again in a new order
// with more steps. `steps` are those allowed, less those used on return.
// None when they run out first, or the differences left cannot be shared
// into blocks at all.
std::optional<std::vector<std::vector<int>>> findBaseBlocks(const SmallGroup& group, int blockSize,
                                                            std::vector<char> covered, std::uint64_t seed,
                                                            std::uint64_t& steps);

} // namespace tarvelon
