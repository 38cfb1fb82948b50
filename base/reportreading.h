#pragma once

#include "base/reading.h"
#include "base/uierror.h"
#include "engine/planning/grid.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>

namespace tarvelon {

// A grid read back from a saved report, with the counts the report shows:
// N from its points table, M from its heat lines, K from their number.
struct ReadReport {
    GridParams params;
    std::shared_ptr<const HeatTable> grid;
    // The seating rules the grid breaks (seatingRuleBreaks): it opens all
    // the same, since a hand edit may be what the organiser wants.
    QStringList warnings;
};

// Where a grid breaks the rules the program seats by, one line each, in
// heat, then participant order: a heat of one participant (with more than
// one car) or of none; on a grid whose every seat is taken and whose counts
// give everyone the same number of drives, a participant who drives more or
// fewer times than that; a participant who drives one car more often than
// their fair share, ceil(drives / cars). A re-planned meeting, where those
// who left or joined drive fewer times, breaks none of these by itself.
QStringList seatingRuleBreaks(const GridParams& params, const HeatTable& grid);

// What the user reads after opening a report that breaks the rules: the
// first breaks, one a line, and how many more there are.
QString openedReportWarning(const QStringList& warnings);

using ReportReading = Reading<ReadReport>;

// Reads a report the save command wrote: Windows-1251 or UTF-8 (with or
// without a byte-order mark), lines ended by CR LF or LF. Only its shape is
// trusted: the repeat and miss lines and their totals are checked for their
// form, never for their numbers, since the grid alone decides them. The
// failure names the line in the user's terms.
ReportReading readReport(const QByteArray& bytes);

// The same for a file; a file that cannot be read fails with its path.
ReportReading readReportFile(const QString& path);

} // namespace tarvelon
