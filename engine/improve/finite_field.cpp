/*
 * Builds the look-up tables of a small finite field from its order alone. The order is split into
 * a prime p and an exponent e, and each element number is read as e base-p digits, lowest first,
 * which serve as polynomial coefficients. Addition and negation work digit by digit, while
 * multiplication is tried under one reducing polynomial after another until its table proves to be
 * that of a field.
 */
#include "engine/improve/finite_field.h"

namespace tarvelon {

namespace {

// p and e with q = p^e, or none.
std::optional<std::pair<int, int>> primePower(int q)
{
    if (q < 2)
        return std::nullopt;
    int p = 2;
    // Stops at the smallest divisor of q, which is prime. For q = 9 that gives p = 3 and e = 2;
    // for q = 12 it gives p = 2, and the loop below fails once rest is 3.
    while (q % p != 0)
        ++p;
    int e = 0;
    for (int rest = q; rest > 1; rest /= p) {
        if (rest % p != 0)
            return std::nullopt;
        ++e;
    }
    return std::pair{p, e};
}

std::vector<int> digitsOf(int value, int p, int e)
{
    std::vector<int> digits(static_cast<std::size_t>(e));
    for (int i = 0; i < e; ++i, value /= p)
        digits[i] = value % p;
    return digits;
}

int valueOf(const std::vector<int>& digits, int p)
{
    int value = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
        value = value * p + *it;
    return value;
}

// a * b modulo the monic polynomial x^e + low (low given by its e lower coefficients).
int multiply(int a, int b, int p, int e, const std::vector<int>& low)
{
    const std::vector<int> x = digitsOf(a, p, e);
    const std::vector<int> y = digitsOf(b, p, e);
    std::vector<int> product(static_cast<std::size_t>(2 * e), 0);
    for (int i = 0; i < e; ++i)
        for (int j = 0; j < e; ++j)
            product[i + j] = (product[i + j] + x[i] * y[j]) % p;
    // Runs from the top degree down because x^e equals -low, so clearing one degree can add to
    // others still at e or above. With p = 2 and low = {1, 1}, 2 * 2 is x^2, which becomes x + 1,
    // element 3.
    for (int degree = 2 * e - 1; degree >= e; --degree) {
        const int lead = product[degree];
        if (lead == 0)
            continue;
        product[degree] = 0;
        for (int i = 0; i < e; ++i)
            product[degree - e + i] = ((product[degree - e + i] - lead * low[i]) % p + p) % p;
    }
    product.resize(static_cast<std::size_t>(e));
    return valueOf(product, p);
}

} // namespace

std::optional<FiniteField> FiniteField::ofOrder(int q)
{
    const auto power = primePower(q);
    if (!power || q > MaxOrder)
        return std::nullopt;
    const auto [p, e] = *power;
    FiniteField field(q);
    field.add_.resize(static_cast<std::size_t>(q * q));
    field.neg_.resize(static_cast<std::size_t>(q));
    for (int a = 0; a < q; ++a) {
        const std::vector<int> x = digitsOf(a, p, e);
        for (int b = 0; b < q; ++b) {
            std::vector<int> y = digitsOf(b, p, e);
            for (int i = 0; i < e; ++i)
                y[i] = (y[i] + x[i]) % p;
            field.add_[a * q + b] = valueOf(y, p);
        }
        std::vector<int> minus = x;
        for (int& digit : minus)
            digit = (p - digit) % p;
        field.neg_[a] = valueOf(minus, p);
    }
    // The first monic polynomial of degree e under which every nonzero element
    // has an inverse: exactly the irreducible ones.
    for (int candidate = 0; candidate < q; ++candidate) {
        const std::vector<int> low = digitsOf(candidate, p, e);
        // Zero-filled, so row 0 is already right and the loop can start at a = 1.
        std::vector<int> table(static_cast<std::size_t>(q * q));
        bool isField = true;
        for (int a = 1; a < q && isField; ++a) {
            bool hasInverse = false;
            for (int b = 0; b < q; ++b) {
                table[a * q + b] = multiply(a, b, p, e, low);
                hasInverse = hasInverse || table[a * q + b] == 1;
            }
            isField = hasInverse;
        }
        if (isField) {
            field.mul_ = std::move(table);
            return field;
        }
    }
    return std::nullopt;
}

} // namespace tarvelon
