/*
 * Makes heats in which pairs meet evenly, from the lines of finite planes, with points as
 * participants and lines as heats. planeHeatsFor answers only when the numbers fit an affine or
 * projective plane exactly. nearbyPlaneHeatsFor takes a projective plane of slightly the wrong
 * size, cuts the points that are too many and lets fillShortSeats complete the heats at random.
 * Both give none where no field of the needed order can be built.
 */
#include "engine/improve/planes.h"

#include "engine/improve/finite_field.h"
#include "engine/planning/random.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tarvelon {

namespace {

// The q with q * q + extra == n, or 0.
int orderFor(int n, int extraPerOrder, int extra)
{
    // The sum grows with q, so the search can stop once it passes n. For n = 13 with both extras
    // 1, q = 2 gives 7 and q = 3 gives 13.
    for (int q = 2; q * q + extraPerOrder * q + extra <= n; ++q) {
        if (q * q + extraPerOrder * q + extra == n)
            return q;
    }
    return 0;
}

// Point (x, y) is participant x * q + y. The q lines of one slope are parallel and hold every
// participant once, so a multiple of q heats seats everybody equally often. After all q + 1 slopes
// each pair has met once, and the slopes start over: with q = 3 that is 12 heats.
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

// A point lies on a line when their dot product is 0, so the same vectors serve for both. Each
// line has q + 1 points, each point lies on q + 1 lines, and one copy makes every pair meet once.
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

bool holds(const std::vector<int>& heat, int participant)
{
    return std::find(heat.begin(), heat.end(), participant) != heat.end();
}

// Fills the empty seats of `heats` with the participants short of `seatsEach`
// heats. Where nobody short can sit (every heat with room already holds
// them), one takes the seat of a member of another heat, who is then short in
// turn. False if that wanders for too long.
bool fillShortSeats(std::vector<std::vector<int>>& heats, int peoples, int cars, int seatsEach, Random& random)
{
    std::vector<int> heatCount(static_cast<std::size_t>(peoples), 0);
    for (const auto& heat : heats)
        for (int p : heat)
            ++heatCount[static_cast<std::size_t>(p)];
    std::vector<int> wanting;
    for (int p = 0; p < peoples; ++p) {
        // Seats are only filled or traded here, so a participant already above the target could
        // not be brought down.
        if (heatCount[static_cast<std::size_t>(p)] > seatsEach)
            return false;
        // One entry per missing heat, so the same participant can be listed several times.
        for (int c = heatCount[static_cast<std::size_t>(p)]; c < seatsEach; ++c)
            wanting.push_back(p);
    }
    const auto heatTotal = static_cast<std::uint32_t>(heats.size());
    std::vector<int> withRoom;
    for (int moves = 0; !wanting.empty(); ++moves) {
        if (moves > 100 * peoples * seatsEach)
            return false;
        const std::size_t pick = random.below(static_cast<std::uint32_t>(wanting.size()));
        const int p = wanting[pick];
        wanting[pick] = wanting.back();
        wanting.pop_back();
        withRoom.clear();
        for (int h = 0; h < static_cast<int>(heats.size()); ++h) {
            if (static_cast<int>(heats[h].size()) < cars && !holds(heats[h], p))
                withRoom.push_back(h);
        }
        if (!withRoom.empty()) {
            heats[withRoom[random.below(static_cast<std::uint32_t>(withRoom.size()))]].push_back(p);
            continue;
        }
        // A trade leaves the heat's size and the length of `wanting` as they were; it only changes
        // who is short, until somebody fits a heat with room.
        for (;;) {
            auto& heat = heats[random.below(heatTotal)];
            if (heat.empty() || holds(heat, p))
                continue;
            int& seat = heat[random.below(static_cast<std::uint32_t>(heat.size()))];
            // The member is noted before `seat`, a reference into the heat, is overwritten.
            wanting.push_back(seat);
            seat = p;
            break;
        }
    }
    return true;
}

} // namespace

std::optional<std::vector<std::vector<int>>> nearbyPlaneHeatsFor(int peoples, int cars, int heats, Random& random)
{
    const int q = cars - 1;
    const int points = q * q + q + 1;
    // With 5 cars, q = 4 and the plane has 21 points, so 19, 20, 22 or 23 participants qualify.
    // Exactly 21 is left out here, as planeHeatsFor covers it.
    if (heats != peoples || q < 3 || peoples == points || std::abs(peoples - points) > q - 2)
        return std::nullopt;
    const auto field = FiniteField::ofOrder(q);
    if (!field)
        return std::nullopt;
    const std::vector<std::vector<int>> lines = projectiveHeats(*field, 1);
    const auto beyond = [peoples](const std::vector<int>& line) {
        return std::count_if(line.begin(), line.end(), [peoples](int p) { return p >= peoples; });
    };
    // Lines in a random order, then those losing the fewest points first.
    std::vector<int> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    for (std::size_t i = order.size() - 1; i > 0; --i)
        std::swap(order[i], order[random.below(static_cast<std::uint32_t>(i + 1))]);
    // Stable, so lines losing equally many points keep their random order. With fewer participants
    // than points, the lines left over at the end are those that lose the most.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return beyond(lines[a]) < beyond(lines[b]); });

    // With more participants than points, the heats past the last line start empty. For 23
    // participants and 5 cars those are two heats, whose 10 seats match the 5 heats each that
    // participants 21 and 22 lack; as nobody may sit twice in a heat, trades must spread them out.
    std::vector<std::vector<int>> result(static_cast<std::size_t>(heats));
    for (int h = 0; h < heats && h < points; ++h) {
        for (int p : lines[order[h]]) {
            if (p < peoples)
                result[h].push_back(p);
        }
    }
    if (!fillShortSeats(result, peoples, cars, cars, random))
        return std::nullopt;
    return result;
}

std::optional<std::vector<std::vector<int>>> planeHeatsFor(int peoples, int cars, int heats)
{
    if (heats < 1 || cars < 2)
        return std::nullopt;
    // orderFor gives 0 when nothing fits, and as cars is at least 2 the comparison fails before
    // the remainder is taken. 16 participants in 4 cars with 20 heats use all five slopes once.
    if (const int q = orderFor(peoples, 0, 0); q == cars && heats % q == 0) {
        if (const auto field = FiniteField::ofOrder(q))
            return affineHeats(*field, heats);
    }
    // Only whole copies of the plane are used, so heats must be a multiple of the participants: 13
    // participants in 4 cars need 13, 26 and so on.
    if (const int q = orderFor(peoples, 1, 1); q != 0 && q + 1 == cars && heats % peoples == 0) {
        if (const auto field = FiniteField::ofOrder(q))
            return projectiveHeats(*field, heats / peoples);
    }
    return std::nullopt;
}

} // namespace tarvelon
