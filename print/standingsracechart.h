#pragma once

#include "engine/day/standingsrace.h"

#include <QChart>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace tarvelon {

// How many leaders the race through the day follows.
inline constexpr int RaceLeaders = 10;

// Each chosen participant's place after each heat, first place at the top;
// a line each, told apart by its dash and marks as well as its colour, for
// grey paper. names[p - 1] names participant p in the legend.
QChart* standingsRaceChart(const StandingsRace& race, const std::vector<int>& participants,
                           const QStringList& names);

// "Места по ходу встречи".
QString standingsRaceTitle();

void paintStandingsRace(QPainter& painter, const StandingsRace& race, const std::vector<int>& participants,
                        const QStringList& names, const QRectF& body);

} // namespace tarvelon
