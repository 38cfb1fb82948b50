/*
 * Builds a line chart of the participants' places heat by heat and paints it at the top of a page
 * body. The series go into the chart first, because the lowest place found in them sets the range
 * of the vertical axis; the axes are then added and attached to every series.
 */
#include "print/standingsracechart.h"

#include "print/chartpage.h"

#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>

namespace tarvelon {

namespace {

// Ten lines apart in grey: five dashes, thin and thick.
QPen penOf(std::size_t index, const QColor& colour)
{
    // Index 7 gives 7 % 5 = 2, a dotted line, and 7 / 5 = 1, the thick width; index 10 looks like
    // index 0 again.
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    QPen pen(colour);
    pen.setStyle(styles[index % 5]);
    pen.setWidthF((index / 5) % 2 == 0 ? 2.0 : 3.5);
    return pen;
}

} // namespace

QString standingsRaceTitle()
{
    return QStringLiteral("Места по ходу встречи");
}

// The chart is made without a parent, so it belongs to whoever receives it. Each list in
// race.places must reach as far as race.heats.
QChart* standingsRaceChart(const StandingsRace& race, const std::vector<int>& participants, const QStringList& names)
{
    auto* chart = new QChart;
    usePaperLook(*chart);
    chart->setTitle(standingsRaceTitle());
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(10);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->legend()->setAlignment(Qt::AlignRight);

    auto* axisX = new QValueAxis;
    auto* axisY = new QValueAxis;
    int lowest = 1;
    std::size_t index = 0;
    for (const int participant : participants) {
        // Numbers outside the race are passed over without using up a pen.
        if (participant < 1 || participant > static_cast<int>(race.places.size()))
            continue;
        auto* series = new QLineSeries;
        series->setName(participant <= names.size() ? names[participant - 1] : QString::number(participant));
        const auto& places = race.places[static_cast<std::size_t>(participant - 1)];
        // A place of 0 adds no point, so the line runs straight from the heat before to the one
        // after.
        for (std::size_t i = 0; i < race.heats.size(); ++i)
            if (places[i] > 0) {
                series->append(race.heats[i], places[i]);
                lowest = std::max(lowest, places[i]);
            }
        series->setPointsVisible(true);
        chart->addSeries(series);
        // The chart's theme colours a series as it is added, so the pen can take the colour only
        // after that.
        series->setPen(penOf(index++, series->color()));
    }
    const int first = race.heats.empty() ? 1 : race.heats.front();
    const int last = race.heats.empty() ? 1 : race.heats.back();
    // A single heat, or none, would give a range of no width; it is widened to two.
    axisX->setRange(first, std::max(last, first + 1));
    axisX->setTickType(QValueAxis::TicksDynamic);
    axisX->setTickAnchor(first);
    // Rounded up to keep the labels apart: heats 1 to 30 give 40 / 12 = 3, so ticks at 1, 4, 7 and
    // on to 28.
    axisX->setTickInterval(std::max(1, (last - first + 11) / 12));
    axisX->setLabelFormat(QStringLiteral("%d"));
    axisX->setTitleText(QStringLiteral("после заезда"));
    // Half a place of margin keeps the first and last places off the frame.
    axisY->setRange(0.5, lowest + 0.5);
    axisY->setReverse(true);
    axisY->setTickType(QValueAxis::TicksDynamic);
    axisY->setTickAnchor(1);
    axisY->setTickInterval(std::max(1, (lowest + 14) / 15));
    axisY->setLabelFormat(QStringLiteral("%d"));
    axisY->setTitleText(QStringLiteral("место"));
    for (QValueAxis* axis : {axisX, axisY}) {
        axis->setLabelsColor(Qt::black);
        axis->setGridLinePen(QPen(QColor(215, 215, 215), 0.5));
    }
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // A series can be attached only to an axis its chart already has.
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
    return chart;
}

void paintStandingsRace(QPainter& painter, const StandingsRace& race, const std::vector<int>& participants,
                        const QStringList& names, const QRectF& body)
{
    // At most three quarters as high as wide: a body 180 by 250 gives a chart 180 by 135.
    const QRectF target(body.topLeft(), QSizeF(body.width(), std::min(body.height(), body.width() * 0.75)));
    paintChart(painter, standingsRaceChart(race, participants, names), target);
}

} // namespace tarvelon
