/*
 * Stores race results in a meeting file and works out the standings from it. The arguments become
 * one ResultsRequest, which runResultsCommand carries through file checks, reading and then one of
 * two paths. A typed or CSV result is parsed, recorded in the meeting in memory and saved once at
 * the end, so a refusal on the way leaves the file untouched. Standings go the other way: they
 * change a copy of the scoring rules, write the CSV, PDF or text asked for, and do not save the
 * meeting. Changes hold the meeting locks from before the read until the function returns.
 */
#include "cli/resultscommand.h"

#include "base/atomicwrite.h"
#include "base/changetime.h"
#include "base/csvfile.h"
#include "base/filefailure.h"
#include "base/inputfile.h"
#include "base/meetingfile.h"
#include "base/numbertexts.h"
#include "cli/clicommon.h"
#include "cli/filechecks.h"
#include "cli/finalscommand.h"
#include "cli/meetinglock.h"
#include "cli/reportoutput.h"
#include "engine/day/finals.h"
#include "engine/day/meeting.h"
#include "engine/day/resulthistory.h"
#include "engine/day/results.h"
#include "engine/day/standings.h"
#include "print/standingssheet.h"

#include <QDate>
#include <QStringList>

#include <map>
#include <optional>
#include <variant>
#include <vector>

using namespace tarvelon;

namespace {

enum class Command { Result, Results, Standings };

// What the command line asked for. An empty path or an unset optional means the option was not
// given, which is how --drop 0 stays distinct from no --drop at all.
struct ResultsRequest {
    Command command = Command::Standings;
    QString meetingPath;
    std::optional<std::int32_t> heat; // --result
    std::optional<std::int32_t> finalHeat; // --result --final
    QString typing;                   // --result
    QString fromPath;                 // --results --from
    QString meetingOut;               // -m: elsewhere than the meeting read
    std::optional<std::vector<int>> points;
    std::optional<int> drop;
    QString csvPath;
    QString resultsCsvPath;
    char csvSeparator = ','; // ';' for spreadsheets set to Russian, with decimal commas
    QString pdfPath;
    QString outputPath;
};

// Reads a list such as "10,6,3,1" into points by place. Empty parts are dropped, so "10,,6" and
// "10,6," both read as 10 and 6, and a negative or unreadable number refuses the whole list.
Reading<std::vector<int>> parsePoints(const QString& value)
{
    std::vector<int> points;
    for (const QString& part : value.split(u',', Qt::SkipEmptyParts)) {
        const std::optional<std::int32_t> number = valueOf(toInteger(part.trimmed()));
        if (!number || *number < 0)
            return UiError(QStringLiteral("очки --points — целые числа от 0 через запятую: %1").arg(value));
        points.push_back(*number);
    }
    // The list is tested with a drop of 0 because --drop may not have been read yet;
    // writeStandings tests the two together.
    if (const auto problem = rulesProblem({points, 0}))
        return UiError(QStringLiteral("--points: %1").arg(QString::fromStdString(*problem)));
    return points;
}

// Reads the options in the order they stand, from index 1 because the first argument is the
// program's own name. A repeated option overwrites the earlier value, and the demands of each
// command are checked after the loop, once everything is known.
Reading<ResultsRequest> parseRequest(const QStringList& args)
{
    ResultsRequest request;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        static const QStringList Known = {"--result", "--results", "--standings", "--heat",  "--final", "--from", "-m",
                                          "--meeting", "--points",   "--drop",      "--csv",   "--results-csv",
                                          "-o",       "--output",    "--pdf",       "--csv-separator"};
        if (!Known.contains(arg)) {
            // The typing of --result: the one argument after --heat N that is no option.
            if (request.command == Command::Result && (request.heat || request.finalHeat) && request.typing.isEmpty()) {
                // In --result M --heat 3 "2 4 1 3" the last argument lands here. It has to follow
                // both the command and the heat number, and a second loose argument is refused as
                // unknown because the typing is then no longer empty.
                request.typing = arg;
                continue;
            }
            return UiError(QStringLiteral("неизвестный параметр %1").arg(arg));
        }
        // Each known option takes a value, the command options included, whose value is the
        // meeting file. The index has to end on that value, or the next turn of the loop would
        // take it for an argument of its own.
        const Reading<QString> taken = takeValue(args, i);
        if (const UiError* failure = failureOf(taken))
            return *failure;
        const QString& value = std::get<QString>(taken);
        if (arg == "--result" || arg == "--results" || arg == "--standings") {
            request.command = arg == "--result" ? Command::Result : arg == "--results" ? Command::Results
                                                                                        : Command::Standings;
            request.meetingPath = value;
        } else if (arg == "--heat" || arg == "--final" || arg == "--drop") {
            const Reading<std::int32_t> number = toInteger(value);
            if (const UiError* failure = failureOf(number))
                return *failure;
            // Heats and finals are numbered from 1, while a drop of 0 is a valid wish to count
            // every result.
            if (std::get<std::int32_t>(number) < (arg == "--drop" ? 0 : 1))
                return UiError(QStringLiteral("%1 не может быть %2").arg(arg).arg(std::get<std::int32_t>(number)));
            (arg == "--heat" ? request.heat : arg == "--final" ? request.finalHeat : request.drop) =
                std::get<std::int32_t>(number);
        } else if (arg == "--points") {
            auto points = parsePoints(value);
            if (const UiError* failure = failureOf(points))
                return *failure;
            request.points = std::get<std::vector<int>>(points);
        } else if (arg == "--csv-separator") {
            const Reading<char> separator = parseCsvSeparator(value);
            if (const UiError* failure = failureOf(separator))
                return *failure;
            request.csvSeparator = std::get<char>(separator);
        } else {
            const Reading<QString> path = parseFileName(value);
            if (const UiError* failure = failureOf(path))
                return *failure;
            // The last branch stands for -o and --output, the only known options left by then. An
            // option added to the known list without a branch of its own would end up there and
            // overwrite the output path.
            QString& into = arg == "--from"                    ? request.fromPath
                            : arg == "-m" || arg == "--meeting" ? request.meetingOut
                            : arg == "--csv"                    ? request.csvPath
                            : arg == "--results-csv"            ? request.resultsCsvPath
                            : arg == "--pdf"                    ? request.pdfPath
                                                                : request.outputPath;
            into = std::get<QString>(path);
        }
    }
    // The two negations are equal when both numbers are given or neither is, so exactly one of
    // --heat and --final passes: with --heat 3 alone they are false and true, and the request goes
    // on to the typing test.
    if (request.command == Command::Result && (!request.heat == !request.finalHeat || request.typing.isEmpty()))
        return UiError(
            QStringLiteral("нужно --heat N (или --final N) и порядок финиша: --result ВСТРЕЧА --heat 3 \"2 4 1 3\""));
    if (request.command == Command::Results && request.fromPath.isEmpty())
        return UiError(QStringLiteral("нужно --from ФАЙЛ.csv: столбцы heat,car,place[,mark]"));
    return request;
}

// The meeting, after every file of the command is checked.
Reading<Meeting> readMeetingChecked(const ResultsRequest& request)
{
    std::vector<NamedFile> inputs{{QStringLiteral("--meeting"), request.meetingPath},
                                  {QStringLiteral("--from"), request.fromPath}};
    // The -m file joins the outputs only when it is a different file from the meeting read.
    // Identities are compared, not spellings, so naming the same file by another path still counts
    // as writing it back.
    std::vector<NamedFile> outputs{{QStringLiteral("--csv"), request.csvPath},
                                   {QStringLiteral("--results-csv"), request.resultsCsvPath},
                                   {QStringLiteral("--pdf"), request.pdfPath},
                                   {QStringLiteral("-o"), request.outputPath}};
    // The meeting file is written back over itself: read whole first, replaced whole.
    if (!request.meetingOut.isEmpty() && fileIdentity(request.meetingOut) != fileIdentity(request.meetingPath))
        outputs.push_back({QStringLiteral("-m"), request.meetingOut});
    // The names are checked before the meeting is read, so a refusal comes before any result is
    // parsed or any output begun.
    if (auto refusal = checkRunFiles(inputs, outputs))
        return *refusal;
    return readMeetingFile(request.meetingPath);
}

// How the result came: typed, or from the rows of a spreadsheet.
enum class Source { Typed, Rows };

// Stores one heat's parsed result, telling what the operator would have been
// asked. Cars left out are refused rather than taken as not finished: nobody
// is there to answer the window's question, and a car out scores points.
std::optional<UiError> store(Meeting& meeting, std::int32_t heat, std::variant<ParsedResult, Failure> parsed,
                             Source source)
{
    // Both sources hand over the parser's outcome as it is, failed or not, so that a refusal gets
    // the heat number in front here and keeps its kind of error.
    if (const auto* refused = std::get_if<Failure>(&parsed)) {
        const UiError error = uiErrorOf(*refused);
        return UiError(QStringLiteral("заезд %1: %2").arg(heat).arg(error.message()), error.kind());
    }
    const ParsedResult& read = std::get<ParsedResult>(parsed);
    if (!read.untyped.empty())
        return UiError(QStringLiteral("заезд %1: %2")
                           .arg(heat)
                           .arg(QString::fromStdString(source == Source::Typed ? untypedRefusal(read.untyped)
                                                                               : untypedRowsRefusal(heat, read.untyped))));
    // Warnings do not stop the result from being stored. They are printed before recordResult
    // runs, so they appear even when it then refuses.
    for (const ResultWarning& warning : read.warnings)
        printError(QStringLiteral("внимание: заезд %1: %2").arg(heat).arg(QString::fromStdString(warning.message)));
    // The result is stamped with the current time and changes only the meeting in memory; saving
    // is left to runResultsCommand.
    if (auto refused = recordResult(meeting, heat, read.result, changeTimeNow().toStdString()))
        return uiErrorOf(*refused);
    return std::nullopt;
}

// Splits one line of the results CSV: the separator is ';' when the line has one, else ','.
QStringList fieldsOf(QString line)
{
    if (line.endsWith(u'\r'))
        line.chop(1);
    QStringList fields = line.split(line.contains(u';') ? u';' : u',');
    for (QString& field : fields) {
        field = field.trimmed();
        // The size test spares a field that is a single quote mark: that one character both starts
        // and ends the field, and without the test it would be cut to nothing.
        if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
            field = field.mid(1, field.size() - 2);
    }
    return fields;
}

// Works in two passes: every row is read and grouped by heat, then each heat is stored as a whole.
// A bad row therefore stops the command before any heat is stored. A heat refused in the second
// pass may leave earlier ones changed in memory, which is harmless to the file only because the
// caller does not save after a failure.
std::optional<UiError> storeFromCsv(Meeting& meeting, const QString& path)
{
    // The limit is 64 MiB; a larger file is refused with this message.
    Reading<QByteArray> bytes =
        readInputFile(path, qint64{64} * 1024 * 1024, QStringLiteral("файл результатов слишком велик"));
    if (const UiError* failure = failureOf(bytes))
        return *failure;
    std::map<std::int32_t, std::vector<CarEntry>> heats;
    const QStringList lines = decodedText(std::get<QByteArray>(bytes)).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QStringList fields = fieldsOf(lines[n]);
        // Skips blank lines, among them the empty piece that split leaves after the final line
        // end.
        if (fields.size() == 1 && fields[0].isEmpty())
            continue;
        const auto heat = valueOf(toInteger(fields.value(0)));
        // A header names its columns: the first line that is no number is skipped.
        if (!heat && n == 0)
            continue;
        // value() gives an empty string for a column the row lacks, so a row without a mark reads
        // the same as one whose mark is empty.
        const auto car = valueOf(toInteger(fields.value(1)));
        const QString placeText = fields.value(2);
        // An empty place becomes 0, which lets a car with a mark leave the column blank. A place
        // that is filled in but is no number still fails.
        const auto place = placeText.isEmpty() ? std::optional<std::int32_t>(0) : valueOf(toInteger(placeText));
        const auto mark = markFromText(fields.value(3).toStdString());
        // The count of fields is needed beside the other tests: a row "3,5" would otherwise pass
        // as car 5 with an empty place. Line numbers in the message start from 1, blank lines and
        // the header included.
        if (!heat || !car || !place || !mark || fields.size() < 3)
            return UiError(QStringLiteral("«%1», строка %2: нужны столбцы heat,car,place[,mark] с номерами заезда, "
                                          "машины и места (или отметкой: %3)")
                               .arg(path)
                               .arg(n + 1)
                               .arg(QString::fromStdString(marksLegend())));
        // The rows of one heat may stand apart in the file; the map brings them together and keeps
        // their order within the heat.
        heats[*heat].push_back(CarEntry{*car, *place, *mark});
    }
    if (heats.empty())
        return UiError(QStringLiteral("«%1»: в файле нет ни одного результата").arg(path));
    // The map gives the heats in ascending order, whatever the order of the rows. The range is
    // tested before heatSeatsOf is asked about a heat, and an absent heat ends the command.
    for (const auto& [heat, entries] : heats) {
        if (heat < 1 || heat > meeting.heatCount())
            return UiError(
                QStringLiteral("«%1»: заезда %2 нет, заездов во встрече %3").arg(path).arg(heat).arg(meeting.heatCount()));
        if (auto failure = store(meeting, heat, resultFromEntries(entries, heatSeatsOf(meeting, heat)), Source::Rows))
            return *failure;
    }
    return std::nullopt;
}

std::vector<std::string> namesOf(const Meeting& meeting)
{
    return meeting.names;
}

// Takes the meeting by value because --points and --drop overwrite its rules for this output
// alone. The files are written one after another, so when a later one fails those already written
// stay.
int writeStandings(const ResultsRequest& request, Meeting meeting)
{
    if (request.points)
        meeting.rules.pointsList = *request.points;
    if (request.drop)
        meeting.rules.drop = *request.drop;
    // Checked after both overrides, since either may come from the command line and the other from
    // the meeting file, a pair that nothing has tested yet.
    if (const auto problem = rulesProblem(meeting.rules))
        return failedWith(UiError(QStringLiteral("правила подсчета: %1").arg(QString::fromStdString(*problem))));
    // One input feeds the standings, the results CSV and the text, and the PDF gets the same
    // changed meeting, so all the outputs follow the same rules.
    const StandingsInput input = standingsInputOf(meeting);
    const Standings standings = computeStandings(input);
    if (!request.csvPath.isEmpty()) {
        // The decimal sign follows the field separator: with ';' an average is written 3,25, which
        // would split into two fields if commas parted them.
        const auto rows = standingsCsvRows(standings, namesOf(meeting), decimalSeparatorFor(request.csvSeparator));
        if (auto failure = writeFileWhole(request.csvPath, csvBytes(rows, request.csvSeparator)))
            return failedWith(notWritten(*failure));
    }
    if (!request.resultsCsvPath.isEmpty()) {
        const auto rows = resultsCsvRows(input, namesOf(meeting));
        if (auto failure = writeFileWhole(request.resultsCsvPath, csvBytes(rows, request.csvSeparator)))
            return failedWith(notWritten(*failure));
    }
    if (!request.pdfPath.isEmpty()) {
        if (auto failure = exportStandingsSheetPdf(request.pdfPath, meeting, QDate::currentDate()))
            return failedWith(notWritten(*failure));
    }
    // Text goes to standard output only when no CSV or PDF was asked for. With --csv alone nothing
    // is printed; with --csv and -o both files are written.
    const bool toStandardOutput =
        request.csvPath.isEmpty() && request.resultsCsvPath.isEmpty() && request.pdfPath.isEmpty();
    if (request.outputPath.isEmpty() && !toStandardOutput)
        return Written;
    QStringList lines;
    // The finals decide the places: they come first, the heats' standings after them.
    for (const std::string& line : finalPlacingText(meeting))
        lines << QString::fromStdString(line);
    // The blank line parts the finals from the standings, so a meeting with no final placing
    // starts straight with its standings.
    if (!lines.isEmpty())
        lines << QString();
    for (const std::string& line : standingsText(input, standings, namesOf(meeting)))
        lines << QString::fromStdString(line);
    if (auto failure = deliverText(request.outputPath, lines))
        return failedWith(*failure);
    return Written;
}

} // namespace

bool isResultsCommand(const QStringList& arguments)
{
    // Whole arguments are compared, so "--results" is not mistaken for "--result", and the option
    // may stand anywhere on the line.
    return arguments.contains(QStringLiteral("--result")) || arguments.contains(QStringLiteral("--results"))
           || arguments.contains(QStringLiteral("--standings"));
}

QString resultsUsage()
{
    // The %1 in the text is filled from marksLegend, which also serves the CSV error message, so
    // the help and the error list the same marks.
    return QStringLiteral(
        "\n"
        "Или:           tarvelon-cli --result ВСТРЕЧА --heat N \"ПОРЯДОК\" [-m ФАЙЛ]\n"
        "               tarvelon-cli --result ВСТРЕЧА --final N \"ПОРЯДОК\" [-m ФАЙЛ]\n"
        "               tarvelon-cli --results ВСТРЕЧА --from ФАЙЛ.csv [-m ФАЙЛ]\n"
        "               tarvelon-cli --standings ВСТРЕЧА [--points 10,6,3,1] [--drop D] [--csv ФАЙЛ]\n"
        "                            [--results-csv ФАЙЛ] [--csv-separator ';'] [--pdf ФАЙЛ] [-o ФАЙЛ]\n"
        "\n"
        "Результаты встречи (.tarvelon). --result записывает результат заезда N, набранный как в\n"
        "окне: машины в порядке финиша \"3 1 4 2\", \"3=1\" — одно место на двоих, отметки после\n"
        "машины: %1. Указываются все машины с гонщиком: не финишировавшая — «5сх».\n"
        "--results читает результаты всего дня из CSV со столбцами heat,car,place[,mark].\n"
        "Файл встречи переписывается целиком (или файл -m); при ошибке он не меняется, код 2.\n"
        "Файл встречи меняется под блокировкой (flock): файл, занятый другой программой, команда\n"
        "ждет до 5 с, затем завершается с кодом 1, ничего не записав.\n"
        "Сошедшие («сх») делят место сразу за финишировавшими (при трех финишировавших —\n"
        "четвертое) и получают его очки; «нс» и «дск» — без места и без очков.\n"
        "--standings выводит итоги встречи: места, очки, очки за гонку, чем решена ничья;\n"
        "текст — в UTF-8, на терминал, в канал и в файл -o одинаково.\n"
        "  --points 10,6,3,1   очки за места вместо «число машин + 1 - место» (только для вывода)\n"
        "  --drop D            не считать D худших результатов каждого (только для вывода)\n"
        "  --csv ФАЙЛ          итоги в CSV: place,number,name,drives,points,meeting_points,decided_by,\n"
        "                      average (средние очки за заезд), left (1 — выбыл, 0 — нет)\n"
        "  --results-csv ФАЙЛ  результаты по заездам в CSV: heat,car,number,name,place,mark,points\n"
        "  --csv-separator ';' поля CSV через точку с запятой, дробная часть через запятую (3,25):\n"
        "                      так файл читают таблицы, настроенные на русский язык\n"
        "  --pdf ФАЙЛ          лист итогов на A4 в PDF: итоги, затем результаты по заездам\n")
        .arg(QString::fromStdString(marksLegend()));
}

int runResultsCommand(const QStringList& arguments)
{
    const auto parsed = parseRequest(arguments);
    if (const UiError* failure = failureOf(parsed))
        return usageFailure(*failure);
    const ResultsRequest& request = std::get<ResultsRequest>(parsed);
    // A change is read, made and written under the lock, so that a second
    // writer waits and then reads the file with this change in it.
    const QString target = request.meetingOut.isEmpty() ? request.meetingPath : request.meetingOut;
    // Starts as an empty list, which counts as success, so --standings passes the failure test
    // below without taking a lock. The variable must live until the function ends: releasing the
    // locks before saveMeetingFile would let another writer's change be lost.
    Reading<std::vector<MeetingFileLock>> locks = std::vector<MeetingFileLock>{};
    if (request.command != Command::Standings)
        locks = lockMeetingFiles(request.meetingPath, target);
    if (const UiError* failure = failureOf(locks))
        return failedWith(*failure);
    auto read = readMeetingChecked(request);
    if (const UiError* failure = failureOf(read))
        return failedWith(*failure);
    Meeting meeting = std::move(std::get<Meeting>(read));
    if (request.command == Command::Standings)
        return writeStandings(request, std::move(meeting));

    // A heat past the end is turned into a refusal before heatSeatsOf sees it: in a meeting of 8
    // heats, --heat 9 gives store a Failure to report. The lower bound needs no test here because
    // parseRequest has refused numbers below 1.
    const std::optional<UiError> refused =
        request.finalHeat ? storeTypedFinalResult(meeting, *request.finalHeat, request.typing)
        : request.command == Command::Result
            ? store(meeting, *request.heat,
                    *request.heat <= meeting.heatCount()
                        ? parseResult(request.typing.toStdString(), heatSeatsOf(meeting, *request.heat))
                        : std::variant<ParsedResult, Failure>(refusal(
                              "Заезда " + std::to_string(*request.heat) + " нет: заездов во встрече " +
                              std::to_string(meeting.heatCount()) + ".")),
                    Source::Typed)
            : storeFromCsv(meeting, request.fromPath);
    // Leaving here, before the save, is what keeps the file unchanged after any refusal.
    if (refused)
        return failedWith(*refused);
    if (auto failure = saveMeetingFile(target, meeting))
        return failedWith(notWritten(*failure));
    return Written;
}
