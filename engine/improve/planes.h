#pragma once

#include <optional>
#include <vector>

namespace tarvelon {

// Heats from the finite planes, participants counted from 0; in both every
// pair meets in exactly one line, so the grids score at the lower bound with
// meetings as even as they can be.
//
// Affine plane AG(2, q): N = q^2 points, lines of M = q points in q + 1
// parallel classes of q lines each. K = t q heats take t whole classes in
// turn (after all q + 1, again from the first).
// Projective plane PG(2, q): N = q^2 + q + 1 points and as many lines of
// M = q + 1 points; K = j N heats take the plane j times.
// q a prime or a prime power. None when neither fits N, M and K.
std::optional<std::vector<std::vector<int>>> planeHeatsFor(int peoples, int cars, int heats);

} // namespace tarvelon
