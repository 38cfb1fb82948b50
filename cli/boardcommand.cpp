/*
 * Runs the network board from a meeting file, without a window, until SIGINT or SIGTERM.
 * runBoardCommand() parses the arguments, sets up the signal pipe, starts the follower that passes
 * each meeting it reads to the server, and opens the port last. The signal handler writes a byte
 * to signalPipe, whose read end is watched by a notifier that quits the event loop; control then
 * comes back to close the server.
 */
#include "cli/boardcommand.h"

#include "base/numbertexts.h"
#include "board/boardserver.h"
#include "cli/clicommon.h"
#include "cli/meetingfollower.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

using namespace tarvelon;

namespace {

constexpr quint16 DefaultPort = 8080;

struct BoardRequest {
    QString meetingPath;
    quint16 port = DefaultPort;
    QHostAddress address{QHostAddress::AnyIPv4};
};

Reading<BoardRequest> parseBoard(const QStringList& args)
{
    BoardRequest request;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg != "--board" && arg != "--port" && arg != "--bind")
            return UiError(QStringLiteral("с --board неизвестен параметр %1").arg(arg));
        const Reading<QString> taken = takeValue(args, i);
        if (const UiError* failure = failureOf(taken))
            return *failure;
        const QString& value = std::get<QString>(taken);
        if (arg == "--board") {
            const Reading<QString> path = parseFileName(value);
            if (const UiError* failure = failureOf(path))
                return *failure;
            request.meetingPath = std::get<QString>(path);
        } else if (arg == "--port") {
            const std::optional<std::int32_t> port = valueOf(toInteger(value));
            // Checked before the cast: quint16 would turn 65536 into 0, which means any free port.
            if (!port || *port < 0 || *port > 65535)
                return UiError(QStringLiteral("после --port нужен номер порта от 0 до 65535 (0 — любой свободный)"));
            request.port = static_cast<quint16>(*port);
        } else {
            // QHostAddress reads numeric addresses and looks up no names, so a host name ends as
            // null and is refused.
            const QHostAddress address(value);
            if (address.isNull())
                return UiError(QStringLiteral("после --bind нужен IP-адрес этого компьютера, например 192.168.1.20 "
                                              "или 0.0.0.0 (все адреса): %1")
                                   .arg(value));
            request.address = address;
        }
    }
    return request;
}

// Ctrl-C and SIGTERM end the event loop through a pipe: the handler may only
// write, and the loop reads the pipe like any other event.
int signalPipe[2] = {-1, -1};

extern "C" void onStopSignal(int)
{
    const char byte = 1;
    // write() may be called from a signal handler. Its result can be dropped: the pipe fails as
    // full only when bytes that wake the loop are already in it.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

bool catchStopSignals()
{
    // The pipe must exist before the handlers that write to it. O_NONBLOCK keeps a handler from
    // hanging on a full pipe, and O_CLOEXEC keeps both ends out of programs started from here.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets a restartable system call go on after the signal instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

} // namespace

bool isBoardCommand(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--board"));
}

QString boardUsage()
{
    return QStringLiteral(
        "\n"
        "Или:           tarvelon-cli --board ВСТРЕЧА [--port ПОРТ] [--bind АДРЕС]\n"
        "\n"
        "Табло в сети без окна программы: те же страницы для телефонов и телевизора, что\n"
        "открывает «Табло в сети», по файлу встречи (.tarvelon), пока программу не остановят\n"
        "(Ctrl-C или SIGTERM). Файл встречи только читается: когда его сохраняет окно (в том\n"
        "числе в общей папке) или --result, табло показывает новую версию; версию, которую\n"
        "прочитать нельзя, табло не показывает и говорит об этом в стандартный поток ошибок.\n"
        "  --port ПОРТ         порт табло (по умолчанию 8080; 0 — любой свободный)\n"
        "  --bind АДРЕС        ждать только на этом адресе (127.0.0.1 — только этот компьютер);\n"
        "                      по умолчанию на всех адресах IPv4\n"
        "Адреса табло — в строке «табло открыто: …» в стандартном потоке ошибок.\n");
}

int runBoardCommand(const QStringList& arguments)
{
    const auto parsed = parseBoard(arguments);
    if (const UiError* failure = failureOf(parsed))
        return usageFailure(*failure);
    const auto& request = std::get<BoardRequest>(parsed);
    if (!catchStopSignals())
        return failedWith(UiError(QStringLiteral("не удалось перехватить Ctrl-C"), UiError::Kind::NotDone));
    // A signal that comes while the board is still starting is not lost: its byte waits in the
    // pipe until exec() runs the notifier.
    QSocketNotifier stopped(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopped, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });

    BoardServer server;
    // The first version is shown without a message; the line about the open board follows instead.
    bool firstShown = false;
    MeetingFollower follower(
        request.meetingPath,
        [&](const Meeting& meeting) {
            server.show(meeting, 0);
            if (firstShown)
                printError(QStringLiteral("табло показывает новую версию файла встречи: проведено заездов %1 из %2")
                               .arg(meeting.racedHeats)
                               .arg(meeting.heatCount()));
            firstShown = true;
        },
        [](const QString& message) { printError(message); });
    // Started before the server, so a failure here ends the command with no port opened.
    if (const auto failure = follower.start())
        return failedWith(*failure);
    if (const auto failure =
            server.start(request.port, request.address,
                         QStringLiteral("Укажите другой порт (--port) или адрес (--bind).")))
        return failedWith(*failure);
    printError(QStringLiteral("табло открыто: %1 (Ctrl-C — закрыть)").arg(server.addresses().join(QStringLiteral(", "))));
    std::fflush(stderr);
    // Blocks until the notifier calls quit(). The lambdas above hold references to server and
    // firstShown, which live until this function returns.
    QCoreApplication::exec();
    server.stop();
    printError(QStringLiteral("табло закрыто"));
    return Written;
}
