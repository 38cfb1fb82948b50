/*
 * Draws one grey bar per car for its effect on places, with a whisker for the interval around it.
 * carsChart fills the bars, the whiskers and the car names in one loop, so the three stay in step
 * by position, then fits the vertical axis to the intervals. paintCarsChart builds such a chart
 * and hands it to paintChart with a target cut to a readable shape.
 */
#include "print/carschart.h"

#include "print/chartpage.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace tarvelon {

QString carsChartTitle()
{
    return QStringLiteral("Машины: влияние на место с поправкой на силу гонщиков");
}

QChart* carsChart(const CarPerformance& performance)
{
    auto* chart = new QChart;
    usePaperLook(*chart);
    chart->setTitle(carsChartTitle());
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(10);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->legend()->setAlignment(Qt::AlignBottom);

    auto* effects = new QBarSet(QStringLiteral("Влияние, мест"));
    effects->setColor(QColor(200, 200, 200));
    effects->setBorderColor(Qt::black);
    // A car with a verdict stands out by its darker bar.
    effects->setSelectedColor(QColor(90, 90, 90));
    auto* intervals = new QBoxPlotSeries;
    intervals->setName(QStringLiteral("Интервал"));
    intervals->setBoxWidth(0.25);
    intervals->setPen(QPen(Qt::black, 1.5));
    intervals->setBrush(Qt::black);
    QStringList cars;
    // Starting from 0 keeps the zero line within the axis, even when every interval lies on one
    // side of it.
    double low = 0;
    double high = 0;
    for (const CarEffect& car : performance.cars) {
        cars << QStringLiteral("Машина %1").arg(car.car);
        // A car without drives, or any car when the fit failed, still gets a zero bar and a zero
        // whisker, so later cars stay above their own names.
        const bool known = car.drives > 0 && performance.fitted;
        *effects << (known ? car.effect : 0.0);
        if (known && car.verdict != CarVerdict::Unclear)
            effects->selectBar(static_cast<int>(cars.size() - 1));
        // The quartiles and the median are all the effect itself, which gives the box no height:
        // only the whisker from low to high shows.
        auto* set = known ? new QBoxSet(car.low, car.effect, car.effect, car.effect, car.high)
                          : new QBoxSet(0, 0, 0, 0, 0);
        intervals->append(set);
        if (known) {
            low = std::min(low, car.low);
            high = std::max(high, car.high);
        }
    }
    auto* bars = new QBarSeries;
    bars->append(effects);
    bars->setBarWidth(0.6);
    chart->addSeries(bars);
    chart->addSeries(intervals);

    auto* axisX = new QBarCategoryAxis;
    axisX->append(cars);
    axisX->setLabelsColor(Qt::black);
    auto* axisY = new QValueAxis;
    // The ends are pushed out by a margin, then to the next half place. Low -1.3 and high 0.8 give
    // a margin of 0.25 and a range from -2 to 1.5. With nothing known the range is -0.5 to 0.5, so
    // it is never empty.
    const double margin = std::max(0.25, (high - low) * 0.1);
    axisY->setRange(std::floor((low - margin) * 2) / 2, std::ceil((high + margin) * 2) / 2);
    axisY->setTickType(QValueAxis::TicksDynamic);
    axisY->setTickAnchor(0);
    // Ticks count from 0 in half places, or in whole ones once the range is wider than 4.
    axisY->setTickInterval(axisY->max() - axisY->min() > 4 ? 1.0 : 0.5);
    axisY->setLabelFormat(QStringLiteral("%+.1f"));
    axisY->setTitleText(QStringLiteral("мест: + медленнее, − быстрее"));
    axisY->setLabelsColor(Qt::black);
    axisY->setGridLinePen(QPen(QColor(200, 200, 200), 0.5));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // attachAxis works only for series and axes already added to the chart, so this comes last.
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(bars), static_cast<QAbstractSeries*>(intervals)}) {
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
    return chart;
}

void paintCarsChart(QPainter& painter, const CarPerformance& performance, const QRectF& body)
{
    // The height is at most 0.6 of the width: a body 500 wide and 700 high gets a chart 300 high
    // at its top.
    const QRectF target(body.topLeft(), QSizeF(body.width(), std::min(body.height(), body.width() * 0.6)));
    paintChart(painter, carsChart(performance), target);
}

} // namespace tarvelon
