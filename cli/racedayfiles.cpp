#include "cli/racedayfiles.h"

#include "base/atomicwrite.h"
#include "base/csvfile.h"
#include "cli/clicommon.h"
#include "cli/pdfreport.h"
#include "cli/reportoutput.h"
#include "base/reportfile.h"
#include "print/startchart.h"

#include <QDate>

using namespace tarvelon;

std::variant<ParticipantNames, QString> readRaceDayNames(const RaceDayOptions& options, int peoples)
{
    // Scripts get the names they hand in, never those remembered by the window.
    ParticipantNames names;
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

std::optional<QString> writeRaceDayFiles(const RaceDayOptions& options, const GridParams& params, const HeatTable& grid,
                                         const ParticipantNames& names, std::int32_t racedHeats)
{
    if (!options.csvPath.isEmpty()) {
        if (const auto failure = writeFileWhole(options.csvPath, gridCsvBytes(params, grid, names, options.csvSeparator)))
            return failure->message();
    }
    if (!options.chartPath.isEmpty()) {
        const StartChart chart{params, &grid, names, QDate::currentDate(), racedHeats};
        if (const auto failure = exportStartChartPdf(options.chartPath, chart))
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
                                      bool toStandardOutput, const GridParams& params, const HeatTable& grid,
                                      const ParticipantNames& names, std::int32_t racedHeats)
{
    if (auto failure = writeRaceDayFiles(options, params, grid, names, racedHeats))
        return failure;
    const QStringList lines = reportLinesOf(params, grid);
    if (!pdfPath.isEmpty()) {
        if (const auto failure = writePdfReport(pdfPath, lines, params, names.title()))
            return failure->message();
    }
    if (!outputPath.isEmpty() || toStandardOutput)
        return deliverReport(outputPath, lines);
    return std::nullopt;
}

std::variant<ReadReport, QString> readCheckedReport(const QString& option, const QString& reportPath,
                                                   const RaceDayOptions& options, const QString& pdfPath,
                                                   const QString& outputPath)
{
    if (auto refusal = checkGridFiles({{option, reportPath}}, options, pdfPath, outputPath))
        return *refusal;
    ReportReading reading = readReportFile(reportPath);
    if (const auto* failure = std::get_if<UiError>(&reading))
        return failure->message();
    ReadReport& report = std::get<ReadReport>(reading);
    for (const QString& warning : report.warnings)
        printError(QStringLiteral("внимание: отчет нарушает правила расстановки: %1").arg(warning));
    return std::move(report);
}
