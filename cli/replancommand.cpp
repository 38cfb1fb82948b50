/*
 * Re-plans the rest of a meeting after its lineup changes. parseReplan turns the arguments into a
 * ReplanRequest or a refusal; runReplanCommand then reads the meeting, turns down a heat count out
 * of range, reads the names and hands a LineupChange to MeetingPlanner. The new meeting may have
 * its heats ordered, gets its names and is written together with the fingerprint taken at reading,
 * so that outside changes are noticed. The interrupted flag reaches the planner and also holds
 * back the ordering, but a stopped result is still written.
 */
#include "cli/replancommand.h"

#include "base/numbertexts.h"
#include "base/resttext.h"
#include "base/reportfile.h"
#include "base/reportreading.h"
#include "cli/clicommon.h"
#include "cli/racedayfiles.h"
#include "cli/racedayoptions.h"
#include "engine/planning/order.h"
#include "engine/planning/replan.h"
#include "engine/planning/planner.h"

#include <algorithm>
#include <memory>
#include <unistd.h>
#include <optional>
#include <variant>
#include <vector>

using namespace tarvelon;

namespace {

struct ReplanRequest {
    QString reportPath;
    // Optional so that a missing --done can be told from --done 0, which is a real answer.
    std::optional<std::int32_t> done;
    std::vector<std::int32_t> leaving;
    std::int32_t joining = 0;
    // -1 stands for "not given". parseReplan refuses negative values for --heats, so a user cannot
    // enter the marker by hand, and heatCountRefusal lets it through unchecked.
    std::int32_t newHeats = -1;
    double seconds = 1.0;
    std::optional<std::uint64_t> seed;
    QString outputPath; // empty: standard output, unless a PDF is asked for
    QString pdfPath;
    RaceDayOptions raceDay; // --order orders the new heats only
    bool ready = false;
    bool rest = false;
};

using ParsedRequest = Reading<ReplanRequest>;

ParsedRequest parseReplan(const QStringList& args)
{
    ReplanRequest request;
    // Index 0 is the program's own name. The index is also moved inside the loop, by the calls
    // that take an option's value.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--ready") {
            request.ready = true;
            continue;
        }
        if (arg == "--rest") {
            request.rest = true;
            continue;
        }
        // Tried before the list below: options such as --csv are not in WithValue and would
        // otherwise be refused as unknown.
        if (const RaceDayOptionTaken raceDay = takeRaceDayOption(args, i, request.raceDay); raceDay.taken) {
            if (raceDay.error)
                return *raceDay.error;
            continue;
        }
        static const QStringList WithValue = {"--replan", "--done", "--leave", "--join", "--heats",
                                               "--improve", "--seed", "-o", "--output", "--pdf"};
        // Tested before a value is taken, so an unknown option at the end of the line is called
        // unknown and not blamed for a missing value.
        if (!WithValue.contains(arg))
            return UiError(QStringLiteral("с --replan неизвестен параметр %1").arg(arg));
        const Reading<QString> taken = takeValue(args, i);
        if (const UiError* failure = failureOf(taken))
            return *failure;
        const QString& value = std::get<QString>(taken);
        if (arg == "--replan") {
            request.reportPath = value;
        } else if (arg == "--done" || arg == "--join" || arg == "--heats") {
            const Reading<std::int32_t> number = toInteger(value);
            if (const UiError* failure = failureOf(number))
                return *failure;
            if (arg == "--done")
                request.done = std::get<std::int32_t>(number);
            else if (std::get<std::int32_t>(number) < 0)
                return UiError(QStringLiteral("%1 не может быть отрицательным").arg(arg));
            else if (arg == "--join")
                request.joining = std::get<std::int32_t>(number);
            else
                request.newHeats = std::get<std::int32_t>(number);
        } else if (arg == "--leave") {
            // Empty parts are dropped and numbers are appended: "3,,7" gives 3 and 7, and a second
            // --leave adds to the first. Repeated numbers are kept as they come.
            for (const QString& part : value.split(u',', Qt::SkipEmptyParts)) {
                const Reading<std::int32_t> number = toInteger(part.trimmed());
                if (const UiError* failure = failureOf(number))
                    return *failure;
                request.leaving.push_back(std::get<std::int32_t>(number));
            }
        } else if (arg == "--improve") {
            const Reading<double> seconds =
                parseSeconds(value, QStringLiteral("время поиска должно быть от 0 до 86400 секунд"));
            if (const UiError* failure = failureOf(seconds))
                return *failure;
            request.seconds = std::get<double>(seconds);
        } else if (arg == "--seed") {
            const Reading<std::uint64_t> seed = parseSeed(value);
            if (const UiError* failure = failureOf(seed))
                return *failure;
            request.seed = std::get<std::uint64_t>(seed);
        } else {
            // Only --pdf, -o and --output can get this far, so whatever is not --pdf sets the
            // report path.
            const Reading<QString> path = parseFileName(value);
            if (const UiError* failure = failureOf(path))
                return *failure;
            (arg == "--pdf" ? request.pdfPath : request.outputPath) = std::get<QString>(path);
        }
    }
    // Required options are checked after the loop because the arguments may come in any order.
    if (request.reportPath.isEmpty())
        return UiError(QStringLiteral("после --replan нужен файл встречи или отчета"));
    if (!request.done)
        return UiError(QStringLiteral("нужно --done H: сколько заездов уже проведено"));
    return request;
}

QString drivesText(const ReplanResult& result)
{
    // Newcomers need not all get the same number of drives: 4 and 4 is shown as "4", 3 and 4 as
    // "3–4".
    if (result.lateDrivesFewest == result.lateDrivesMost)
        return QString::number(result.lateDrivesFewest);
    return QStringLiteral("%1–%2").arg(result.lateDrivesFewest).arg(result.lateDrivesMost);
}

// The count of new heats asked for, when it is out of every range: too few
// for the heats still needed, or past the table. A count inside the range
// that the lineup cannot take is left to the engine's own refusal.
std::optional<UiError> heatCountRefusal(const Meeting& meeting, const LineupChange& change, std::int32_t newHeats)
{
    const GridParams params = paramsOf(meeting);
    const auto grid = std::make_unique<HeatTable>();
    fillGrid(meeting, *grid);
    // No count was given, or the change itself is faulty. The second case is left for replan to
    // report, and it keeps replanChoices below from being asked about a change that did not pass
    // the check.
    if (newHeats < 0 || checkLineupChange(params, *grid, change))
        return std::nullopt;
    // Added in 64 bits because --heats may be as large as an int32 allows: 10 heats run plus
    // 2147483647 new ones would overflow a 32-bit sum before it could be compared.
    if (std::int64_t{change.heatsRun} + newHeats > MaxHeats)
        return UiError(QStringLiteral("Новых заездов не может быть %1: заездов в таблице не больше %2, а проведено %3.")
                           .arg(newHeats)
                           .arg(MaxHeats)
                           .arg(change.heatsRun));
    const ReplanChoices choices = replanChoices(params, *grid, change);
    // Relies on replanChoices listing its counts in rising order, so that the front one is the
    // smallest. With no choices at all there is no minimum to quote, and the request goes on to
    // the planner.
    if (!choices.counts.empty() && newHeats < choices.counts.front().newHeats)
        return UiError(QStringLiteral("Новых заездов не может быть %1: нужно не меньше %2.")
                           .arg(newHeats)
                           .arg(choices.counts.front().newHeats));
    return std::nullopt;
}

} // namespace

bool isReplanCommand(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--replan"));
}

QString replanUsage()
{
    // The text repeats defaults held elsewhere, such as the one second of ReplanRequest::seconds,
    // so a change there needs one here.
    return QStringLiteral(
        "\n"
        "Или:           tarvelon-cli --replan ВСТРЕЧА|ОТЧЕТ --done H [--leave 3,7] [--join J] [--heats X]\n"
        "                            [--improve СЕКУНДЫ] [--seed S] [--rest] [-o ФАЙЛ] [--pdf ФАЙЛ] [--ready]\n"
        "                            [--order] [--names ФАЙЛ] [--csv ФАЙЛ] [--csv-separator ';']\n"
        "                            [--chart ФАЙЛ.pdf] [--title ТЕКСТ] [-m ФАЙЛ]\n"
        "\n"
        "Изменяет состав после H проведенных заездов: читает сохраненную встречу (.tarvelon)\n"
        "или отчет, оставляет заезды 1..H как были и расставляет остальные заново. Кто ушел\n"
        "раньше (по файлу встречи), больше не едет.\n"
        "  --leave 3,7         номера участников, которые уходят\n"
        "  --join J            сколько участников приходит (получат номера N + 1, ...)\n"
        "  --heats X           сколько новых заездов (по умолчанию наименьшее, при котором\n"
        "                      все проедут положенное число заездов)\n"
        "  --improve СЕКУНДЫ   сколько искать лучшую расстановку новых заездов (по умолчанию 1)\n"
        "  --rest              чтобы никто не ездил два заезда подряд в новых заездах и на стыке\n"
        "                      с последним проведенным; где это невозможно — как можно реже\n"
        "  --order             упорядочить новые заезды; проведенные остаются на местах\n"
        "  --ready             писать в поток ошибок «tarvelon-cli: пересчет начат», когда его\n"
        "                      уже можно остановить Ctrl-C\n"
        "  -o, --pdf, --names, --csv, --csv-separator, --chart, --title, -m — как при составлении\n"
        "                      решетки.\n");
}

// The exit code comes from usageFailure when the arguments do not parse, from failedWith for later
// refusals and failures, and is Written or InterruptedButWritten once the files are out.
int runReplanCommand(const QStringList& arguments, const std::atomic<bool>& interrupted)
{
    const ParsedRequest parsed = parseReplan(arguments);
    if (const UiError* failure = failureOf(parsed))
        return usageFailure(*failure);
    const auto& request = std::get<ReplanRequest>(parsed);

    const auto reading = readCheckedMeeting(QStringLiteral("--replan"), request.reportPath, request.raceDay,
                                            request.pdfPath, request.outputPath);
    if (const UiError* refusal = failureOf(reading))
        return failedWith(*refusal);
    const OpenedMeeting& opened = std::get<OpenedMeeting>(reading);
    // Reading done without a test is sound here, because parseReplan returns no request that lacks
    // it.
    const LineupChange change{*request.done, request.leaving, request.joining};
    if (const auto refusal = heatCountRefusal(opened.meeting, change, request.newHeats))
        return failedWith(*refusal);
    // Newcomers take the numbers after the meeting's; a count past the table is the engine's to refuse.
    const auto names = readRaceDayNames(
        request.raceDay,
        static_cast<int>(std::min<std::int64_t>(std::int64_t{opened.meeting.peoples} + request.joining, MaxPeoples)),
        namesOfMeeting(opened.meeting));
    if (const UiError* failure = failureOf(names))
        return failedWith(*failure);

    MeetingPlanner planner;
    // Set before the planner is used for anything, including the loading of a report's grid just
    // below.
    if (request.seed)
        planner.useFixedSeed(*request.seed);
    Meeting meeting = loadMeeting(planner, opened);
    ReplanOptions options;
    options.newHeats = request.newHeats;
    options.seconds = request.seconds;
    options.rest = request.rest;
    // Announced right before the call that is given the interrupted flag, so a script can wait for
    // this line before it sends Ctrl-C.
    announceStage(request.ready, "пересчет начат");
    Planned<ReplanResult> planned = planner.replan(meeting, change, options, &interrupted);
    // Refers into planned, which lives to the end of the function. Moving planned.meeting out
    // further down does not touch this part.
    const ReplanResult& result = planned.result;
    // A change the meeting cannot take is refused before any planning: bad input.
    if (result.failure)
        return failedWith(uiErrorOf(*result.failure));
    meeting = std::move(planned.meeting);

    // The raced heats stay where they were run, and the short heats last;
    // only the new full ones are ordered, as in the window.
    std::int64_t backToBack = result.backToBack;
    // After an interruption the ordering is skipped, and the meeting is written in the order
    // replan left it.
    if (request.raceDay.order && !interrupted) {
        if (auto ordered = MeetingPlanner::order(meeting)) {
            meeting = std::move(ordered->meeting);
            // Reordering changes which heats follow each other, so the count from replan no longer
            // holds and is measured again on the ordered table. If order returns nothing, both the
            // meeting and the first count stand.
            backToBack = measureHeatOrder(result.params, *tableOf(meeting), change.heatsRun).backToBack;
        }
    }
    // Done after planning and ordering, since both replace the whole meeting object; the names
    // belong in the one that gets written.
    putNames(meeting, std::get<ParticipantNames>(names));
    // A PDF asked for without -o is the only copy, as for a run.
    if (const auto failure = writeGridFiles(request.raceDay, request.pdfPath, request.outputPath,
                                            request.pdfPath.isEmpty(), meeting,
                                            opened.rewritten))
        return failedWith(*failure);
    // Printed whether or not a person is watching, unlike the summary below, and only after the
    // files have been written.
    if (result.carExcess > 0)
        printError(QStringLiteral("не удалось раздать машины поровну: лишних поездок на той же машине — %1")
                       .arg(result.carExcess));
    // Scripts read the report; a person at a terminal reads how it went.
    if (isatty(STDERR_FILENO) != 1)
        return result.stopped ? InterruptedButWritten : Written;
    QString summary = QStringLiteral("новых заездов %1, оценка %2 (нижняя граница %3)")
                          .arg(result.newHeats)
                          .arg(result.bestScore)
                          .arg(result.lowerBound);
    if (request.joining > 0)
        summary += QStringLiteral("; новые участники проедут заездов: %1").arg(drivesText(result));
    if (!result.everyoneReaches)
        summary += QStringLiteral("; не все проедут по %1 заездов").arg(result.seatsEach);
    // Takes the local count, which is up to date after --order, and not the one in result.
    summary += QStringLiteral("; ") + backToBackText(backToBack, request.rest, result.restImpossible);
    printError(summary);
    return result.stopped ? InterruptedButWritten : Written;
}
