/*
 * Loads a file once within a size limit and lets its bytes, not its name, decide which of two
 * parsers gets them. The choice is final: bytes that look like a meeting but fail to parse are not
 * tried as a report.
 */
#include "base/openedfile.h"

#include "base/inputfile.h"
#include "base/meetingfile.h"

#include <QDir>

namespace tarvelon {

Reading<MeetingOrReport> readMeetingOrReport(const QString& path)
{
    // The largest report the program writes is a few dozen megabytes; anything far beyond is neither.
    constexpr qint64 Largest = qint64{256} * 1024 * 1024;
    Reading<QByteArray> bytes =
        readInputFile(path, Largest, QStringLiteral("Это не встреча и не отчет Tarvelon: файл слишком велик."));
    if (auto* failure = std::get_if<UiError>(&bytes))
        return std::move(*failure);
    if (looksLikeMeetingFile(std::get<QByteArray>(bytes))) {
        Reading<Meeting> meeting = readMeeting(std::get<QByteArray>(bytes));
        // The meeting parser sees only bytes, so the path is put before its message here; the
        // failures of readInputFile and readReport go on unchanged.
        if (const auto* failure = std::get_if<UiError>(&meeting))
            return UiError(QStringLiteral("«%1»: %2").arg(QDir::toNativeSeparators(path), failure->message()));
        return MeetingOrReport(std::move(std::get<Meeting>(meeting)));
    }
    ReportReading report = readReport(std::get<QByteArray>(bytes));
    if (auto* failure = std::get_if<UiError>(&report))
        return std::move(*failure);
    return MeetingOrReport(std::move(std::get<ReadReport>(report)));
}

} // namespace tarvelon
