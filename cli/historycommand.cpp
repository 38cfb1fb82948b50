/*
 * Shows the result changes stored in a meeting file, undoes the newest one or clears the result of
 * a heat. The arguments become one request; a listing reads the meeting and prints the matching
 * changes, while the two changing commands share one path: read under the locks, change in memory,
 * save. They differ only in the engine call in the middle. Bad arguments end with the usage
 * failure, and a refusal by the engine comes before the save, so the file then stays as it was.
 */
#include "cli/historycommand.h"

#include "base/changetime.h"
#include "base/filefailure.h"
#include "base/meetingfile.h"
#include "base/numbertexts.h"
#include "cli/clicommon.h"
#include "cli/filechecks.h"
#include "cli/meetinglock.h"
#include "cli/reportoutput.h"
#include "engine/day/meeting.h"
#include "engine/day/resulthistory.h"

#include <cstdio>
#include <optional>
#include <variant>

using namespace tarvelon;

namespace {

enum class Command { Undo, Clear, List };

// A heat that is set is 1 or more; its upper limit is the meeting's heat count, so that can be
// checked only once the file is read. An empty path means that the option was not given.
struct HistoryRequest {
    Command command = Command::List;
    QString meetingPath;
    QString meetingOut; // -m: elsewhere than the meeting read
    QString outputPath; // -o: the list
    std::optional<std::int32_t> heat;
};

// Both isHistoryCommand and parseRequest go by this list. An option added here also needs its own
// case in parseRequest, which takes whatever is neither undo nor clear for a listing.
const QStringList CommandOptions = {"--undo-result", "--clear-result", "--history"};

// Starts at 1, past the program's name. Every option of these commands has a value, so takeValue
// has to move i on to it; otherwise the next turn would refuse the value as an unknown option.
Reading<HistoryRequest> parseRequest(const QStringList& args)
{
    HistoryRequest request;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        static const QStringList Known = CommandOptions + QStringList{"--heat", "-m", "--meeting", "-o", "--output"};
        // Comes before the value is taken, so that a misspelt option at the very end is called
        // unknown and not blamed for a missing value.
        if (!Known.contains(arg))
            return UiError(QStringLiteral("неизвестный параметр %1").arg(arg));
        const Reading<QString> taken = takeValue(args, i);
        if (const UiError* failure = failureOf(taken))
            return *failure;
        const QString& value = std::get<QString>(taken);
        if (arg == "--heat") {
            const Reading<std::int32_t> number = toInteger(value);
            if (const UiError* failure = failureOf(number))
                return *failure;
            if (std::get<std::int32_t>(number) < 1)
                return UiError(QStringLiteral("--heat не может быть %1").arg(std::get<std::int32_t>(number)));
            request.heat = std::get<std::int32_t>(number);
            continue;
        }
        const Reading<QString> path = parseFileName(value);
        if (const UiError* failure = failureOf(path))
            return *failure;
        // A later command option replaces an earlier one together with its path, so the command
        // and the meeting it applies to stay a pair.
        if (CommandOptions.contains(arg)) {
            request.command = arg == "--undo-result" ? Command::Undo : arg == "--clear-result" ? Command::Clear
                                                                                              : Command::List;
            request.meetingPath = std::get<QString>(path);
        } else {
            (arg == "-o" || arg == "--output" ? request.outputPath : request.meetingOut) = std::get<QString>(path);
        }
    }
    // The options may come in any order, so which of them go together is judged only after the
    // loop.
    if (request.command == Command::Clear && !request.heat)
        return UiError(QStringLiteral("нужно --heat N: результат какого заезда снять для повтора"));
    if (request.command == Command::Undo && request.heat)
        return UiError(QStringLiteral("--undo-result отменяет последнее изменение результатов: --heat не нужен"));
    if (request.command != Command::List && !request.outputPath.isEmpty())
        return UiError(QStringLiteral("-o только для --history"));
    if (request.command == Command::List && !request.meetingOut.isEmpty())
        return UiError(QStringLiteral("--history ничего не записывает: -m не нужен"));
    return request;
}

// Takes no lock, since the meeting is not written back. The heat filter is optional: without it
// the whole history is listed.
int listHistory(const HistoryRequest& request)
{
    std::vector<NamedFile> outputs;
    if (!request.outputPath.isEmpty())
        outputs.push_back({QStringLiteral("-o"), request.outputPath});
    if (auto refusal = checkRunFiles({{QStringLiteral("--history"), request.meetingPath}}, outputs))
        return failedWith(*refusal);
    Reading<Meeting> read = readMeetingFile(request.meetingPath);
    if (const UiError* failure = failureOf(read))
        return failedWith(*failure);
    const Meeting& meeting = std::get<Meeting>(read);
    // In a meeting of 12 heats, 12 passes and 13 is refused. Without this check heat 13 would be
    // reported as one whose result never changed.
    if (request.heat && *request.heat > meeting.heatCount())
        return failedWith(UiError(QStringLiteral("Заезда %1 нет: заездов во встрече %2.")
                                      .arg(*request.heat)
                                      .arg(meeting.heatCount()),
                                  UiError::Kind::Refused));
    QStringList lines;
    // The stored order is kept, which puts the newest change last: runHistoryCommand takes the
    // change just made from the back of the same list.
    for (const ResultChange& change : meeting.resultHistory) {
        if (!request.heat || change.heat == *request.heat)
            lines << QString::fromStdString(resultChangeText(change));
    }
    // No matching change is an answer and not a failure: one line says so, and the exit status is
    // the same as for a full list.
    if (lines.isEmpty())
        lines << (request.heat ? QStringLiteral("Результат заезда %1 не менялся.").arg(*request.heat)
                               : QStringLiteral("Результаты не менялись."));
    if (auto failure = deliverText(request.outputPath, lines))
        return failedWith(*failure);
    return Written;
}

} // namespace

// Looks at all the arguments and not just the first, so "--heat 3 --clear-result FILE" is
// recognized too.
bool isHistoryCommand(const QStringList& arguments)
{
    return std::any_of(CommandOptions.begin(), CommandOptions.end(),
                       [&](const QString& option) { return arguments.contains(option); });
}

QString historyUsage()
{
    // The empty first line sets this text off from the usage that main prints before it.
    return QStringLiteral(
        "\n"
        "Или:           tarvelon-cli --history ВСТРЕЧА [--heat N] [-o ФАЙЛ]\n"
        "               tarvelon-cli --undo-result ВСТРЕЧА [-m ФАЙЛ]\n"
        "               tarvelon-cli --clear-result ВСТРЕЧА --heat N [-m ФАЙЛ]\n"
        "\n"
        "История результатов встречи (.tarvelon): каждая запись, правка и снятие результата\n"
        "заезда хранится в файле встречи со временем (местным) и прежним и новым порядком финиша.\n"
        "--history выводит историю (только заезда N с --heat).\n"
        "--undo-result отменяет последнее изменение результатов: заезд получает прежний результат,\n"
        "первый результат заезда снимается. Отмена тоже записывается в историю, ничего не теряется;\n"
        "следующая отмена берет изменение перед отмененным.\n"
        "--clear-result снимает результат заезда N для повтора. Последний проведенный заезд снова\n"
        "считается непроведенным; заезд, после которого уже ехали, остается проведенным без\n"
        "результата, а его повтор с теми же участниками на тех же машинах становится следующим\n"
        "заездом («заезд 9, повтор заезда 7»), номера непроведенных заездов сдвигаются на один.\n"
        "Файл встречи меняется под блокировкой, как командой --result.\n");
}

int runHistoryCommand(const QStringList& arguments)
{
    const auto parsed = parseRequest(arguments);
    if (const UiError* failure = failureOf(parsed))
        return usageFailure(*failure);
    const HistoryRequest& request = std::get<HistoryRequest>(parsed);
    if (request.command == Command::List)
        return listHistory(request);
    // Without -m the changed meeting replaces the file it was read from.
    const QString target = request.meetingOut.isEmpty() ? request.meetingPath : request.meetingOut;
    const QString option = request.command == Command::Undo ? QStringLiteral("--undo-result")
                                                            : QStringLiteral("--clear-result");
    // Read, changed and written under the lock, as a result is.
    auto read = readMeetingToChange(request.meetingPath, target, option);
    if (const UiError* failure = failureOf(read))
        return failedWith(*failure);
    // A reference, because `read` owns the locks along with the meeting. It has to stay in scope
    // until the save, or another program could change the file in between.
    Meeting& meeting = std::get<MeetingToChange>(read).meeting;
    // Taken once the locks are held, so time spent waiting for another program does not make the
    // change look older than it is.
    const std::string at = changeTimeNow().toStdString();
    if (request.command == Command::Undo) {
        if (auto refused = undoLastResultChange(meeting, at))
            return failedWith(uiErrorOf(*refused));
    } else {
        // The heat is set here, since parseRequest refuses a clearing without one.
        if (*request.heat > meeting.heatCount())
            return failedWith(UiError(QStringLiteral("Заезда %1 нет: заездов во встрече %2.")
                                          .arg(*request.heat)
                                          .arg(meeting.heatCount()),
                                      UiError::Kind::Refused));
        // Only a failure is looked at: what was cleared is read back from the history after the
        // save.
        const auto cleared = clearResultForRerun(meeting, *request.heat, at);
        if (const auto* refused = std::get_if<Failure>(&cleared))
            return failedWith(uiErrorOf(*refused));
    }
    // Saved before anything is printed, so standard output does not tell of a change that the file
    // lacks.
    if (auto failure = saveMeetingFile(target, meeting))
        return failedWith(notWritten(*failure));
    // What was done, as the history now says it.
    std::fputs((QString::fromStdString(resultChangeText(meeting.resultHistory.back())) + u'\n').toUtf8().constData(),
               stdout);
    return Written;
}
