/*
 * Makes the ordered files from a meeting or report that exists already, without a new search. The
 * options are parsed first, then readCheckedMeeting reads the source, knowing the output paths
 * too. The names are read before the planner loads the meeting, and the meeting is ordered if
 * asked. writeGridFiles comes last, so a bad option, source or names file stops the run before it
 * writes anything.
 */
#include "cli/fromreportcommand.h"

#include "base/numbertexts.h"
#include "base/reportreading.h"
#include "cli/clicommon.h"
#include "cli/racedayfiles.h"
#include "cli/racedayoptions.h"
#include "engine/planning/order.h"
#include "engine/planning/planner.h"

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

Reading<FromReportRequest> parseFromReport(const QStringList& args)
{
    FromReportRequest request;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // "--order FILE" orders a saved meeting: the same as --from-report FILE --order.
        if (arg == "--order" && i + 1 < args.size() && namesAFile(args[i + 1])) {
            // This form sets both the ordering and the source. An --order followed by another
            // option, by a number or by nothing is left to takeRaceDayOption below.
            request.raceDay.order = true;
            const Reading<QString> path = parseFileName(args[++i]);
            if (const UiError* failure = failureOf(path))
                return *failure;
            request.reportPath = std::get<QString>(path);
            continue;
        }
        // The options shared with other commands are tried first; only what is not `taken` goes on
        // to the names below. An option can be taken and still carry an error, so the error is
        // tested inside.
        if (const RaceDayOptionTaken raceDay = takeRaceDayOption(args, i, request.raceDay); raceDay.taken) {
            if (raceDay.error)
                return *raceDay.error;
            continue;
        }
        // Refused before its value is taken, so an unknown option at the end of the line is called
        // unknown and not short of a value.
        if (arg != "--from-report" && arg != "-o" && arg != "--output" && arg != "--pdf")
            return UiError(QStringLiteral("с --from-report неизвестен параметр %1").arg(arg));
        const Reading<QString> value = takeValue(args, i);
        if (const UiError* failure = failureOf(value))
            return *failure;
        const Reading<QString> path = parseFileName(std::get<QString>(value));
        if (const UiError* failure = failureOf(path))
            return *failure;
        (arg == "--from-report" ? request.reportPath
         : arg == "--pdf"       ? request.pdfPath
                                : request.outputPath) = std::get<QString>(path);
    }
    // A path typed empty has been refused by parseFileName already, so an empty one here means
    // that no source was named.
    if (request.reportPath.isEmpty())
        return UiError(QStringLiteral("после --from-report нужен файл встречи или отчета"));
    return request;
}

} // namespace

// Tells the two uses of --order apart: in "--order 12" the 12 is a count, in "--order
// day.tarvelon" the word is a file. A file whose name is a plain number has to be typed with a
// folder, as "./12". isFromReportCommand and parseFromReport both ask here, so that they agree on
// what a command line means.
bool namesAFile(const QString& argument)
{
    // A run's counts are numbers; anything else after --order is a file.
    return !argument.startsWith(u'-') && !valueOf(toInteger(argument));
}

bool isFromReportCommand(const QStringList& arguments)
{
    // indexOf gives -1 when there is no --order, and 0 would be the program's name, hence the test
    // for more than 0. The length is tested before the next argument is looked at.
    const qsizetype order = arguments.indexOf(QStringLiteral("--order"));
    return arguments.contains(QStringLiteral("--from-report"))
           || (order > 0 && order + 1 < arguments.size() && namesAFile(arguments[order + 1]));
}

QString fromReportUsage()
{
    return QStringLiteral(
        "\n"
        "Или:           tarvelon-cli --from-report ВСТРЕЧА|ОТЧЕТ [--order] [--names ФАЙЛ] [--csv ФАЙЛ]\n"
        "                            [--csv-separator ';'] [--chart ФАЙЛ.pdf] [--title ТЕКСТ] [--pdf ФАЙЛ]\n"
        "                            [-o ФАЙЛ] [-m ФАЙЛ]\n"
        "               tarvelon-cli --order ВСТРЕЧА|ОТЧЕТ [-m ФАЙЛ] ...\n"
        "\n"
        "Делает таблицу заездов, CSV, PDF или файл встречи из сохраненной встречи (.tarvelon)\n"
        "или отчета, без нового перебора: читает их, как «Открыть...» в окне программы, и\n"
        "записывает заказанные файлы; отчет — в ФАЙЛ -o или, когда других файлов не заказано,\n"
        "в стандартный вывод. Имена и название встречи берутся из файла встречи.\n"
        "  --order             упорядочить заезды; проведенные заезды встречи остаются на местах\n");
}

int runFromReportCommand(const QStringList& arguments)
{
    const auto parsed = parseFromReport(arguments);
    // Only a command line that cannot be understood gets the pointer to the help; the failures
    // further down are about files and print their message alone.
    if (const UiError* failure = failureOf(parsed))
        return usageFailure(*failure);
    const auto& request = std::get<FromReportRequest>(parsed);
    const auto reading = readCheckedMeeting(QStringLiteral("--from-report"), request.reportPath, request.raceDay,
                                            request.pdfPath, request.outputPath);
    if (const UiError* refusal = failureOf(reading))
        return failedWith(*refusal);
    const OpenedMeeting& opened = std::get<OpenedMeeting>(reading);
    // The meeting's own names are passed along with the options, and its number of participants,
    // so that the names are read for this meeting.
    const auto names =
        readRaceDayNames(request.raceDay, opened.meeting.peoples, namesOfMeeting(opened.meeting));
    if (const UiError* failure = failureOf(names))
        return failedWith(*failure);
    MeetingPlanner planner;
    Meeting meeting = loadMeeting(planner, opened);
    // Raced heats stay where they were run; a report knows of none.
    if (request.raceDay.order) {
        // When order() gives nothing back, the heats keep the order they were loaded in and the
        // run goes on.
        if (auto ordered = MeetingPlanner::order(meeting))
            meeting = std::move(ordered->meeting);
    }
    // order() hands back a whole Meeting that replaces the loaded one, so the names are put in
    // after it, into the meeting that is really written.
    putNames(meeting, std::get<ParticipantNames>(names));
    // The report exists already: standard output gets it only when no other file is asked for.
    const bool toStandardOutput = request.pdfPath.isEmpty() && request.raceDay.csvPath.isEmpty()
                                  && request.raceDay.chartPath.isEmpty() && request.raceDay.meetingPath.isEmpty();
    // -o has no part in toStandardOutput: with -o alone the flag is true, and the path is passed
    // beside it. With --pdf alone the flag is false and the path empty.
    if (const auto failure =
            writeGridFiles(request.raceDay, request.pdfPath, request.outputPath, toStandardOutput, meeting,
                                            opened.rewritten))
        return failedWith(*failure);
    return Written;
}
