#pragma once

#include "base/uierror.h"
#include "engine/grid.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <variant>

namespace tarvelon {

// A grid read back from a saved report, with the counts the report shows:
// N from its points table, M from its heat lines, K from their number.
struct ReadReport {
    GridParams params;
    std::shared_ptr<const HeatTable> grid;
};

using ReportReading = std::variant<ReadReport, UiError>;

// Reads a report the save command wrote: Windows-1251 or UTF-8 (with or
// without a byte-order mark), lines ended by CR LF or LF. Only its shape is
// trusted: the repeat and miss lines and their totals are checked for their
// form, never for their numbers, since the grid alone decides them. The
// failure names the line in the user's terms.
ReportReading readReport(const QByteArray& bytes);

// The same for a file; a file that cannot be read fails with its path.
ReportReading readReportFile(const QString& path);

} // namespace tarvelon
