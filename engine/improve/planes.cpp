#include "engine/improve/planes.h"

#include "engine/improve/finite_field.h"

#include <array>

namespace tarvelon {

namespace {

// The q with q * q + extra == n, or 0.
int orderFor(int n, int extraPerOrder, int extra)
{
    for (int q = 2; q * q + extraPerOrder * q + extra <= n; ++q) {
        if (q * q + extraPerOrder * q + extra == n)
            return q;
    }
    return 0;
}

std::vector<std::vector<int>> affineHeats(const FiniteField& field, int heats)
{
    const int q = field.order();
    std::vector<std::vector<int>> lines;
    for (int made = 0; static_cast<int>(lines.size()) < heats; ++made) {
        const int slope = made % (q + 1); // q: the vertical lines
        for (int intercept = 0; intercept < q && static_cast<int>(lines.size()) < heats; ++intercept) {
            std::vector<int> line;
            for (int x = 0; x < q; ++x) {
                if (slope == q)
                    line.push_back(intercept * q + x);
                else
                    line.push_back(x * q + field.add(field.mul(slope, x), intercept));
            }
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::vector<std::vector<int>> projectiveHeats(const FiniteField& field, int copies)
{
    const int q = field.order();
    // Every point (and every line) once, as its vector with the first nonzero coordinate 1.
    std::vector<std::array<int, 3>> points;
    for (int a = 0; a < q; ++a)
        for (int b = 0; b < q; ++b)
            points.push_back({1, a, b});
    for (int a = 0; a < q; ++a)
        points.push_back({0, 1, a});
    points.push_back({0, 0, 1});

    std::vector<std::vector<int>> lines;
    for (int copy = 0; copy < copies; ++copy) {
        for (const auto& u : points) {
            std::vector<int> line;
            for (int i = 0; i < static_cast<int>(points.size()); ++i) {
                const auto& x = points[i];
                const int dot = field.add(field.add(field.mul(u[0], x[0]), field.mul(u[1], x[1])), field.mul(u[2], x[2]));
                if (dot == 0)
                    line.push_back(i);
            }
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

} // namespace

std::optional<std::vector<std::vector<int>>> planeHeatsFor(int peoples, int cars, int heats)
{
    if (heats < 1 || cars < 2)
        return std::nullopt;
    if (const int q = orderFor(peoples, 0, 0); q == cars && heats % q == 0) {
        if (const auto field = FiniteField::ofOrder(q))
            return affineHeats(*field, heats);
    }
    if (const int q = orderFor(peoples, 1, 1); q != 0 && q + 1 == cars && heats % peoples == 0) {
        if (const auto field = FiniteField::ofOrder(q))
            return projectiveHeats(*field, heats / peoples);
    }
    return std::nullopt;
}

} // namespace tarvelon
