#include "engine/improve/designs.h"

#include "engine/planning/grid.h"
#include "engine/improve/difference_family.h"
#include "engine/improve/finite_field.h"
#include "engine/improve/planes.h"

#include <algorithm>
#include <cstdint>
#include <string>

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

struct Design {
    Blocks blocks;
    std::string name;
};

std::optional<Design> pairDesign(int peoples, int cars);

std::optional<Design> named(std::optional<Blocks> blocks, std::string name)
{
    if (!blocks)
        return std::nullopt;
    return Design{std::move(*blocks), std::move(name)};
}

// `cars` groups of g and `extra` (0 or 1) participants beyond them: a
// transversal design for pairs across groups, and in each group, with the
// extra one, a design on g + extra.
std::optional<Design> groupedDesign(int peoples, int cars)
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
            for (const auto& block : within->blocks) {
                std::vector<int> placed;
                for (int x : block)
                    placed.push_back(x < g ? group * g + x : cars * g);
                blocks.push_back(std::move(placed));
            }
        }
        return Design{std::move(blocks), "TD(" + std::to_string(cars) + ", " + std::to_string(g) + ") + " +
                                             within->name + " on each group" + (extra ? " and one" : "")};
    }
    return std::nullopt;
}

// The abelian groups of order n, each as the orders of its cyclic factors:
// one per way of sharing each prime's exponent into parts, the most split
// first (Z_p^e has the most base blocks to choose from), Z_n last.
std::vector<std::vector<int>> abelianGroups(int n)
{
    std::vector<std::vector<int>> groups{{}};
    for (int p = 2; n > 1; ++p) {
        int exponent = 0;
        for (; n % p == 0; n /= p)
            ++exponent;
        if (exponent == 0)
            continue;
        // Partitions of the exponent, into the most parts first.
        std::vector<std::vector<int>> partitions;
        const auto partition = [&](auto&& self, int left, int largest, std::vector<int>& parts) -> void {
            if (left == 0) {
                partitions.push_back(parts);
                return;
            }
            for (int part = std::min(left, largest); part >= 1; --part) {
                parts.push_back(part);
                self(self, left - part, part, parts);
                parts.pop_back();
            }
        };
        std::vector<int> parts;
        partition(partition, exponent, exponent, parts);
        std::reverse(partitions.begin(), partitions.end());
        std::vector<std::vector<int>> grown;
        for (const auto& group : groups) {
            for (const auto& split : partitions) {
                std::vector<int> factors(group);
                factors.resize(std::max(factors.size(), split.size()), 1);
                for (std::size_t i = 0; i < split.size(); ++i)
                    for (int e = 0; e < split[i]; ++e)
                        factors[i] *= p;
                grown.push_back(std::move(factors));
            }
        }
        groups = std::move(grown);
    }
    return groups;
}

std::string groupName(std::vector<int> orders)
{
    std::sort(orders.begin(), orders.end());
    std::string name;
    for (int order : orders)
        name += (name.empty() ? "Z_" : " x Z_") + std::to_string(order);
    return name;
}

// The subgroups of Z_n1 x Z_n2 x ... of order h that are products of a
// subgroup of each factor, as marks on the group's elements.
std::vector<std::vector<char>> productSubgroups(const std::vector<int>& orders, int h)
{
    std::vector<std::vector<char>> subgroups;
    std::vector<int> sizes(orders.size(), 1);
    const auto choose = [&](auto&& self, std::size_t factor, int left) -> void {
        if (factor == orders.size()) {
            if (left != 1)
                return;
            int n = 1;
            for (int order : orders)
                n *= order;
            std::vector<char> marks(static_cast<std::size_t>(n), 0);
            for (int x = 0; x < n; ++x) {
                bool inside = true;
                for (std::size_t i = 0, rest = static_cast<std::size_t>(x); i < orders.size(); rest /= orders[i], ++i)
                    inside = inside && rest % orders[i] % (orders[i] / sizes[i]) == 0;
                marks[x] = inside ? 1 : 0;
            }
            subgroups.push_back(std::move(marks));
            return;
        }
        for (int size = 1; size <= orders[factor]; ++size) {
            if (orders[factor] % size != 0 || left % size != 0)
                continue;
            sizes[factor] = size;
            self(self, factor + 1, left / size);
        }
    };
    choose(choose, 0, h);
    return subgroups;
}

// Steps of the base block searches for one design, some tens of
// milliseconds: every design of 4 or 5 up to 100 participants needs a small
// part of them, and where none comes out the improvement loses little.
constexpr std::uint64_t BaseBlockSteps = 6'000'000;
// Beyond these the group tables and the steps of the search grow without a
// design coming out within the steps (planes of 12 or 24 that may not exist).
constexpr int MaxFamilyPeoples = 200;
constexpr int MaxFamilyCars = 8;
// Base blocks are searched for from this seed whatever the improvement's,
// so that N and M always make the same design.
constexpr std::uint64_t BaseBlockSeed = 1;

// Translates of base blocks over an abelian group G, found by
// findBaseBlocks, with the short orbit of a subgroup H of G when the full
// blocks leave H's differences: the cosets of H, each with one participant
// more that every translate keeps when H has one member fewer than a heat.
// - |G| = N, H = {0}: N = M (M - 1) t + 1;
// - |G| = N, |H| = M: N = M (M - 1) t + M;
// - |G| = N - 1, |H| = M - 1, and the fixed point: the same N.
std::optional<Design> differenceFamilyDesign(int peoples, int cars)
{
    if (peoples > MaxFamilyPeoples || cars > MaxFamilyCars)
        return std::nullopt;
    const int differences = cars * (cars - 1);
    struct Way {
        int order;    // |G|
        int subgroup; // |H|
    };
    std::vector<Way> ways;
    if ((peoples - 1) % differences == 0)
        ways.push_back({peoples, 1});
    if ((peoples - cars) % differences == 0) {
        ways.push_back({peoples, cars});
        ways.push_back({peoples - 1, cars - 1});
    }
    std::uint64_t steps = BaseBlockSteps;
    for (const Way& way : ways) {
        for (const auto& orders : abelianGroups(way.order)) {
            const SmallGroup group = SmallGroup::product(orders);
            const int n = group.order();
            for (const auto& subgroup : productSubgroups(orders, way.subgroup)) {
                // An element of order 2 comes twice from a pair in a block: only H can give it.
                bool fits = true;
                for (int x = 1; x < n; ++x)
                    fits = fits && (subgroup[x] || group.add(x, x) != 0);
                if (!fits)
                    continue;
                const auto base = findBaseBlocks(group, cars, subgroup, BaseBlockSeed, steps);
                if (!base)
                    continue;
                Blocks blocks;
                for (const auto& block : *base) {
                    for (int shift = 0; shift < n; ++shift) {
                        std::vector<int> heat;
                        for (int x : block)
                            heat.push_back(group.add(x, shift));
                        blocks.push_back(std::move(heat));
                    }
                }
                // The cosets of H, each once.
                std::vector<char> placed(static_cast<std::size_t>(n), 0);
                for (int shift = 0; way.subgroup > 1 && shift < n; ++shift) {
                    if (placed[shift])
                        continue;
                    std::vector<int> heat;
                    for (int x = 0; x < n; ++x) {
                        if (subgroup[x]) {
                            heat.push_back(group.add(x, shift));
                            placed[heat.back()] = 1;
                        }
                    }
                    if (way.subgroup < cars)
                        heat.push_back(n); // the fixed point
                    blocks.push_back(std::move(heat));
                }
                std::string name = "base blocks over " + groupName(orders);
                if (way.subgroup == cars)
                    name += " and a short orbit";
                else if (way.subgroup > 1)
                    name += " and a fixed point";
                return Design{std::move(blocks), std::move(name)};
            }
        }
    }
    return std::nullopt;
}

std::string fieldName(const char* space, int dimension, int q)
{
    return std::string(space) + "(" + std::to_string(dimension) + ", " + std::to_string(q) + ")";
}

// A design on `peoples` points where every pair lies in exactly one block of `cars`.
std::optional<Design> pairDesign(int peoples, int cars)
{
    if (cars < 2 || peoples < cars || (peoples - 1) % (cars - 1) != 0 ||
        std::int64_t{peoples} * (peoples - 1) % (std::int64_t{cars} * (cars - 1)) != 0)
        return std::nullopt;
    if (peoples == cars) {
        std::vector<int> all(static_cast<std::size_t>(cars));
        for (int i = 0; i < cars; ++i)
            all[i] = i;
        return Design{Blocks{all}, "one heat"};
    }
    const auto blocks = static_cast<int>(std::int64_t{peoples} * (peoples - 1) / (std::int64_t{cars} * (cars - 1)));
    if (auto plane = planeHeatsFor(peoples, cars, blocks)) {
        const bool affine = peoples == cars * cars;
        return named(std::move(plane), fieldName(affine ? "AG" : "PG", 2, affine ? cars : cars - 1));
    }
    // The dimension d of the space of N points over the field of q: q^d points, or 1 + q + ... + q^d.
    const auto dimension = [peoples](int q, bool projective) {
        int d = 0;
        for (std::int64_t points = 1, power = 1; points < peoples; ++d) {
            power *= q;
            points = projective ? points + power : power;
        }
        return d;
    };
    if (auto space = projectiveSpaceLines(peoples, cars))
        return named(std::move(space), "lines of " + fieldName("PG", dimension(cars - 1, true), cars - 1));
    if (auto space = affineSpaceLines(peoples, cars))
        return named(std::move(space), "lines of " + fieldName("AG", dimension(cars, false), cars));
    if (auto unital = hermitianUnital(peoples, cars))
        return named(std::move(unital), "Hermitian unital over GF(" + std::to_string((cars - 1) * (cars - 1)) + ")");
    if (auto grouped = groupedDesign(peoples, cars))
        return grouped;
    return differenceFamilyDesign(peoples, cars);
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
    if (!design || design->blocks.empty() || heats % static_cast<int>(design->blocks.size()) != 0)
        return std::nullopt;
    std::vector<std::vector<int>> result;
    for (int copy = 0; copy < heats / static_cast<int>(design->blocks.size()); ++copy)
        result.insert(result.end(), design->blocks.begin(), design->blocks.end());
    return result;
}

std::string designNameFor(int peoples, int cars)
{
    if (peoples > MaxPeoples || peoples <= cars)
        return {};
    const auto design = pairDesign(peoples, cars);
    return design ? design->name : std::string{};
}

} // namespace tarvelon
