#pragma once

#include <optional>
#include <vector>

namespace tarvelon {

// The field of q = p^e elements, q small: elements are 0..q-1, read as the
// base-p digits of a polynomial over Z_p, multiplied modulo an irreducible
// polynomial of degree e found by trial. Tables make every operation a look-up.
class FiniteField {
public:
    // None unless q is a prime or a power of one, at most MaxOrder.
    static std::optional<FiniteField> ofOrder(int q);
    static constexpr int MaxOrder = 64;

    int order() const { return q_; }
    int add(int a, int b) const { return add_[a * q_ + b]; }
    int mul(int a, int b) const { return mul_[a * q_ + b]; }
    int neg(int a) const { return neg_[a]; }

private:
    explicit FiniteField(int q)
        : q_(q)
    {
    }

    int q_;
    std::vector<int> add_;
    std::vector<int> mul_;
    std::vector<int> neg_;
};

} // namespace tarvelon
