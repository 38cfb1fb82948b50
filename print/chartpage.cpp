#include "print/chartpage.h"

#include <QApplication>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPainter>

#include <memory>

namespace tarvelon {

namespace {

// The resolution the chart's layout counts in: the point sizes of its fonts
// turn into pixels at this many per inch.
constexpr qreal LayoutDpi = 96.0;

} // namespace

qreal chartScaleOf(const QPaintDevice& device)
{
    return device.logicalDpiX() / LayoutDpi;
}

void layOutChart(QChart& chart, const QSizeF& size)
{
    chart.setGeometry(QRectF(QPointF(0, 0), size));
    // The chart lays itself out on posted events; paper and tests want it now.
    if (chart.layout())
        chart.layout()->activate();
    QCoreApplication::sendPostedEvents();
    if (chart.layout())
        chart.layout()->activate();
}

void usePaperLook(QChart& chart)
{
    chart.setTheme(QChart::ChartThemeLight);
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.setDropShadowEnabled(false);
    chart.setBackgroundRoundness(0);
    chart.setBackgroundVisible(false);
    chart.setMargins(QMargins(0, 0, 0, 0));
}

void paintChart(QPainter& painter, QChart* chart, const QRectF& target)
{
    QGraphicsScene scene;
    scene.addItem(chart); // the scene deletes it
    const qreal scale = chartScaleOf(*painter.device());
    const QSizeF size = target.size() / scale;
    layOutChart(*chart, size);
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    scene.render(&painter, target, scene.sceneRect(), Qt::KeepAspectRatio);
}

} // namespace tarvelon
