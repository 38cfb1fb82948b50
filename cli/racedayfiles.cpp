/*
 * Carries a meeting from disk into memory and out again to the files a command asks for.
 * readCheckedMeeting has the paths checked, takes a fingerprint if the input is also to be
 * rewritten, and reads it; loadMeeting turns the result into the meeting to work on. After the
 * work, writeGridFiles passes that fingerprint to writeRaceDayFiles, which compares it under the
 * lock before its first write, and then goes on to the PDF and the text report. The first failure
 * ends the sequence, and files already written by then stay.
 */
#include "cli/racedayfiles.h"

#include "base/atomicwrite.h"
#include "base/csvfile.h"
#include "base/filefailure.h"
#include "base/inputfile.h"
#include "base/meetingfile.h"
#include "base/nativepath.h"
#include "base/openedfile.h"
#include "cli/clicommon.h"
#include "cli/meetinglock.h"
#include "cli/pdfreport.h"
#include "cli/reportoutput.h"
#include "base/reportfile.h"
#include "print/startchart.h"

#include <QDate>

#include <memory>

using namespace tarvelon;

Reading<ParticipantNames> readRaceDayNames(const RaceDayOptions& options, int peoples, ParticipantNames start)
{
    // Scripts get the names they hand in, never those remembered by the window.
    ParticipantNames names = std::move(start);
    if (!options.title.isEmpty())
        names.setTitle(options.title);
    if (options.namesPath.isEmpty())
        return names;
    const Reading<NamesText> file = readNamesFile(options.namesPath, peoples);
    if (const UiError* failure = failureOf(file))
        return *failure;
    const NamesText& read = std::get<NamesText>(file);
    for (const auto& [number, name] : read.names)
        names.setName(number, name);
    // Entries that did not fit are not fatal: the names that were read stay set and the call still
    // succeeds.
    if (const QString notice = namesNotice(read); !notice.isEmpty())
        printError(notice);
    return names;
}

std::optional<UiError> writeRaceDayFiles(const RaceDayOptions& options, const Meeting& meeting,
                                         const std::optional<FileFingerprint>& meetingAsRead)
{
    // The meeting file is locked and checked before anything is written, so
    // that a refusal leaves every file as it was.
    MeetingFileLock lock;
    // The lock object is declared outside this block so that it lives until the function returns,
    // which covers the save at the end.
    if (!options.meetingPath.isEmpty()) {
        auto locked = lockMeetingFile(options.meetingPath);
        if (const UiError* failure = failureOf(locked))
            return notWritten(*failure);
        lock = std::move(std::get<MeetingFileLock>(locked));
        // Compared only once the lock is taken, so a program that honours the same lock cannot
        // slip a change in between this check and the save.
        if (meetingAsRead && fileFingerprint(options.meetingPath) != *meetingAsRead)
            return UiError(QStringLiteral("Файл встречи «%1» изменила другая программа, пока шла работа: ничего не "
                                          "записано, чтобы не потерять ее изменения. Повторите команду.")
                               .arg(nativeFullPath(options.meetingPath)),
                           UiError::Kind::NotDone);
    }
    const GridParams params = paramsOf(meeting);
    const auto grid = std::make_unique<HeatTable>();
    fillGrid(meeting, *grid);
    const ParticipantNames names = namesOfMeeting(meeting);
    if (!options.csvPath.isEmpty()) {
        if (auto failure = writeFileWhole(options.csvPath, gridCsvBytes(params, *grid, names, options.csvSeparator)))
            return notWritten(*failure);
    }
    if (!options.chartPath.isEmpty()) {
        // The chart borrows the table through a raw pointer, so the grid must outlive the export.
        const StartChart chart{params, grid.get(), names, QDate::currentDate(), meeting.racedHeats};
        if (auto failure = exportStartChartPdf(options.chartPath, chart))
            return notWritten(*failure);
    }
    // Saved last: if the CSV or the chart fails, the function has returned and the meeting file
    // still has its old content.
    if (!options.meetingPath.isEmpty()) {
        if (auto failure = saveMeetingFile(options.meetingPath, meeting))
            return notWritten(*failure);
    }
    return std::nullopt;
}

std::optional<UiError> checkGridFiles(std::vector<NamedFile> inputs, const RaceDayOptions& options,
                                      const QString& pdfPath, const QString& outputPath)
{
    for (NamedFile& input : raceDayInputs(options))
        inputs.push_back(std::move(input));
    std::vector<NamedFile> outputs = raceDayOutputs(options);
    // Entered whether or not they are set, so checkRunFiles gets entries with empty paths, as it
    // does from raceDayOutputs.
    outputs.push_back({QStringLiteral("--pdf"), pdfPath});
    outputs.push_back({QStringLiteral("-o"), outputPath});
    return checkRunFiles(inputs, outputs);
}

std::optional<UiError> writeGridFiles(const RaceDayOptions& options, const QString& pdfPath, const QString& outputPath,
                                      bool toStandardOutput, const Meeting& meeting,
                                      const std::optional<FileFingerprint>& meetingAsRead)
{
    // Goes first because it holds the check for outside changes: a refusal there leaves the PDF
    // and the report unwritten too.
    if (auto failure = writeRaceDayFiles(options, meeting, meetingAsRead))
        return failure;
    const GridParams params = paramsOf(meeting);
    const auto grid = std::make_unique<HeatTable>();
    fillGrid(meeting, *grid);
    const QStringList lines = reportLinesOf(params, *grid);
    if (!pdfPath.isEmpty()) {
        if (auto failure = writePdfReport(pdfPath, lines, params, *grid, QString::fromStdString(meeting.title)))
            return notWritten(*failure);
    }
    if (!outputPath.isEmpty() || toStandardOutput)
        return deliverReport(outputPath, lines);
    return std::nullopt;
}

Reading<OpenedMeeting> readCheckedMeeting(const QString& option, const QString& path,
                                          const RaceDayOptions& options, const QString& pdfPath,
                                          const QString& outputPath)
{
    // A meeting file may be ordered or changed in place: it is read whole
    // before the new one replaces it.
    RaceDayOptions checked = options;
    const bool rewrites = !checked.meetingPath.isEmpty() && fileIdentity(checked.meetingPath) == fileIdentity(path);
    // Only the copy loses the path. The check then does not see one file as both input and output,
    // while the caller's own options still lead to the write.
    if (rewrites)
        checked.meetingPath.clear();
    if (auto refusal = checkGridFiles({{option, path}}, checked, pdfPath, outputPath))
        return *refusal;
    // The lock is not held through the work that follows (a re-plan may take
    // minutes): the write checks instead that the file is still as read.
    std::optional<FileFingerprint> asRead;
    // Taken before the read on purpose: a change landing between the two makes the later
    // comparison fail, whereas a fingerprint taken after the read would match content that was
    // never read here.
    if (rewrites)
        asRead = fileFingerprint(path);
    Reading<MeetingOrReport> read = readMeetingOrReport(path);
    if (const UiError* failure = failureOf(read))
        return *failure;
    if (auto* meeting = std::get_if<Meeting>(&std::get<MeetingOrReport>(read)))
        return OpenedMeeting{std::move(*meeting), false, asRead};
    const ReadReport& report = std::get<ReadReport>(std::get<MeetingOrReport>(read));
    for (const QString& warning : report.warnings)
        printError(QStringLiteral("внимание: отчет нарушает правила расстановки: %1").arg(warning));
    // The fingerprint goes along for a report too, since --meeting may name the very file the
    // report came from.
    return OpenedMeeting{meetingOfGrid(report.params, *report.grid), true, asRead};
}

Meeting loadMeeting(MeetingPlanner& planner, const OpenedMeeting& opened)
{
    // A report's grid is taken as it is, hand edits and all; a meeting file was checked when read.
    if (opened.fromReport)
        return planner.meetingOf(paramsOf(opened.meeting), *tableOf(opened.meeting));
    return opened.meeting;
}
