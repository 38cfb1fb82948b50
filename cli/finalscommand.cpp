/*
 * Builds the finals of a saved meeting from the command line's setup, and stores the typed result
 * of a final heat for callers that hold a meeting. For the finals, the options fill a FinalsSetup,
 * seedFinals works the heats out from the meeting, and the meeting is saved before the heats are
 * printed. storeTypedFinalResult changes only the meeting in memory, so its caller has to save it.
 */
#include "cli/finalscommand.h"

#include "base/filefailure.h"
#include "base/meetingfile.h"
#include "base/numbertexts.h"
#include "cli/clicommon.h"
#include "cli/filechecks.h"
#include "cli/meetinglock.h"
#include "engine/day/finals.h"
#include "engine/day/results.h"

#include <cstdio>
#include <variant>

using namespace tarvelon;

namespace {

struct FinalsRequest {
    QString meetingPath;
    QString meetingOut; // -m: elsewhere than the meeting read
    FinalsSetup setup;
    // Kept apart from setup.finals, so that a missing --mains is known without giving some number
    // of finals the meaning "not given".
    bool mainsGiven = false;
};

Reading<FinalsRequest> parseRequest(const QStringList& args)
{
    FinalsRequest request;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--series") {
            request.setup.series = true;
            continue;
        }
        static const QStringList Known = {"--finals", "--mains", "--ladder", "--draw", "--cut", "-m", "--meeting"};
        // --series is handled above because it takes no value; each option in this list is
        // followed by one, which takeValue fetches below.
        if (!Known.contains(arg))
            return UiError(QStringLiteral("неизвестный параметр %1").arg(arg));
        const Reading<QString> taken = takeValue(args, i);
        if (const UiError* failure = failureOf(taken))
            return *failure;
        const QString& value = std::get<QString>(taken);
        if (arg == "--finals" || arg == "-m" || arg == "--meeting") {
            const Reading<QString> path = parseFileName(value);
            if (const UiError* failure = failureOf(path))
                return *failure;
            (arg == "--finals" ? request.meetingPath : request.meetingOut) = std::get<QString>(path);
        } else if (arg == "--mains" || arg == "--ladder") {
            const Reading<std::int32_t> number = toInteger(value);
            if (const UiError* failure = failureOf(number))
                return *failure;
            // Only the form of the number is checked here. The meeting has not been read yet, so
            // whether the number suits it cannot be told at this point.
            if (arg == "--mains") {
                request.setup.finals = std::get<std::int32_t>(number);
                request.mainsGiven = true;
            } else {
                request.setup.moveUp = std::get<std::int32_t>(number);
            }
        } else if (arg == "--draw") {
            const Reading<std::int32_t> seed = toInteger(value);
            // The failure is tested first, since std::get on a failed reading would throw. The
            // seed is read as a signed 32-bit number, so it runs from 0 to 2147483647 and the cast
            // to unsigned keeps its value.
            if (failureOf(seed) || std::get<std::int32_t>(seed) < 0)
                return UiError(QStringLiteral("--draw — число жребия от 0: %1").arg(value));
            request.setup.carChoice = CarChoice::Draw;
            request.setup.drawSeed = static_cast<std::uint32_t>(std::get<std::int32_t>(seed));
        } else {
            // Empty parts are dropped and spaces around a number trimmed: "4, 7,,9" gives 4, 7 and
            // 9. The numbers are appended, so a second --cut adds to the first.
            for (const QString& part : value.split(u',', Qt::SkipEmptyParts)) {
                const Reading<std::int32_t> number = toInteger(part.trimmed());
                if (failureOf(number))
                    return UiError(QStringLiteral("--cut — номера участников через запятую: %1").arg(value));
                request.setup.chosenAtCut.push_back(std::get<std::int32_t>(number));
            }
        }
    }
    // Checked after the whole line is read, because the options may come in any order.
    if (!request.mainsGiven)
        return UiError(QStringLiteral("нужно --mains N: сколько финалов (A, B, ...) строить"));
    return request;
}

std::string nameOf(const Meeting& meeting, std::int32_t participant)
{
    // Participants count from 1 and names from 0: participant 4 has names[3] and is shown as "4
    // Глеб". A number past the end of the names, or an empty name, gives the number alone.
    const auto i = static_cast<std::size_t>(participant - 1);
    const std::string name = i < meeting.names.size() ? meeting.names[i] : std::string();
    return std::to_string(participant) + (name.empty() ? "" : " " + name);
}

// The finals' heats as the operator calls them: "1. Финал B: 1 — 4 Глеб, 2 — 5, 3 — 6"
// (car — participant; "—" for a seat still to come up from below).
void printFinals(const Meeting& meeting)
{
    QStringList lines{QString::fromStdString(finalsFormatText(meeting.finals, meeting.cars))};
    const auto& heats = meeting.finals.heats;
    for (std::size_t h = 0; h < heats.size(); ++h) {
        std::string line = std::to_string(h + 1) + ". " + finalHeatName(meeting.finals, heats[h]) + ":";
        // A seat's place in the list is its car: index 0 is car 1. With the seats 4, 0, 6 the heat
        // reads "1 — 4 …, 2 — —, 3 — 6 …", the 0 being a seat not filled yet.
        for (std::size_t c = 0; c < heats[h].seats.size(); ++c) {
            const std::int32_t p = heats[h].seats[c];
            line += (c > 0 ? ", " : " ") + std::to_string(c + 1) + " — " + (p > 0 ? nameOf(meeting, p) : "—");
        }
        lines << QString::fromStdString(line);
    }
    // Joining puts line ends only between the lines, so the last one is added by hand.
    std::fputs((lines.join(u'\n') + u'\n').toUtf8().constData(), stdout);
}

} // namespace

bool isFinalsCommand(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--finals"));
}

QString finalsUsage()
{
    return QStringLiteral(
        "\n"
        "Или:           tarvelon-cli --finals ВСТРЕЧА --mains N [--ladder K] [--series] [--draw ЧИСЛО]\n"
        "                            [--cut НОМЕРА] [-m ФАЙЛ]\n"
        "\n"
        "Финалы по итогам всех заездов встречи (.tarvelon): лучшие M (M — число машин) едут в\n"
        "финале A, следующие M — в финале B, и так N финалов; последний может быть неполным.\n"
        "Ушедшие не попадают в финалы. Финалы записываются в файл встречи (или файл -m) и\n"
        "выводятся по заездам: номер заезда финалов, финал, машина — участник.\n"
        "  --ladder K      лесенка: K (1 или 2) лучших каждого финала выходят в финал выше;\n"
        "                  финалы едут снизу вверх (C, B, A)\n"
        "  --series        каждый финал — серия из M заездов: каждый финалист едет на каждой\n"
        "                  машине по разу, итог — сумма очков (рекомендуется, если есть время)\n"
        "  --draw ЧИСЛО    машины в финале из одного заезда по жребию с этим числом (повторяемо);\n"
        "                  без него машины выбирают по местам в заездах\n"
        "  --cut НОМЕРА    кто едет, если место на границе финала делят несколько участников и\n"
        "                  мест на всех нет: номера через запятую\n"
        "Результат финального заезда N: tarvelon-cli --result ВСТРЕЧА --final N \"ПОРЯДОК\".\n"
        "--standings показывает итоговые места: сначала по финалам, затем по заездам.\n"
        "Формат и посев после первого результата финалов не меняются.\n");
}

// Reads the typing against the seats of that heat, refuses it if anything is left untyped, prints
// the warnings and only then stores the result. Each refusal before the store leaves the meeting
// as it was. Saving is up to the caller.
std::optional<UiError> storeTypedFinalResult(Meeting& meeting, std::int32_t heat, const QString& typing)
{
    const auto count = static_cast<std::int32_t>(meeting.finals.heats.size());
    // The caller must pass a heat from 1, as only the upper end is tested here. A meeting without
    // finals has a count of 0, so every such number is refused.
    if (heat > count)
        return UiError(QStringLiteral("Финального заезда %1 нет: финальных заездов %2.").arg(heat).arg(count));
    const auto parsed = parseResult(typing.toStdString(), finalHeatSeatsOf(meeting, heat));
    if (const auto* refused = std::get_if<Failure>(&parsed))
        return UiError(QStringLiteral("финальный заезд %1: %2").arg(heat).arg(QString::fromStdString(refused->message)));
    const ParsedResult& read = std::get<ParsedResult>(parsed);
    // A typing can parse and still be incomplete. What is left untyped is a refusal here, unlike
    // the warnings below, which are printed and do not stop the store.
    if (!read.untyped.empty())
        return UiError(QStringLiteral("финальный заезд %1: %2")
                           .arg(heat)
                           .arg(QString::fromStdString(untypedRefusal(read.untyped))));
    // The warnings go to standard error, which keeps them out of the results a script reads from
    // standard output.
    for (const ResultWarning& warning : read.warnings)
        printError(QStringLiteral("внимание: финальный заезд %1: %2").arg(heat).arg(QString::fromStdString(warning.message)));
    if (auto refused = storeFinalResult(meeting, heat, read.result))
        return uiErrorOf(*refused);
    return std::nullopt;
}

int runFinalsCommand(const QStringList& arguments)
{
    const auto parsed = parseRequest(arguments);
    if (const UiError* failure = failureOf(parsed))
        return usageFailure(*failure);
    const FinalsRequest& request = std::get<FinalsRequest>(parsed);
    const QString target = request.meetingOut.isEmpty() ? request.meetingPath : request.meetingOut;
    // Read, changed and written under the lock, as a result is.
    auto read = readMeetingToChange(request.meetingPath, target, QStringLiteral("--finals"));
    if (const UiError* failure = failureOf(read))
        return failedWith(*failure);
    Meeting& meeting = std::get<MeetingToChange>(read).meeting;
    // There are three outcomes: a refusal, a tie at the cut that the operator must settle, or the
    // finals. The first two return before meeting.finals is touched.
    const auto seeded = seedFinals(meeting, request.setup);
    if (const auto* refused = std::get_if<Failure>(&seeded))
        return failedWith(uiErrorOf(*refused));
    // The operator settles the tie by running the command again with --cut, whose numbers reach
    // seedFinals as setup.chosenAtCut.
    if (const auto* runOff = std::get_if<CutRunOff>(&seeded))
        return failedWith(UiError(
            QStringLiteral("%1 Укажите их: --cut НОМЕР.").arg(QString::fromStdString(runOff->message))));
    // The new finals replace the stored ones as a whole; nothing is merged.
    meeting.finals = std::get<Finals>(seeded);
    if (auto failure = saveMeetingFile(target, meeting))
        return failedWith(notWritten(*failure));
    // Printed only after the save, so heats on standard output are heats that the file holds.
    printFinals(meeting);
    return Written;
}
