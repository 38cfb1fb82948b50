/*
 * Swaps two seats of a saved meeting, or takes back its last edit, and writes the meeting again.
 * The command line is first parsed into an EditRequest, whose checks need no meeting. The meeting
 * is then read for changing, edited in memory and saved as the last step, so a refusal on the way
 * leaves the file as it was. A swap goes through previewSwap first, because its cost is printed
 * before anything is changed.
 */
#include "cli/editcommand.h"

#include "base/changetime.h"
#include "base/filefailure.h"
#include "base/meetingfile.h"
#include "base/numbertexts.h"
#include "cli/clicommon.h"
#include "cli/filechecks.h"
#include "cli/meetinglock.h"
#include "cli/reportoutput.h"
#include "engine/day/heatedits.h"
#include "engine/day/meeting.h"


#include <cstdio>
#include <optional>
#include <variant>

using namespace tarvelon;

namespace {

struct EditRequest {
    bool undo = false;
    bool dryRun = false;
    QString meetingPath;
    QString meetingOut; // -m: elsewhere than the meeting read
    // Left empty when the option is not given, so that the checks after the loop can tell a
    // missing number from a typed one.
    std::optional<std::int32_t> heat, car, withHeat, withCar;
};

Reading<EditRequest> parseEdit(const QStringList& args)
{
    EditRequest request;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--dry-run") {
            request.dryRun = true;
            continue;
        }
        static const QStringList Known = {"--swap", "--undo-edit", "--heat", "--car", "--with-heat", "--with-car",
                                          "-m",     "--meeting"};
        // Tested before a value is taken, so that a mistyped option at the end of the line is
        // reported as unknown and not as lacking its value.
        if (!Known.contains(arg))
            return UiError(QStringLiteral("неизвестный параметр %1").arg(arg));
        const Reading<QString> taken = takeValue(args, i);
        if (const UiError* failure = failureOf(taken))
            return *failure;
        const QString& value = std::get<QString>(taken);
        if (arg == "--swap" || arg == "--undo-edit" || arg == "-m" || arg == "--meeting") {
            const Reading<QString> path = parseFileName(value);
            if (const UiError* failure = failureOf(path))
                return *failure;
            if (arg == "-m" || arg == "--meeting") {
                request.meetingOut = std::get<QString>(path);
            } else {
                // The mode and the path are set together: if --swap and --undo-edit are both
                // given, the later one decides both.
                request.undo = arg == "--undo-edit";
                request.meetingPath = std::get<QString>(path);
            }
            continue;
        }
        const Reading<std::int32_t> number = toInteger(value);
        if (const UiError* failure = failureOf(number))
            return *failure;
        // Heats and cars count from 1, so 0 and negative numbers are refused here. How many heats
        // and cars there are is not known until the meeting is read.
        if (std::get<std::int32_t>(number) < 1)
            return UiError(QStringLiteral("%1 не может быть %2").arg(arg).arg(std::get<std::int32_t>(number)));
        (arg == "--heat"        ? request.heat
         : arg == "--car"       ? request.car
         : arg == "--with-heat" ? request.withHeat
                                : request.withCar) = std::get<std::int32_t>(number);
    }
    // --with-heat is not demanded, because runEditCommand puts the heat of --heat in its place.
    // The other three must be there: they are dereferenced later without another test.
    if (!request.undo && (!request.heat || !request.car || !request.withCar))
        return UiError(QStringLiteral("нужны --heat H --car C и --with-car C2 (и --with-heat H2 для другого заезда): "
                                      "--swap ВСТРЕЧА --heat 9 --car 3 --with-heat 12 --with-car 1"));
    if (request.undo && (request.heat || request.car || request.withHeat || request.withCar))
        return UiError(QStringLiteral("--undo-edit отменяет последнюю правку: заезд и машина не нужны"));
    return request;
}

void printLine(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
}

} // namespace

bool isEditCommand(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--swap")) || arguments.contains(QStringLiteral("--undo-edit"));
}

QString editUsage()
{
    return QStringLiteral(
        "\n"
        "Или:           tarvelon-cli --swap ВСТРЕЧА --heat H --car C [--with-heat H2] --with-car C2\n"
        "                            [--dry-run] [-m ФАЙЛ]\n"
        "               tarvelon-cli --undo-edit ВСТРЕЧА [-m ФАЙЛ]\n"
        "\n"
        "Правки заездов, которые еще не проведены. --swap меняет местами гонщиков машины C\n"
        "заезда H и машины C2 заезда H2 (без --with-heat — того же заезда); на пустое место\n"
        "гонщик просто пересаживается. Сначала выводится, чего обмен стоит: оценка до → после,\n"
        "сколько пар перестанут встречаться, на сколько больше заездов подряд. Обмен\n"
        "отклоняется (код 2), если гонщик попал бы дважды в один заезд, ехал бы на машине\n"
        "чаще честной доли или заезд уже проведен. --dry-run только выводит цену, файл не меняется.\n"
        "--undo-edit отменяет последнюю правку, пока ни у одного из измененных ею заездов нет\n"
        "результата. Файл встречи меняется под блокировкой, как у --result.\n");
}

int runEditCommand(const QStringList& arguments)
{
    const auto parsed = parseEdit(arguments);
    if (const UiError* failure = failureOf(parsed))
        return usageFailure(*failure);
    const EditRequest& request = std::get<EditRequest>(parsed);
    // Without -m the meeting is written back over the file it was read from.
    const QString target = request.meetingOut.isEmpty() ? request.meetingPath : request.meetingOut;
    // Read, changed and written under the lock, as a result is.
    auto read = readMeetingToChange(request.meetingPath, target, QStringLiteral("--meeting"), !request.dryRun);
    if (const UiError* failure = failureOf(read))
        return failedWith(*failure);
    // A reference into `read`, not a copy: the edits below land in the object that `read` keeps
    // alive until the function returns, and the same object is saved.
    Meeting& meeting = std::get<MeetingToChange>(read).meeting;

    if (request.undo) {
        // Copied out before undoLastEdit changes the meeting, since the line that names the edit
        // is printed afterwards. back() needs an element, hence the test for an empty list.
        const QString description =
            meeting.edits.empty() ? QString() : QString::fromStdString(meeting.edits.back().description);
        if (auto refused = undoLastEdit(meeting))
            return failedWith(uiErrorOf(*refused));
        printLine(QStringLiteral("Отменено: %1").arg(description));
    } else {
        const SeatRef first{*request.heat, *request.car};
        // Without --with-heat both seats lie in one heat: --heat 9 --car 3 --with-car 1 gives the
        // seats {9, 3} and {9, 1}; adding --with-heat 12 makes the second {12, 1}.
        const SeatRef second{request.withHeat.value_or(*request.heat), *request.withCar};
        const auto preview = previewSwap(meeting, first, second);
        if (const auto* refused = std::get_if<Failure>(&preview))
            return failedWith(uiErrorOf(*refused));
        const SwapPreview& swap = std::get<SwapPreview>(preview);
        printLine(QString::fromStdString(swap.description));
        printLine(QString::fromStdString(editCostText(swap.cost)));
        // The description and the cost are out by now; leaving here skips both swapSeats and the
        // save, so a trial swap ends with status 0 and no change.
        if (request.dryRun)
            return Written;
        const std::string at =
            changeTimeNow().toStdString();
        // swapSeats can refuse even after a good preview; returning then keeps the meeting from
        // being saved.
        if (auto refused = swapSeats(meeting, first, second, at))
            return failedWith(uiErrorOf(*refused));
    }
    // The lines on standard output come before the save, so the exit status tells a script whether
    // the edit was kept: notWritten makes a failed save status 1.
    if (auto failure = saveMeetingFile(target, meeting))
        return failedWith(notWritten(*failure));
    return Written;
}
