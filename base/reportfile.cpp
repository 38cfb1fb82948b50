/*
 * Takes a report from grid to disk in stages: the lines of buildReport become Qt strings, the
 * strings become one block of Windows-1251 bytes, and the block goes through a ReportTarget. The
 * target comes from a factory the caller may replace, and it is opened, written and committed in
 * that order. Leaving saveFileBytes before the commit destroys the target uncommitted, which is
 * how a failed save keeps the previous file.
 */
#include "base/reportfile.h"
#include "base/nativepath.h"

#include "base/atomicwrite.h"
#include "base/cp1251.h"
#include "engine/planning/report.h"


namespace tarvelon {
namespace {

class AtomicFileTarget final : public ReportTarget {
public:
    explicit AtomicFileTarget(const QString& path) : file_(path) {}

    // AtomicWrite hands back a value when it failed, hence the negation here and in commit. Its
    // reason is dropped: saveFileBytes words the message.
    bool open() override { return !file_.open().has_value(); }
    qint64 write(const QByteArray& bytes) override { return file_.device().write(bytes); }
    bool commit() override { return !file_.commit().has_value(); }

private:
    AtomicWrite file_;
};

} // namespace

std::unique_ptr<ReportTarget> atomicFileTarget(const QString& path)
{
    return std::make_unique<AtomicFileTarget>(path);
}

QStringList reportLinesOf(const GridParams& params, const HeatTable& grid)
{
    const std::vector<std::string> built = buildReport(params, grid);
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(built.size()));
    for (const std::string& line : built)
        lines.push_back(QString::fromStdString(line));
    return lines;
}

QByteArray reportFileBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += toWindows1251(line);
        bytes += "\r\n";
    }
    return bytes;
}

std::optional<UiError> saveFileBytes(const QString& path, const QByteArray& bytes, const ReportTargetFactory& makeTarget)
{
    // A write result of -1 and a short count both differ from bytes.size(), and the || below then
    // skips the commit.
    const std::unique_ptr<ReportTarget> target = makeTarget(path);
    if (!target->open())
        return UiError(QStringLiteral("Cannot create file %1").arg(nativeFullPath(path)),
                       UiError::Kind::NotDone);
    // A write that falls short often shows only when the buffered bytes are
    // flushed, which commit does; both end in the same message.
    if (target->write(bytes) != bytes.size() || !target->commit())
        return UiError(QStringLiteral("Stream write error"), UiError::Kind::NotDone);
    return std::nullopt;
}

std::optional<UiError> saveReportFile(const QString& path, const QStringList& lines,
                                      const ReportTargetFactory& makeTarget)
{
    return saveFileBytes(path, reportFileBytes(lines), makeTarget);
}

} // namespace tarvelon
