/*
 * Reads one meeting file, works out the cars' performance once and writes it as CSV, as text or as
 * both. parseCars() gives either the request or a message for the user. runCarsCommand() then
 * checks the paths, reads the file and writes the CSV before the text. Bad arguments, paths or
 * input return BadInput before anything is written; a failed write returns NotWritten.
 */
#include "cli/carscommand.h"

#include "base/csvfile.h"
#include "base/meetingfile.h"
#include "base/numbertexts.h"
#include "cli/clicommon.h"
#include "cli/filechecks.h"
#include "cli/reportoutput.h"
#include "engine/day/carperformance.h"
#include "engine/day/meeting.h"

#include <cstdio>
#include <variant>

using namespace tarvelon;

namespace {

struct CarsRequest {
    QString meetingPath;
    QString outputPath; // empty: standard output, unless a CSV is asked for
    QString csvPath;
    char csvSeparator = ','; // ';' for spreadsheets set to Russian, with decimal commas
};

std::variant<CarsRequest, QString> parseCars(const QStringList& args)
{
    CarsRequest request;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg != "--cars" && arg != "-o" && arg != "--output" && arg != "--csv" && arg != "--csv-separator")
            return QStringLiteral("с --cars неизвестен параметр %1").arg(arg);
        const Converted<QString> value = takeValue(args, i);
        if (value.failure())
            return value.failure()->message();
        // Handled before the rest because its value is a character, not a file name for
        // parseFileName().
        if (arg == "--csv-separator") {
            const Converted<char> separator = parseCsvSeparator(*value.value());
            if (separator.failure())
                return separator.failure()->message();
            request.csvSeparator = *separator.value();
            continue;
        }
        // What is left takes a path: --cars, --csv, or -o with its long form. An option given
        // twice keeps its last path.
        const Converted<QString> path = parseFileName(*value.value());
        if (path.failure())
            return path.failure()->message();
        (arg == "--cars" ? request.meetingPath : arg == "--csv" ? request.csvPath : request.outputPath) = *path.value();
    }
    return request;
}

} // namespace

bool isCarsCommand(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--cars"));
}

QString carsUsage()
{
    return QStringLiteral(
        "\n"
        "Или:           tarvelon-cli --cars ВСТРЕЧА [--csv ФАЙЛ] [--csv-separator ';'] [-o ФАЙЛ]\n"
        "\n"
        "Машины встречи (.tarvelon) по ее результатам: сколько заездов, среднее место и\n"
        "влияние машины на место с поправкой на силу гонщиков, с интервалом; вывод, только если\n"
        "данные его подтверждают, и места участников с поправкой на машины (для сведения).\n"
        "Места считаются как в итогах: «сх» — место сразу за финишировавшими, «нс» и «дск» не\n"
        "учитываются. Текст — в UTF-8, в стандартный вывод или в файл -o.\n"
        "  --csv ФАЙЛ          машины в CSV: car,drives,average_place,effect,low,high,verdict\n"
        "  --csv-separator ';' поля CSV через точку с запятой, дробная часть через запятую\n");
}

int runCarsCommand(const QStringList& arguments)
{
    const auto parsed = parseCars(arguments);
    if (const auto* failure = std::get_if<QString>(&parsed)) {
        printError(*failure);
        std::fprintf(stderr, "Справка: tarvelon-cli --help\n");
        return BadInput;
    }
    const auto& request = std::get<CarsRequest>(parsed);
    // Done before the meeting is read, so a refusal comes before any work. An output that was not
    // asked for goes in as an empty path.
    if (const auto refusal = checkRunFiles({{QStringLiteral("--cars"), request.meetingPath}},
                                           {{QStringLiteral("-o"), request.outputPath},
                                            {QStringLiteral("--csv"), request.csvPath}})) {
        printError(*refusal);
        return BadInput;
    }
    Reading<Meeting> read = readMeetingFile(request.meetingPath);
    if (const auto* failure = std::get_if<UiError>(&read)) {
        printError(failure->message());
        return BadInput;
    }
    // Refers into read, which has to outlive it.
    const Meeting& meeting = std::get<Meeting>(read);
    const CarPerformance performance = carPerformance(standingsInputOf(meeting));
    if (!request.csvPath.isEmpty()) {
        // The decimal mark follows the separator: with ';' a fraction is written as 0,5, which in
        // a file separated by commas would look like two fields.
        const auto rows = carPerformanceCsvRows(performance, decimalSeparatorFor(request.csvSeparator));
        if (const auto failure = saveCsvFile(request.csvPath, csvBytes(rows, request.csvSeparator))) {
            printError(failure->message());
            return NotWritten;
        }
    }
    // Standard output is used only when neither file is named: "--cars M" prints the text, "--cars
    // M --csv c.csv" writes just the CSV, and adding -o writes both files.
    if (request.outputPath.isEmpty() && !request.csvPath.isEmpty())
        return Written;
    QStringList lines;
    for (const std::string& line : carPerformanceText(performance, meeting.names))
        lines << QString::fromStdString(line);
    // A CSV saved above stays in place when this write fails, though the status is NotWritten.
    if (const auto failure = deliverText(request.outputPath, lines)) {
        printError(*failure);
        return NotWritten;
    }
    return Written;
}
