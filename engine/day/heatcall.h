#pragma once

#include "engine/day/boardview.h"

#include <string>

namespace tarvelon {

// What the voice at the track says as the board moves on to a heat, in
// UTF-8: "Заезд восьмой. Машина один — Иванова Анна. Машина два — …
// Готовится заезд девятый." Names as written, numbers in words; empty seats
// are not called, the last heat is called as the last, a final by its
// letter as said ("Финал бэ", "Финал а, заезд второй"), and nothing is said
// once every heat is over.
std::string heatCallText(const BoardView& view);

// The heat's number as the ordinal word ("восьмой", "двадцать первый",
// "сотый"), 1..1000; digits beyond that.
std::string ordinalWords(int number);
// A number as counted ("один", "двадцать два", "сто пять"), 1..1000; digits beyond that.
std::string countingWords(int number);

} // namespace tarvelon
