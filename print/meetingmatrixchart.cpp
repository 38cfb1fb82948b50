/*
 * Draws a square grid of participants, shading the cell of each pair by how often the two met and
 * writing the number over it. The chart holds one scatter series per possible count, so a shade
 * and its legend entry belong to the same series. The constructor creates the series and the
 * number items, but their places are known only after a layout, so a change of the plot area calls
 * placeNumbers(). For paper, the chart is laid out once on trial to find the height that gives
 * square cells, and then painted.
 */
#include "print/meetingmatrixchart.h"

#include "print/chartpage.h"

#include <QCategoryAxis>
#include <QFont>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QPainter>
#include <QPen>
#include <QScatterSeries>

#include <algorithm>
#include <cmath>

namespace tarvelon {

namespace {

// From white to a dark blue, evenly in lightness: the darker, the more often
// the pair met. Lightness alone carries the count, for grey paper.
QColor shadeOf(int count, int most)
{
    // With no meetings at all `most` is 0, and the share is set to 0 instead of dividing by it.
    const qreal share = most <= 0 ? 0.0 : static_cast<qreal>(count) / most;
    // Lightness runs from 255 for no meetings down to 65 for the most. With `most` 4, a count of 2
    // gives 255 - 95 = 160.
    const int lightness = static_cast<int>(std::lround(255 - share * 190));
    return QColor::fromHsl(215, most <= 0 || count == 0 ? 0 : 140, lightness);
}

// Tells whether a number needs white ink on this shade. With `most` 4, a count of 3 has lightness
// 113 and gets white, while a count of 2 has 160 and stays black.
bool isDark(const QColor& colour)
{
    return colour.lightness() < 140;
}

// Axis labels and the numbers shrink with the cells, down to what paper still shows.
qreal labelPointSize(int peoples)
{
    // Up to 20 participants get 9 points, 30 get 6, and from 40 on the size stays at 4.5.
    return std::clamp(180.0 / std::max(peoples, 1), 4.5, 9.0);
}

// Participant p owns the stretch from p - 0.5 to p + 0.5, so a label centred in its category sits
// at the whole number p, where the series put their points. The rows use the reversed form, which
// puts participant 1 at the top.
QCategoryAxis* participantAxis(int peoples, bool reversed)
{
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    axis->setStartValue(0.5);
    for (int p = 1; p <= peoples; ++p)
        axis->append(QString::number(p), p + 0.5);
    axis->setRange(0.5, peoples + 0.5);
    axis->setReverse(reversed);
    axis->setGridLineVisible(false);
    axis->setTruncateLabels(false);
    QFont font = axis->labelsFont();
    font.setPointSizeF(labelPointSize(peoples));
    axis->setLabelsFont(font);
    axis->setLabelsColor(Qt::black);
    axis->setLinePen(QPen(Qt::black, 0.5));
    return axis;
}

} // namespace

// Picks the Russian plural by the last digit, except that 11 to 14 take the general form: 21 gives
// "21 встреча", 22 "22 встречи", but 12 "12 встреч".
QString meetingsText(int count)
{
    const int lastTwo = count % 100;
    const int last = count % 10;
    const char* word = "встреч";
    if (last == 1 && lastTwo != 11)
        word = "встреча";
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = "встречи";
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(word));
}

QString meetingMatrixTitle(const PairMeetings& meetings)
{
    return QStringLiteral("Кто с кем встречался: повторов — %1, пропусков — %2")
        .arg(meetings.repeats)
        .arg(meetings.misses);
}

MeetingMatrixChart::MeetingMatrixChart(const PairMeetings& meetings) : peoples_(meetings.peoples)
{
    // The theme overwrites fonts and colours, so it has to be set before the ones below.
    usePaperLook(*this);
    setTitle(meetingMatrixTitle(meetings));
    QFont titleFont = this->titleFont();
    titleFont.setPointSizeF(10);
    titleFont.setBold(true);
    setTitleFont(titleFont);
    legend()->setAlignment(Qt::AlignBottom);
    QFont legendFont = legend()->font();
    legendFont.setPointSizeF(8);
    legend()->setFont(legendFont);

    auto* columns = participantAxis(peoples_, false);
    auto* rows = participantAxis(peoples_, true);
    addAxis(columns, Qt::AlignTop);
    addAxis(rows, Qt::AlignLeft);

    // The index is the count itself, hence one slot more than `most`. The code relies on at()
    // returning values from 0 to `most` for the pairs below.
    std::vector<QScatterSeries*> byCount(static_cast<std::size_t>(meetings.most) + 1, nullptr);
    for (int count = 0; count <= meetings.most; ++count) {
        auto* series = new QScatterSeries;
        series->setName(meetingsText(count));
        series->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        series->setColor(shadeOf(count, meetings.most));
        series->setBorderColor(QColor(150, 150, 150));
        byCount[static_cast<std::size_t>(count)] = series;
    }
    QFont numberFont;
    numberFont.setPointSizeF(labelPointSize(peoples_));
    for (int p1 = 1; p1 <= peoples_; ++p1)
        for (int p2 = 1; p2 <= peoples_; ++p2) {
            // The diagonal stays empty, as nobody meets themselves. Other pairs appear twice,
            // mirrored across it, so 3 participants give 6 numbers.
            if (p1 == p2)
                continue;
            const int count = meetings.at(p1, p2);
            // The column p2 is x and the row p1 is y; numberCells_ below keeps the same order.
            byCount[static_cast<std::size_t>(count)]->append(p2, p1);
            // The chart is the parent and so deletes the item. numbers_ and numberCells_ grow
            // together, because placeNumbers() matches them by index.
            auto* number = new QGraphicsSimpleTextItem(QString::number(count), this);
            number->setFont(numberFont);
            // Pairs that never met are most of a large field: their zeros stay quiet.
            const QColor shade = shadeOf(count, meetings.most);
            number->setBrush(isDark(shade) ? QColor(Qt::white) : count == 0 ? QColor(130, 130, 130) : QColor(Qt::black));
            number->setZValue(10);
            numbers_ << number;
            numberCells_ << QPointF(p2, p1);
        }
    for (QScatterSeries* series : byCount) {
        // A series can be attached to an axis only once both are in the chart.
        addSeries(series);
        series->attachAxis(columns);
        series->attachAxis(rows);
        // A count no pair has stays out of the picture and the legend.
        if (series->count() == 0)
            for (QLegendMarker* marker : legend()->markers(series))
                marker->setVisible(false);
    }
    connect(this, &QChart::plotAreaChanged, this, [this] { placeNumbers(); });
}

// Fits markers and numbers to the current plot area. It may run at any layout, so it computes
// positions afresh from numberCells_ and does not build on earlier ones.
void MeetingMatrixChart::placeNumbers()
{
    if (peoples_ <= 0 || series().isEmpty())
        return;
    const QRectF area = plotArea();
    const qreal cellWidth = area.width() / peoples_;
    const qreal cellHeight = area.height() / peoples_;
    // Markers are square, so the smaller side decides: 20 participants on a 400 by 300 area have
    // cells of 20 by 15 and markers of 15.
    const qreal cell = std::max<qreal>(1, std::min(cellWidth, cellHeight));
    for (QAbstractSeries* series : this->series())
        static_cast<QScatterSeries*>(series)->setMarkerSize(cell);
    // The mapping goes through a series' axes, and all the series share the same two, so the first
    // one serves.
    QAbstractSeries* any = this->series().front();
    for (qsizetype i = 0; i < numbers_.size(); ++i) {
        const QPointF centre = mapToPosition(numberCells_[i], any);
        QGraphicsSimpleTextItem* number = numbers_[i];
        const QRectF bounds = number->boundingRect();
        // setPos() places the top left corner, so half the text's size is taken off to centre it.
        number->setPos(centre - QPointF(bounds.width() / 2, bounds.height() / 2));
    }
}

void paintMeetingMatrix(QPainter& painter, const PairMeetings& meetings, const QRectF& body)
{
    // As wide as the page, and as tall as square cells want with the title
    // above and the legend below: laid out once to learn what they take.
    auto* chart = new MeetingMatrixChart(meetings);
    const qreal scale = chartScaleOf(*painter.device());
    const qreal width = body.width() / scale;
    {
        QGraphicsScene trial;
        trial.addItem(chart);
        layOutChart(*chart, QSizeF(width, width));
        const QRectF plot = chart->plotArea();
        // What the trial height leaves outside the plot is kept, and the plot is made as tall as
        // it is wide. With width 700 and a plot of 660 by 600, the other parts take 100, so the
        // height becomes 760, unless the body is shorter.
        const qreal height = std::min(body.height() / scale, width + plot.width() - plot.height());
        // A scene deletes the items it still holds, so the chart is taken out before paintChart()
        // hands it to another scene. That one deletes it, and the chart must not be used
        // afterwards.
        trial.removeItem(chart);
        paintChart(painter, chart, QRectF(body.topLeft(), QSizeF(width, height) * scale));
    }
}

} // namespace tarvelon
