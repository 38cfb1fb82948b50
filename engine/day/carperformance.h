#pragma once

#include "engine/day/standings.h"

#include <string>
#include <vector>

namespace tarvelon {

// What the results say about one car once its drivers' strength is taken out.
enum class CarVerdict {
    Unclear, // the data cannot tell it from the others
    Slower,
    Faster,
};

struct CarEffect {
    int car = 0;               // from 1
    int drives = 0;            // drives with a counted place (finished or out)
    double averagePlace = 0.0; // of those drives; 0 with none
    // Places it costs over its own drives against the ordinary cars (those
    // without a verdict, itself left out): positive for a slower car.
    // [low, high] holds it at the level of the verdicts.
    double effect = 0.0;
    double low = 0.0;
    double high = 0.0;
    CarVerdict verdict = CarVerdict::Unclear;
};

// A participant's places with the effect of the cars driven taken off:
// information beside the official standings, never a replacement.
struct AdjustedStanding {
    int place = 0; // from 1; equal adjusted places share it
    int participant = 0;
    int drives = 0;
    double averagePlace = 0.0;
    double adjustedPlace = 0.0;
};

struct CarPerformance {
    // Every car 1..M; cars nobody drove have no drives and no verdict.
    std::vector<CarEffect> cars;
    std::vector<AdjustedStanding> adjusted; // by adjusted place
    bool fitted = false; // at least two cars with results in shared heats
};

// Every interval and verdict together are wrong for at most this share of
// meetings whose cars are all equal.
inline constexpr double CarFalseVerdictRate = 0.05;

// Fits the heats' finishing orders as a ranking model in which each entry's
// strength is its driver's plus its car's (see docs/development.md), and
// turns the car terms into places. Places count as the standings count them:
// dead heats share, cars out share the place after the finishers, cars that
// did not start or were disqualified and empty seats are left out.
CarPerformance carPerformance(const StandingsInput& input);

// "машина 3 медленнее остальных: в среднем на 0,8 места" for each car with a
// verdict, joined by "; ", or "данных мало: различий не видно".
std::string carVerdictText(const CarPerformance& performance);

// One decimal after a comma: "0,8", "-1,2".
std::string placesText(double places);

// The cells of the cars' text, for a window that lays them out itself.
struct CarPerformanceTables {
    std::vector<std::string> heading; // what the effect and its interval mean
    // A row per car, the column names first: number, drives, average place,
    // effect and its interval ("—" and empty where nothing is known).
    std::vector<std::vector<std::string>> cars;
    std::string verdict; // "Вывод: …."
    std::string adjustedCaption; // empty when nobody has an adjusted place
    // By adjusted place, the column names first; empty with the caption.
    std::vector<std::vector<std::string>> adjusted;
};
CarPerformanceTables carPerformanceTables(const CarPerformance& performance, const std::vector<std::string>& names);

// The cars as text for the screen and a text file, one line each, no line
// ends: a column-aligned row per car (number, drives, average place, effect
// and its interval), the verdict, then the participants' places with the
// cars taken out, labelled as information. names[p - 1] is participant p's
// name, empty or missing when unnamed.
std::vector<std::string> carPerformanceText(const CarPerformance& performance, const std::vector<std::string>& names);

// CSV rows, the header first, for base's writer: a row per car,
// "car,drives,average_place,effect,low,high,verdict" (two decimals after
// `decimalSeparator`, empty for a car nobody drove; the verdict "медленнее",
// "быстрее" or empty).
std::vector<std::vector<std::string>> carPerformanceCsvRows(const CarPerformance& performance,
                                                            char decimalSeparator = '.');

} // namespace tarvelon
