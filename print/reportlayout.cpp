#include "print/reportlayout.h"

#include <algorithm>
#include <vector>

namespace tarvelon {

namespace {

constexpr int TabWidth = 8;

bool isBlank(const QString& line)
{
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.isSpace(); });
}

// The end of the last word that ends within the first `room` characters,
// or 0 when the first word is longer than that.
qsizetype lastWordEnd(const QString& text, qsizetype room)
{
    for (qsizetype p = std::min(room, text.size()); p >= 1; --p) {
        if (text[p - 1] != QLatin1Char(' ') && (p == text.size() || text[p] == QLatin1Char(' ')))
            return p;
    }
    return 0;
}

QString withoutLeadingSpaces(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == QLatin1Char(' '))
        ++start;
    return text.mid(start);
}

// Fewest lines of one block (a run of non-blank lines) that a page break
// leaves on either side of it.
constexpr qsizetype KeptTogether = 3;

// The first line of the next page when line `next` does not fit on the page
// that began with line `pageStart`: `next` itself, or an earlier line of its
// block [first, end) so that neither page holds fewer than KeptTogether of the
// block's lines. Never the page's own first line: then the break stays at `next`.
qsizetype pageBreakBefore(qsizetype next, qsizetype pageStart, qsizetype first, qsizetype end)
{
    if (first == next) // a blank line, or the first of its block
        return next;
    qsizetype at = next;
    if (end - at < KeptTogether)
        at = std::max(first, end - KeptTogether);
    if (at - first < KeptTogether)
        at = first;
    return at > pageStart ? at : next;
}

// Where the block of each line begins and ends; a blank line is a block of
// its own. Found once: a report is nearly one block, and looking for its ends
// at every page break made long reports take minutes.
struct Blocks {
    std::vector<qsizetype> first;
    std::vector<qsizetype> end;
};

Blocks blocksOf(const QStringList& lines, qsizetype count)
{
    Blocks blocks{std::vector<qsizetype>(static_cast<std::size_t>(count)),
                  std::vector<qsizetype>(static_cast<std::size_t>(count))};
    std::vector<char> blank(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        blank[i] = isBlank(lines[i]) ? 1 : 0;
    for (qsizetype i = 0; i < count; ++i)
        blocks.first[i] = !blank[i] && i > 0 && !blank[i - 1] ? blocks.first[i - 1] : i;
    for (qsizetype i = count - 1; i >= 0; --i)
        blocks.end[i] = !blank[i] && i + 1 < count && !blank[i + 1] ? blocks.end[i + 1] : i + 1;
    return blocks;
}

} // namespace

QString printableText(const QString& line)
{
    QString text;
    text.reserve(line.size());
    for (const QChar c : line) {
        if (c == QLatin1Char('\t'))
            text.append(QString(TabWidth - text.size() % TabWidth, QLatin1Char(' ')));
        else
            text.append(c);
    }
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    text.truncate(end);
    return text;
}

qsizetype widestLine(const QStringList& lines)
{
    qsizetype widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, printableText(line).size());
    return widest;
}

QStringList wrapLine(const QString& printable, int columns)
{
    columns = std::max(columns, 1);
    const int indent = columns > 2 * ContinuationIndent ? ContinuationIndent : 0;
    QStringList rows;
    QString rest = printable;
    QString prefix;
    while (prefix.size() + rest.size() > columns) {
        const qsizetype room = columns - prefix.size();
        const qsizetype end = lastWordEnd(rest, room);
        if (end == 0) {
            rows.append(prefix + rest.left(room));
            rest = rest.mid(room);
        } else {
            rows.append(prefix + rest.left(end));
            rest = withoutLeadingSpaces(rest.mid(end));
            if (rest.isEmpty())
                return rows;
        }
        prefix = QString(indent, QLatin1Char(' '));
    }
    rows.append(prefix + rest);
    return rows;
}

QList<QStringList> paginate(const QStringList& lines, int columns, int rowsPerPage)
{
    rowsPerPage = std::max(rowsPerPage, 1);
    qsizetype count = lines.size();
    while (count > 0 && isBlank(lines[count - 1]))
        --count;

    const Blocks blocks = blocksOf(lines, count);

    QList<QStringList> pages;
    QStringList page;
    qsizetype pageStart = 0;     // the first line on the page
    QList<qsizetype> rowOfLine;  // where each line of the page starts on it, from pageStart on
    for (qsizetype i = 0; i < count; ++i) {
        QStringList rows = wrapLine(printableText(lines[i]), columns);
        if (!page.isEmpty() && page.size() + rows.size() > rowsPerPage) {
            const qsizetype keep = pageBreakBefore(i, pageStart, blocks.first[i], blocks.end[i]);
            // Lines carried over must leave room for this one on the next page.
            const qsizetype carried = page.size() - rowOfLine.value(keep - pageStart, page.size());
            const qsizetype at = carried + rows.size() <= rowsPerPage ? keep : i;
            const qsizetype cut = at < i ? rowOfLine[at - pageStart] : page.size();
            pages.append(page.first(cut));
            page = page.mid(cut);
            rowOfLine = rowOfLine.mid(at - pageStart);
            for (qsizetype& row : rowOfLine)
                row -= cut;
            pageStart = at;
        }
        while (rows.size() > rowsPerPage) {
            pages.append(rows.first(rowsPerPage));
            rows.remove(0, rowsPerPage);
            pageStart = i;
            rowOfLine.clear();
        }
        rowOfLine.append(page.size());
        page.append(rows);
    }
    if (!page.isEmpty())
        pages.append(page);
    return pages;
}

} // namespace tarvelon
