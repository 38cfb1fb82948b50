#pragma once

#include "engine/day/carperformance.h"

#include <QChart>
#include <QRectF>

class QPainter;

namespace tarvelon {

// Each car's effect in places as a bar, with its interval as a whisker over
// it; the cars with a verdict in a darker grey. Up is slower.
QChart* carsChart(const CarPerformance& performance);

// "Машины: влияние на место с поправкой на силу гонщиков".
QString carsChartTitle();

void paintCarsChart(QPainter& painter, const CarPerformance& performance, const QRectF& body);

} // namespace tarvelon
