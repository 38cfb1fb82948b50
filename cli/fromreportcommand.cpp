#include "cli/fromreportcommand.h"

#include "base/reportreading.h"
#include "cli/clicommon.h"
#include "cli/racedayfiles.h"
#include "cli/racedayoptions.h"
#include "engine/order.h"

#include <cstdio>
#include <memory>
#include <variant>

using namespace tarvelon;

namespace {

struct FromReportRequest {
    QString reportPath;
    QString outputPath; // empty: standard output, unless a PDF is asked for
    QString pdfPath;
    RaceDayOptions raceDay; // --order orders every heat
};

std::variant<FromReportRequest, QString> parseFromReport(const QStringList& args)
{
    FromReportRequest request;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (const RaceDayOptionTaken raceDay = takeRaceDayOption(args, i, request.raceDay); raceDay.taken) {
            if (!raceDay.error.isEmpty())
                return raceDay.error;
            continue;
        }
        if (arg != "--from-report" && arg != "-o" && arg != "--output" && arg != "--pdf")
            return QStringLiteral("с --from-report неизвестен параметр %1").arg(arg);
        const Converted<QString> value = takeValue(args, i);
        if (value.failure())
            return value.failure()->message();
        const Converted<QString> path = parseFileName(*value.value());
        if (path.failure())
            return path.failure()->message();
        (arg == "--from-report" ? request.reportPath
         : arg == "--pdf"       ? request.pdfPath
                                : request.outputPath) = *path.value();
    }
    if (request.reportPath.isEmpty())
        return QStringLiteral("после --from-report нужен файл отчета");
    return request;
}

} // namespace

bool isFromReportCommand(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--from-report"));
}

QString fromReportUsage()
{
    return QStringLiteral(
        "\n"
        "Или:           tarvelon-cli --from-report ОТЧЕТ [--order] [--names ФАЙЛ] [--csv ФАЙЛ]\n"
        "                            [--chart ФАЙЛ.pdf] [--pdf ФАЙЛ] [-o ФАЙЛ]\n"
        "\n"
        "Делает таблицу заездов, CSV или PDF из сохраненного отчета, без нового перебора:\n"
        "читает отчет, как «Открыть...» в окне программы, и записывает заказанные файлы;\n"
        "отчет — в ФАЙЛ -o или, когда других файлов не заказано, в стандартный вывод.\n"
        "  --order             упорядочить все заезды отчета\n");
}

int runFromReportCommand(const QStringList& arguments)
{
    const auto parsed = parseFromReport(arguments);
    if (const auto* failure = std::get_if<QString>(&parsed)) {
        printError(*failure);
        std::fprintf(stderr, "Справка: tarvelon-cli --help\n");
        return BadInput;
    }
    const auto& request = std::get<FromReportRequest>(parsed);
    const auto reading = readCheckedReport(QStringLiteral("--from-report"), request.reportPath, request.raceDay,
                                           request.pdfPath, request.outputPath);
    if (const auto* refusal = std::get_if<QString>(&reading)) {
        printError(*refusal);
        return BadInput;
    }
    const ReadReport& report = std::get<ReadReport>(reading);
    const auto names = readRaceDayNames(request.raceDay, report.params.peoples);
    if (const auto* failure = std::get_if<QString>(&names)) {
        printError(*failure);
        return BadInput;
    }
    const auto grid = std::make_unique<HeatTable>();
    grid->copyFrom(*report.grid, usedHeats(report.params), usedCars(report.params));
    if (request.raceDay.order)
        orderHeats(report.params, *grid);
    // The report exists already: standard output gets it only when no other file is asked for.
    const bool toStandardOutput =
        request.pdfPath.isEmpty() && request.raceDay.csvPath.isEmpty() && request.raceDay.chartPath.isEmpty();
    if (const auto failure = writeGridFiles(request.raceDay, request.pdfPath, request.outputPath, toStandardOutput,
                                            report.params, *grid, std::get<ParticipantNames>(names))) {
        printError(*failure);
        return NotWritten;
    }
    return Written;
}
