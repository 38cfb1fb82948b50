#pragma once

#include "base/uierror.h"
#include "engine/planning/grid.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tarvelon {

// Where a saved report goes. Destroying a target that was not committed
// leaves whatever file was there before untouched.
class ReportTarget {
public:
    virtual ~ReportTarget() = default;
    virtual bool open() = 0;
    // Returns the number of bytes taken, or -1.
    virtual qint64 write(const QByteArray& bytes) = 0;
    // Puts the written bytes in place of the file, all at once.
    virtual bool commit() = 0;
};

using ReportTargetFactory = std::function<std::unique_ptr<ReportTarget>(const QString& path)>;

// The default target: a temporary file beside the real one, renamed over it
// on commit, so a failed save never leaves a cut-off report behind.
std::unique_ptr<ReportTarget> atomicFileTarget(const QString& path);

// The report of `grid`, line by line, for the box, a file or a stream. A
// meeting of a thousand participants has some 480 000 lines: the window
// builds them on its worker.
QStringList reportLinesOf(const GridParams& params, const HeatTable& grid);

// Each line as Windows-1251 followed by CR LF, the last one too; no byte-order mark.
QByteArray reportFileBytes(const QStringList& lines);

// Writes the bytes to `path`, replacing an existing file without asking.
// Returns the failure "Cannot create file <full path>" or "Stream write
// error", or nothing. Tests and fault drills hand in a target that fails on purpose.
[[nodiscard]] std::optional<UiError> saveFileBytes(const QString& path, const QByteArray& bytes,
                                                   const ReportTargetFactory& makeTarget = atomicFileTarget);

// Writes the lines to `path` as reportFileBytes, with saveFileBytes' failures.
[[nodiscard]] std::optional<UiError> saveReportFile(const QString& path, const QStringList& lines,
                                                    const ReportTargetFactory& makeTarget = atomicFileTarget);

} // namespace tarvelon
