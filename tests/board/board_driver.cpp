// Hosts the board's server over a known meeting for the browser test: prints
// "port N" once it listens, then reads commands from standard input —
// "result H CARS..." stores heat H's result (cars in finishing order),
// "finals N" builds N mains finals, "final H CARS..." stores final heat H's
// result, each then shown — answering "ok" or "error ..." on a line. Ends at
// end of input.
#include "board/boardserver.h"
#include "base/uierror.h"
#include "tests/board/boardmeeting.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

using namespace tarvelon;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Meeting meeting = boardMeeting();
    BoardServer server;
    server.show(meeting, 0);
    if (const auto failure = server.start(0)) {
        std::cerr << failure->message().toStdString() << '\n';
        return 1;
    }
    std::cout << "port " << server.port() << std::endl;

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            const std::size_t verbEnd = line.find(' ');
            const std::string verb = line.substr(0, verbEnd);
            const std::string rest = verbEnd == std::string::npos ? std::string() : line.substr(verbEnd + 1);
            const std::size_t space = rest.find(' ');
            const int number = std::atoi(rest.substr(0, space).c_str());
            const std::string cars = space == std::string::npos ? std::string() : rest.substr(space + 1);
            std::string failure;
            if (verb == "result")
                failure = cars.empty() ? "no cars" : storeTyped(meeting, number, cars);
            else if (verb == "final")
                failure = cars.empty() ? "no cars" : storeTypedFinal(meeting, number, cars);
            else if (verb == "finals")
                failure = buildFinals(meeting, number);
            else
                failure = "unknown command";
            if (!failure.empty()) {
                std::cout << "error " << failure << std::endl;
                continue;
            }
            server.show(meeting, 0);
            std::cout << "ok" << std::endl;
        }
    });
    return app.exec();
}
