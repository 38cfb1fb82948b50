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

std::variant<ParticipantNames, QString> readRaceDayNames(const RaceDayOptions& options, int peoples,
                                                         ParticipantNames start)
{
    // Scripts get the names they hand in, never those remembered by the window.
    ParticipantNames names = std::move(start);
    if (!options.title.isEmpty())
        names.setTitle(options.title);
    if (options.namesPath.isEmpty())
        return names;
    const NamesFile file = readNamesFile(options.namesPath, peoples);
    if (file.failure)
        return file.failure->message();
    for (const auto& [number, name] : file.read->names)
        names.setName(number, name);
    if (const QString notice = namesNotice(*file.read); !notice.isEmpty())
        printError(notice);
    return names;
}

std::optional<QString> writeRaceDayFiles(const RaceDayOptions& options, const Meeting& meeting,
                                         const std::optional<FileFingerprint>& meetingAsRead)
{
    // The meeting file is locked and checked before anything is written, so
    // that a refusal leaves every file as it was.
    MeetingFileLock lock;
    if (!options.meetingPath.isEmpty()) {
        auto locked = lockMeetingFile(options.meetingPath);
        if (auto* failure = std::get_if<QString>(&locked))
            return *failure;
        lock = std::move(std::get<MeetingFileLock>(locked));
        if (meetingAsRead && fileFingerprint(options.meetingPath) != *meetingAsRead)
            return QStringLiteral("Файл встречи «%1» изменила другая программа, пока шла работа: ничего не "
                                  "записано, чтобы не потерять ее изменения. Повторите команду.")
                .arg(nativeFullPath(options.meetingPath));
    }
    const GridParams params = paramsOf(meeting);
    const auto grid = std::make_unique<HeatTable>();
    fillGrid(meeting, *grid);
    const ParticipantNames names = namesOfMeeting(meeting);
    if (!options.csvPath.isEmpty()) {
        if (const auto failure =
                writeFileWhole(options.csvPath, gridCsvBytes(params, *grid, names, options.csvSeparator)))
            return failure->message();
    }
    if (!options.chartPath.isEmpty()) {
        const StartChart chart{params, grid.get(), names, QDate::currentDate(), meeting.racedHeats};
        if (const auto failure = exportStartChartPdf(options.chartPath, chart))
            return failure->message();
    }
    if (!options.meetingPath.isEmpty()) {
        if (const auto failure = saveMeetingFile(options.meetingPath, meeting))
            return failure->message();
    }
    return std::nullopt;
}

std::optional<QString> checkGridFiles(std::vector<NamedFile> inputs, const RaceDayOptions& options,
                                      const QString& pdfPath, const QString& outputPath)
{
    for (NamedFile& input : raceDayInputs(options))
        inputs.push_back(std::move(input));
    std::vector<NamedFile> outputs = raceDayOutputs(options);
    outputs.push_back({QStringLiteral("--pdf"), pdfPath});
    outputs.push_back({QStringLiteral("-o"), outputPath});
    return checkRunFiles(inputs, outputs);
}

std::optional<QString> writeGridFiles(const RaceDayOptions& options, const QString& pdfPath, const QString& outputPath,
                                      bool toStandardOutput, const Meeting& meeting,
                                      const std::optional<FileFingerprint>& meetingAsRead)
{
    if (auto failure = writeRaceDayFiles(options, meeting, meetingAsRead))
        return failure;
    const GridParams params = paramsOf(meeting);
    const auto grid = std::make_unique<HeatTable>();
    fillGrid(meeting, *grid);
    const QStringList lines = reportLinesOf(params, *grid);
    if (!pdfPath.isEmpty()) {
        if (const auto failure = writePdfReport(pdfPath, lines, params, QString::fromStdString(meeting.title)))
            return failure->message();
    }
    if (!outputPath.isEmpty() || toStandardOutput)
        return deliverReport(outputPath, lines);
    return std::nullopt;
}

std::variant<OpenedMeeting, QString> readCheckedMeeting(const QString& option, const QString& path,
                                                        const RaceDayOptions& options, const QString& pdfPath,
                                                        const QString& outputPath)
{
    // A meeting file may be ordered or changed in place: it is read whole
    // before the new one replaces it.
    RaceDayOptions checked = options;
    const bool rewrites = !checked.meetingPath.isEmpty() && fileIdentity(checked.meetingPath) == fileIdentity(path);
    if (rewrites)
        checked.meetingPath.clear();
    if (auto refusal = checkGridFiles({{option, path}}, checked, pdfPath, outputPath))
        return *refusal;
    // The lock is not held through the work that follows (a re-plan may take
    // minutes): the write checks instead that the file is still as read.
    std::optional<FileFingerprint> asRead;
    if (rewrites)
        asRead = fileFingerprint(path);
    Reading<MeetingOrReport> read = readMeetingOrReport(path);
    if (const auto* failure = std::get_if<UiError>(&read))
        return failure->message();
    if (auto* meeting = std::get_if<Meeting>(&std::get<MeetingOrReport>(read)))
        return OpenedMeeting{std::move(*meeting), false, asRead};
    const ReadReport& report = std::get<ReadReport>(std::get<MeetingOrReport>(read));
    for (const QString& warning : report.warnings)
        printError(QStringLiteral("внимание: отчет нарушает правила расстановки: %1").arg(warning));
    return OpenedMeeting{meetingOfGrid(report.params, *report.grid), true, asRead};
}

void loadMeeting(GridEngine& engine, const OpenedMeeting& opened)
{
    if (opened.fromReport) {
        // A report's grid is taken as it is, hand edits and all.
        const auto grid = std::make_unique<HeatTable>();
        fillGrid(opened.meeting, *grid);
        engine.adoptGrid(paramsOf(opened.meeting), *grid);
        return;
    }
    // Read and checked already: adopting cannot refuse it.
    engine.adoptMeeting(opened.meeting);
}
