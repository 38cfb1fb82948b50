#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvelon {

// Printed pages of a report in a fixed-pitch font, counted in characters:
// a page row holds `columns` characters and a page `rowsPerPage` rows.

// Wrapped rows start this far in, under the first car of a heat line, so the
// columns of a wrapped heat line stay aligned with the lines around it.
inline constexpr int ContinuationIndent = 5;

// The line as it looks on paper: tabs expanded to the next multiple of 8 (the
// report box may hold typed ones) and trailing spaces, which heat lines end
// in, dropped so that they neither widen the line nor force a wrap.
QString printableText(const QString& line);

// Length in characters of the longest printable line.
qsizetype widestLine(const QStringList& lines);

// The rows of one printable line. A line wider than `columns` breaks after
// the last word that ends within the row, or, when even the first word is
// longer, at the row's end; the rows after the first are indented by
// ContinuationIndent unless the page is too narrow to spare it.
QStringList wrapLine(const QString& printable, int columns);

// The rows of every line, page by page. All rows of one line stay on one
// page; only a line that needs more rows than a page holds is split. A page
// break inside a block of non-blank lines leaves at least three of its lines
// on each page (the whole block moves on when it has fewer than six), so no
// page holds just the last line or two of a table; where the page is too
// short for that, the break stays where the page is full.
// Blank lines at the end are dropped, so a blank report has no pages.
QList<QStringList> paginate(const QStringList& lines, int columns, int rowsPerPage);

} // namespace tarvelon
