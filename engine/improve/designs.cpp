#include "engine/improve/designs.h"

#include "engine/planning/grid.h"
#include "engine/improve/finite_field.h"
#include "engine/improve/planes.h"

#include <algorithm>
#include <cstdint>

namespace tarvelon {

namespace {

using Blocks = std::vector<std::vector<int>>;

std::vector<int> inverses(const FiniteField& field)
{
    std::vector<int> inverse(static_cast<std::size_t>(field.order()), 0);
    for (int a = 1; a < field.order(); ++a)
        for (int b = 1; b < field.order(); ++b)
            if (field.mul(a, b) == 1)
                inverse[a] = b;
    return inverse;
}

// Vectors over the field as numbers in base q, coordinate 0 lowest.
struct Vectors {
    const FiniteField& field;
    int length;

    std::vector<int> of(int code) const
    {
        std::vector<int> v(static_cast<std::size_t>(length));
        for (int& x : v) {
            x = code % field.order();
            code /= field.order();
        }
        return v;
    }

    int code(const std::vector<int>& v) const
    {
        int c = 0;
        for (int i = length - 1; i >= 0; --i)
            c = c * field.order() + v[i];
        return c;
    }

    int count() const
    {
        int c = 1;
        for (int i = 0; i < length; ++i)
            c *= field.order();
        return c;
    }

    // u + t w
    std::vector<int> plus(const std::vector<int>& u, int t, const std::vector<int>& w) const
    {
        std::vector<int> r(u);
        for (int i = 0; i < length; ++i)
            r[i] = field.add(u[i], field.mul(t, w[i]));
        return r;
    }
};

// The blocks through every pair of `points`, the pairs taken in turn: `through(a, b)`
// gives every point of the block holding a and b.
template <typename Through>
Blocks blocksThroughPairs(int points, Through through)
{
    std::vector<char> covered(static_cast<std::size_t>(points) * static_cast<std::size_t>(points), 0);
    Blocks blocks;
    for (int a = 0; a < points; ++a) {
        for (int b = a + 1; b < points; ++b) {
            if (covered[static_cast<std::size_t>(a) * points + b])
                continue;
            std::vector<int> block = through(a, b);
            std::sort(block.begin(), block.end());
            for (std::size_t i = 0; i < block.size(); ++i)
                for (std::size_t j = i + 1; j < block.size(); ++j)
                    covered[static_cast<std::size_t>(block[i]) * points + block[j]] = 1;
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

// The points of the projective space of vectors of `length` over the field:
// each nonzero vector with its first nonzero coordinate 1, and their index by code.
struct ProjectivePoints {
    std::vector<std::vector<int>> points;
    std::vector<int> indexOf; // by code; -1 for a vector not normalised
};

ProjectivePoints projectivePoints(const Vectors& vectors)
{
    ProjectivePoints result;
    result.indexOf.assign(static_cast<std::size_t>(vectors.count()), -1);
    for (int code = 1; code < vectors.count(); ++code) {
        std::vector<int> v = vectors.of(code);
        const auto first = std::find_if(v.begin(), v.end(), [](int x) { return x != 0; });
        if (*first != 1)
            continue;
        result.indexOf[code] = static_cast<int>(result.points.size());
        result.points.push_back(std::move(v));
    }
    return result;
}

std::vector<int> normalised(std::vector<int> v, const FiniteField& field, const std::vector<int>& inverse)
{
    const auto first = std::find_if(v.begin(), v.end(), [](int x) { return x != 0; });
    const int scale = inverse[*first];
    for (int& x : v)
        x = field.mul(scale, x);
    return v;
}

// Lines of PG(d, q), d >= 3: (q^(d+1) - 1) / (q - 1) points, q + 1 on a line.
std::optional<Blocks> projectiveSpaceLines(int peoples, int cars)
{
    const int q = cars - 1;
    // 1 + q + ... + q^d points in d dimensions; two are a plane.
    int length = 0;
    std::int64_t points = 1 + q + std::int64_t{q} * q;
    std::int64_t power = std::int64_t{q} * q;
    for (int dim = 3; q >= 2 && points < peoples; ++dim) {
        power *= q;
        points += power;
        if (points == peoples)
            length = dim + 1;
    }
    const auto field = q >= 2 ? FiniteField::ofOrder(q) : std::nullopt;
    if (length == 0 || !field)
        return std::nullopt;
    const Vectors vectors{*field, length};
    const ProjectivePoints space = projectivePoints(vectors);
    const std::vector<int> inverse = inverses(*field);
    return blocksThroughPairs(peoples, [&](int a, int b) {
        std::vector<int> line{a};
        for (int t = 0; t < q; ++t)
            line.push_back(space.indexOf[vectors.code(
                normalised(vectors.plus(space.points[b], t, space.points[a]), *field, inverse))]);
        return line;
    });
}

// Lines of AG(d, q), d >= 3: q^d points, q on a line.
std::optional<Blocks> affineSpaceLines(int peoples, int cars)
{
    const int q = cars;
    int length = 0;
    std::int64_t points = std::int64_t{q} * q;
    for (int dim = 2; points < peoples; ++dim) {
        points *= q;
        if (points == peoples)
            length = dim + 1;
    }
    const auto field = q >= 2 ? FiniteField::ofOrder(q) : std::nullopt;
    if (length == 0 || !field)
        return std::nullopt;
    const Vectors vectors{*field, length};
    return blocksThroughPairs(peoples, [&](int a, int b) {
        const std::vector<int> from = vectors.of(a);
        const std::vector<int> to = vectors.of(b);
        std::vector<int> direction(from.size());
        for (std::size_t i = 0; i < from.size(); ++i)
            direction[i] = field->add(to[i], field->neg(from[i]));
        std::vector<int> line;
        for (int t = 0; t < q; ++t)
            line.push_back(vectors.code(vectors.plus(from, t, direction)));
        return line;
    });
}

// The Hermitian unital: the q^3 + 1 points of PG(2, q^2) with
// x^(q+1) + y^(q+1) + z^(q+1) = 0; each line through two of them holds q + 1.
std::optional<Blocks> hermitianUnital(int peoples, int cars)
{
    const int q = cars - 1;
    if (q < 2 || std::int64_t{q} * q * q + 1 != peoples)
        return std::nullopt;
    const auto field = FiniteField::ofOrder(q * q);
    if (!field)
        return std::nullopt;
    const auto norm = [&](int x) {
        int r = 1;
        for (int i = 0; i <= q; ++i)
            r = field->mul(r, x);
        return r;
    };
    const Vectors vectors{*field, 3};
    const ProjectivePoints plane = projectivePoints(vectors);
    std::vector<int> unitalIndex(plane.points.size(), -1);
    std::vector<int> unital; // plane points on the curve
    for (std::size_t i = 0; i < plane.points.size(); ++i) {
        const auto& p = plane.points[i];
        if (field->add(field->add(norm(p[0]), norm(p[1])), norm(p[2])) == 0) {
            unitalIndex[i] = static_cast<int>(unital.size());
            unital.push_back(static_cast<int>(i));
        }
    }
    if (static_cast<int>(unital.size()) != peoples)
        return std::nullopt;
    const std::vector<int> inverse = inverses(*field);
    return blocksThroughPairs(peoples, [&](int a, int b) {
        const auto& pa = plane.points[unital[a]];
        const auto& pb = plane.points[unital[b]];
        std::vector<int> block{a};
        for (int t = 0; t < field->order(); ++t) {
            const std::vector<int> point = normalised(vectors.plus(pb, t, pa), *field, inverse);
            const int onCurve = unitalIndex[plane.indexOf[vectors.code(point)]];
            if (onCurve >= 0)
                block.push_back(onCurve);
        }
        return block;
    });
}

// The prime power factors of g when each gives a transversal design of
// `cars` groups from its field (at least cars - 1 and small enough); none otherwise.
std::optional<std::vector<int>> transversalFactors(int g, int cars)
{
    std::vector<int> factors;
    for (int p = 2; g > 1; ++p) {
        if (g % p != 0)
            continue;
        int power = 1;
        while (g % p == 0) {
            g /= p;
            power *= p;
        }
        if (power < cars - 1 || power > FiniteField::MaxOrder)
            return std::nullopt;
        factors.push_back(power);
    }
    return factors;
}

// TD(cars, g): point x of group i is i g + x; every two points of different
// groups in exactly one block, which holds one point of each group. Over a
// field of order q >= cars - 1 the block (a, b) takes a + i b in group i (i < q)
// and b in group q; designs of coprime orders multiply coordinate-wise.
Blocks transversalDesign(int cars, int g, const std::vector<int>& factors)
{
    Blocks values{std::vector<int>(static_cast<std::size_t>(cars), 0)};
    int size = 1;
    for (const int q : factors) {
        const FiniteField field = *FiniteField::ofOrder(q);
        Blocks next;
        for (const auto& block : values) {
            for (int a = 0; a < q; ++a) {
                for (int b = 0; b < q; ++b) {
                    std::vector<int> grown(block);
                    for (int i = 0; i < cars; ++i)
                        grown[i] += size * (i < q ? field.add(a, field.mul(i, b)) : b);
                    next.push_back(std::move(grown));
                }
            }
        }
        values = std::move(next);
        size *= q;
    }
    for (auto& block : values)
        for (int i = 0; i < cars; ++i)
            block[i] += i * g;
    return values;
}

std::optional<Blocks> pairDesign(int peoples, int cars);

// `cars` groups of g and `extra` (0 or 1) participants beyond them: a
// transversal design for pairs across groups, and in each group, with the
// extra one, a design on g + extra.
std::optional<Blocks> groupedDesign(int peoples, int cars)
{
    for (const int extra : {0, 1}) {
        if ((peoples - extra) % cars != 0)
            continue;
        const int g = (peoples - extra) / cars;
        if (g < 2)
            continue;
        const auto factors = transversalFactors(g, cars);
        if (!factors)
            continue;
        const auto within = pairDesign(g + extra, cars);
        if (!within)
            continue;
        Blocks blocks = transversalDesign(cars, g, *factors);
        for (int group = 0; group < cars; ++group) {
            for (const auto& block : *within) {
                std::vector<int> placed;
                for (int x : block)
                    placed.push_back(x < g ? group * g + x : cars * g);
                blocks.push_back(std::move(placed));
            }
        }
        return blocks;
    }
    return std::nullopt;
}

// A design on `peoples` points where every pair lies in exactly one block of `cars`.
std::optional<Blocks> pairDesign(int peoples, int cars)
{
    if (cars < 2 || peoples < cars || (peoples - 1) % (cars - 1) != 0 ||
        std::int64_t{peoples} * (peoples - 1) % (std::int64_t{cars} * (cars - 1)) != 0)
        return std::nullopt;
    if (peoples == cars) {
        std::vector<int> all(static_cast<std::size_t>(cars));
        for (int i = 0; i < cars; ++i)
            all[i] = i;
        return Blocks{all};
    }
    const auto blocks = static_cast<int>(std::int64_t{peoples} * (peoples - 1) / (std::int64_t{cars} * (cars - 1)));
    if (auto plane = planeHeatsFor(peoples, cars, blocks))
        return plane;
    for (auto construction : {projectiveSpaceLines, affineSpaceLines, hermitianUnital, groupedDesign}) {
        if (auto design = construction(peoples, cars))
            return design;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::vector<int>>> designHeatsFor(int peoples, int cars, int heats)
{
    // With N = M every heat holds everybody whatever is built.
    if (peoples > MaxPeoples || peoples <= cars || heats < 1 || cars < 2)
        return std::nullopt;
    if (heats % (std::int64_t{peoples} * (peoples - 1) / (std::int64_t{cars} * (cars - 1))) != 0)
        return std::nullopt;
    const auto design = pairDesign(peoples, cars);
    if (!design || design->empty() || heats % static_cast<int>(design->size()) != 0)
        return std::nullopt;
    std::vector<std::vector<int>> result;
    for (int copy = 0; copy < heats / static_cast<int>(design->size()); ++copy)
        result.insert(result.end(), design->begin(), design->end());
    return result;
}

} // namespace tarvelon
