#pragma once

#include "base/participantnames.h"
#include "base/reportfile.h"
#include "base/uierror.h"
#include "engine/planning/grid.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace tarvelon {

// The grid as a spreadsheet reads it: UTF-8 with a byte-order mark, header
// "heat,car,number,name", one row per seat in heat order (an empty seat has
// number 0 and no name), fields quoted as RFC 4180 says, lines ended by CR LF.
// A name that a spreadsheet would take for a formula (it begins with =, +,
// -, @, a tab or CR) or that begins with a single quote is written quoted
// with a single quote before it ("'=СУММ(A1)"), so it shows as text; drop
// that first quote to get the name back.
// A spreadsheet set to Russian splits a double-clicked file at semicolons,
// not commas: `separator` is either, and the header uses it too.
QByteArray gridCsvBytes(const GridParams& params, const HeatTable& grid, const ParticipantNames& names,
                        char separator = ',');

// The decimal separator that goes with a field separator: a comma in the
// semicolon form, which a spreadsheet set to Russian reads as a number (a
// point there makes "3.25" a date or text), a point in the comma form.
constexpr char decimalSeparatorFor(char fieldSeparator)
{
    return fieldSeparator == ';' ? ',' : '.';
}

// Any rows (the first one the header), written as the grid is: UTF-8 with a
// byte-order mark, RFC 4180 quoting, formula-like texts guarded, CR LF.
QByteArray csvBytes(const QList<QStringList>& rows, char separator = ',');
// The same for rows of UTF-8 texts, as the engine gives them (the season).
QByteArray csvBytes(const std::vector<std::vector<std::string>>& rows, char separator = ',');

// Writes the bytes to `path` atomically, with the save command's failures (saveFileBytes).
[[nodiscard]] std::optional<UiError> saveCsvFile(const QString& path, const QByteArray& bytes,
                                                 const ReportTargetFactory& makeTarget = atomicFileTarget);

} // namespace tarvelon
