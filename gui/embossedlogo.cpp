#include "gui/embossedlogo.h"

#include <QFontMetrics>
#include <QPainter>

#include <array>

namespace tarvelon {
namespace {

struct Layer {
    QPoint offset;
    QColor color;
};

// Painted in this order: the white highlight up and right, the black shadow
// down and left, and the silver face between them.
const std::array<Layer, 3> Layers = {{
    {{2, 0}, Qt::white},
    {{0, 3}, Qt::black},
    {{1, 2}, QColor(0xC0, 0xC0, 0xC0)},
}};

constexpr int Spread = 3; // the largest offset of a layer, in either direction

} // namespace

EmbossedLogo::EmbossedLogo(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
{
    QFont logoFont(QStringLiteral("Arial"));
    logoFont.setPixelSize(64);
    logoFont.setBold(true);
    setFont(logoFont);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize EmbossedLogo::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_) + Spread, metrics.height() + Spread};
}

void EmbossedLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int baseline = QFontMetrics(font()).ascent();
    for (const Layer& layer : Layers) {
        painter.setPen(layer.color);
        painter.drawText(layer.offset + QPoint(0, baseline), text_);
    }
}

} // namespace tarvelon
