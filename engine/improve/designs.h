#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvelon {

// Heats where every pair of the N participants meets exactly once, built
// directly rather than searched for; participants counted from 0. K must be a
// whole number of such designs of M (N (N - 1) / (M (M - 1)) heats each),
// which are repeated. The constructions, tried in turn:
// - the finite planes (see planes.h);
// - the lines of the spaces PG(d, q) and AG(d, q), d >= 3 (85/5/357, 64/4/336);
// - the Hermitian unital, q^3 + 1 points on blocks of q + 1 (28/4/63, 65/5/208);
// - M groups of g with at most one participant beyond them: pairs across
//   groups meet in a transversal design TD(M, g) from the fields of g's prime
//   power factors, pairs within a group (with the one beyond) in a design on
//   g (+ 1) made the same way (52/4/221: 4 x 13; 49/4/196: 4 x 12 + 1);
// - translates of base blocks over an abelian group of order N, or N - 1
//   with one participant that every translate keeps, searched for at run
//   time (see difference_family.h): 25/4/50 over Z_5 x Z_5, 81/5/324 over
//   Z_3^4, 45/5/99 over Z_3 x Z_15 with the cosets of its subgroup of order 5.
// With these every N up to 100 where a design of 4 or 5 can exist has one.
// None when no construction fits N, M and K.
std::optional<std::vector<std::vector<int>>> designHeatsFor(int peoples, int cars, int heats);

// How the design for N and M is built, in a few words; empty when none is.
std::string designNameFor(int peoples, int cars);

} // namespace tarvelon
