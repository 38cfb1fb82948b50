#pragma once

#include <QList>
#include <QRectF>

#include <functional>

class QPaintDevice;
class QPainter;

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace tarvelon {

// A page of pictures after a document's lines: paints into `body`, the
// page's area between its header and footer, in the device's pixels.
using ChartPage = std::function<void(QPainter& painter, const QRectF& body)>;
using ChartPages = QList<ChartPage>;

// Paints `chart` into `target` at its size on paper: the chart is laid out
// as on a 96 dpi screen of the same physical size, so its fonts keep their
// point sizes, then scaled onto the device. Takes the chart over.
void paintChart(QPainter& painter, QChart* chart, const QRectF& target);

// The device's pixels per pixel of a chart's layout.
qreal chartScaleOf(const QPaintDevice& device);

// The chart's layout at `size` (screen pixels) done now, as painting would
// do it: its plot area, axes and the items placed from them are in place.
void layOutChart(QChart& chart, const QSizeF& size);

// Black on white, no animation and no drop shadow, as paper wants it.
void usePaperLook(QChart& chart);

} // namespace tarvelon
