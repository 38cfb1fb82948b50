#pragma once

// Reading a chart's texts back as a reader of the page sees them: every
// visible text item with its place in the chart, so a test can say that
// nothing covers anything else.

#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QList>
#include <QRectF>
#include <QString>

#include <algorithm>

namespace tarvelon::testing {

struct PlacedText {
    QString text;
    QRectF rect; // in the chart's coordinates
};

inline void collectTexts(const QGraphicsItem& item, const QChart& chart, QList<PlacedText>& texts)
{
    for (const QGraphicsItem* child : item.childItems()) {
        if (!child->isVisible())
            continue;
        QString text;
        if (const auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(child))
            text = simple->text();
        else if (const auto* rich = dynamic_cast<const QGraphicsTextItem*>(child))
            text = rich->toPlainText();
        if (!text.trimmed().isEmpty()) {
            // The glyphs' own box: a text item's rectangle carries a margin around them.
            QRectF rect = chart.mapRectFromItem(child, child->boundingRect());
            if (dynamic_cast<const QGraphicsTextItem*>(child))
                rect.adjust(4, 4, -4, -4);
            texts << PlacedText{text, rect};
        }
        collectTexts(*child, chart, texts);
    }
}

// Every visible text of the chart: titles, axis labels, the legend, and
// items of its own.
inline QList<PlacedText> textsOf(const QChart& chart)
{
    QList<PlacedText> texts;
    collectTexts(chart, chart, texts);
    return texts;
}

// The first two texts that overlap, as "a / b", or an empty string.
inline QString firstOverlap(QList<PlacedText> texts)
{
    std::sort(texts.begin(), texts.end(),
              [](const PlacedText& a, const PlacedText& b) { return a.rect.left() < b.rect.left(); });
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size() && texts[j].rect.left() < texts[i].rect.right(); ++j)
            if (texts[i].rect.intersects(texts[j].rect))
                return texts[i].text + QStringLiteral(" / ") + texts[j].text;
    return {};
}

} // namespace tarvelon::testing
