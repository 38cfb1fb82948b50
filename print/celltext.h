#pragma once

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

namespace tarvelon {

// A text laid into a cell: its lines, and whether it had to be cut.
struct CellText {
    QStringList lines;
    bool cut = false;
    bool wordBroken = false; // a word was split between letters
};

// Breaks `text` at spaces into at most `maxLines` lines of `width`; a word
// wider than a line is broken between letters. What does not fit ends the
// last line with "…". The beginning of the text (a number) is never lost.
CellText fitCellText(const QString& text, const QFontMetricsF& metrics, qreal width, int maxLines);

} // namespace tarvelon
