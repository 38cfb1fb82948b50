#pragma once

#include <optional>
#include <vector>

namespace tarvelon {

class Random;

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

// A projective plane PG(2, q) bent to a number of participants near its
// own, N within q - 2 of q^2 + q + 1, with M = q + 1 and K = N: the N lines
// with the fewest points beyond N are kept without those points, and the
// seats left empty are filled by those short of heats, moving a member on
// where nobody fits. Most pairs still meet exactly once, a far better start
// for the local search than a random grid. None when it does not fit.
std::optional<std::vector<std::vector<int>>> nearbyPlaneHeatsFor(int peoples, int cars, int heats, Random& random);

} // namespace tarvelon
