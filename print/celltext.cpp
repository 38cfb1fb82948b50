#include "print/celltext.h"

namespace tarvelon {

namespace {

// The longest start of `word` that fits `width`, ending at a hyphen where
// one fits ("Сидоренко-" / "Безухова"). At least one letter unless
// `mayBeEmpty`, so that a line of its own always moves the text on.
qsizetype fittingPrefix(const QString& word, const QFontMetricsF& metrics, qreal width, bool mayBeEmpty)
{
    const qsizetype least = mayBeEmpty ? 0 : 1;
    qsizetype length = word.size();
    while (length > least && metrics.horizontalAdvance(word.left(length)) > width)
        --length;
    const qsizetype hyphen = word.left(length).lastIndexOf(u'-');
    return hyphen > 0 ? hyphen + 1 : length;
}

// Greedy lines. A word no line can hold whole starts a line of its own and
// is broken there, or with `breakInPlace` is broken where it stands, which
// takes less room and reads worse.
CellText wrapText(const QString& text, const QFontMetricsF& metrics, qreal width, int maxLines, bool breakInPlace)
{
    CellText cell;
    QStringList words = text.simplified().split(u' ', Qt::SkipEmptyParts);
    QString line;
    while (!words.isEmpty()) {
        QString& word = words.first();
        const QString lead = line.isEmpty() ? QString() : line + u' ';
        if (metrics.horizontalAdvance(lead + word) <= width) {
            line = lead + word;
            words.removeFirst();
            continue;
        }
        if (metrics.horizontalAdvance(word) > width && (breakInPlace || line.isEmpty())) {
            const qsizetype length =
                fittingPrefix(word, metrics, width - metrics.horizontalAdvance(lead), !line.isEmpty());
            if (length > 0) {
                line = lead + word.left(length);
                cell.wordBroken = cell.wordBroken || word[length - 1] != u'-';
                word.remove(0, length);
            }
        }
        if (cell.lines.size() + 1 == maxLines)
            break;
        cell.lines << line;
        line.clear();
    }
    if (!words.isEmpty()) {
        cell.cut = true;
        const QString rest = line.isEmpty() ? words.join(u' ') : line + u' ' + words.join(u' ');
        line = metrics.elidedText(rest, Qt::ElideRight, width);
    }
    if (!line.isEmpty() || cell.lines.isEmpty())
        cell.lines << line;
    return cell;
}

} // namespace

CellText fitCellText(const QString& text, const QFontMetricsF& metrics, qreal width, int maxLines)
{
    const CellText neat = wrapText(text, metrics, width, maxLines, false);
    return neat.cut ? wrapText(text, metrics, width, maxLines, true) : neat;
}

} // namespace tarvelon
