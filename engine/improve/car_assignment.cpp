#include "engine/improve/car_assignment.h"

#include <utility>

namespace tarvelon {

namespace {

// A proper edge colouring grown one edge at a time; an edge whose ends have
// no free colour in common is made room for by swapping the two colours
// along an alternating path, which in a bipartite graph never closes on itself.
class BipartiteColouring {
public:
    BipartiteColouring(int vertices, int colours)
        : vertices_(static_cast<std::size_t>(vertices))
        , colours_(colours)
        , neighbour_(static_cast<std::size_t>(vertices) * static_cast<std::size_t>(colours), -1)
    {
    }

    // False when the edge finds no room, which a bipartite graph of degree at
    // most the number of colours never causes; the colouring is then unusable.
    bool addEdge(int left, int right)
    {
        const int alpha = freeColour(left);
        const int beta = freeColour(right);
        if (alpha == -1 || beta == -1)
            return false;
        if (neighbour(right, alpha) != -1 && !swapAlongPath(right, alpha, beta))
            return false;
        link(left, right, alpha);
        return true;
    }

    // The vertex joined to `vertex` by an edge of `colour`, or -1.
    int neighbour(int vertex, int colour) const { return neighbour_[index(vertex, colour)]; }

private:
    std::size_t index(int vertex, int colour) const
    {
        return static_cast<std::size_t>(vertex) * static_cast<std::size_t>(colours_) +
               static_cast<std::size_t>(colour);
    }

    int freeColour(int vertex) const
    {
        for (int c = 0; c < colours_; ++c) {
            if (neighbour(vertex, c) == -1)
                return c;
        }
        return -1;
    }

    void link(int u, int v, int colour)
    {
        neighbour_[index(u, colour)] = v;
        neighbour_[index(v, colour)] = u;
    }

    // Starting at `start` (which misses `beta`), follows edges of alpha,
    // beta, alpha, ... and exchanges the two colours on them, freeing alpha at `start`.
    bool swapAlongPath(int start, int alpha, int beta)
    {
        path_.clear();
        int vertex = start;
        int colour = alpha;
        while (neighbour(vertex, colour) != -1) {
            if (path_.size() >= vertices_)
                return false; // a cycle: the colouring is not proper
            const int next = neighbour(vertex, colour);
            path_.emplace_back(vertex, next);
            vertex = next;
            colour = colour == alpha ? beta : alpha;
        }
        colour = alpha;
        for (const auto& [u, v] : path_) {
            neighbour_[index(u, colour)] = -1;
            neighbour_[index(v, colour)] = -1;
            colour = colour == alpha ? beta : alpha;
        }
        colour = beta;
        for (const auto& [u, v] : path_) {
            link(u, v, colour);
            colour = colour == alpha ? beta : alpha;
        }
        return true;
    }

    std::size_t vertices_;
    int colours_;
    std::vector<int> neighbour_;
    std::vector<std::pair<int, int>> path_;
};

} // namespace

bool assignCars(const std::vector<std::vector<int>>& heats, int peoples, int cars, HeatTable& grid)
{
    if (cars <= 0)
        return true;
    const int heatCount = static_cast<int>(heats.size());

    // Participant p becomes ceil(heats of p / M) block vertices after the heat
    // vertices; its heats go to its blocks, M at a time.
    std::vector<int> heatsOfParticipant(static_cast<std::size_t>(peoples), 0);
    for (const auto& heat : heats) {
        for (int p : heat)
            ++heatsOfParticipant[p];
    }
    std::vector<int> firstBlock(static_cast<std::size_t>(peoples), 0);
    int vertices = heatCount;
    for (int p = 0; p < peoples; ++p) {
        firstBlock[p] = vertices;
        vertices += (heatsOfParticipant[p] + cars - 1) / cars;
    }

    BipartiteColouring colouring(vertices, cars);
    std::vector<int> seen(static_cast<std::size_t>(peoples), 0);
    for (int h = 0; h < heatCount; ++h) {
        for (int p : heats[h]) {
            if (!colouring.addEdge(h, firstBlock[p] + seen[p]++ / cars))
                return false;
        }
    }

    std::vector<int> participantOf(static_cast<std::size_t>(vertices), -1);
    for (int p = 0; p < peoples; ++p) {
        const int last = p + 1 < peoples ? firstBlock[p + 1] : vertices;
        for (int v = firstBlock[p]; v < last; ++v)
            participantOf[v] = p;
    }
    for (int h = 0; h < heatCount; ++h) {
        for (int c = 0; c < cars; ++c) {
            const int block = colouring.neighbour(h, c);
            grid.at(h + 1, c + 1) = block == -1 ? 0 : participantOf[block] + 1;
        }
    }
    return true;
}

} // namespace tarvelon
