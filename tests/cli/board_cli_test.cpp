/*
 * Runs the command-line program as a separate process with --board and checks it from outside,
 * through its HTTP answers, its standard error and its exit status. Each test starts from a
 * freshly planned meeting file in dir_. A test starts the board, waits for the announced port,
 * asks for pages over a plain socket, and ends it with a signal through stop(), which also
 * collects the outcome. Since the board works at its own pace, a change is followed by a wait for
 * its visible effect before anything is compared.
 */
#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using tarvelon::testing::CliProcessTest;
using tarvelon::testing::Outcome;
using tarvelon::testing::slurp;
using tarvelon::testing::writeFile;

// Bounds that only end a hung test; every wait ends as soon as its state is there.
constexpr auto HungAfter = std::chrono::seconds(60);

// With WNOHANG, waitid also returns 0 while the process is still running. The zeroed info then
// keeps si_pid at 0, so comparing it with pid is what tells the two apart.
bool ended(pid_t pid)
{
    siginfo_t info{};
    // WNOWAIT leaves the ended process for finish() to collect.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// GET `path` from the board on 127.0.0.1:`port`: the body, or nothing when
// the board did not answer.
std::optional<std::string> get(int port, const std::string& path)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    // Bounds each recv at five seconds, so a board that accepts but stays silent ends the read
    // loop instead of hanging the test.
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // Connection: close makes the board end the connection after its answer, and the loop
        // below takes that end as the end of the body.
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL turns a connection closed by the board into a failed send; a SIGPIPE would
        // kill the whole test program.
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
                answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    const std::size_t body = answer.find("\r\n\r\n");
    // rfind with position 0 matches at the start only, so any status but 200 gives nothing. The
    // body begins 4 bytes after the blank line is found, past its two line ends.
    if (answer.rfind("HTTP/1.1 200", 0) != 0 || body == std::string::npos)
        return std::nullopt;
    return answer.substr(body + 4);
}

class BoardCliTest : public CliProcessTest {
protected:
    BoardCliTest() : CliProcessTest("tarvelon-board-test-") {}

    fs::path meeting() const { return dir_ / "m.tarvelon"; }

    // Plans eight named drivers on four cars over eight heats, with a fixed seed. A fatal failure
    // here keeps the test body from running, so the tests can rely on the file being there.
    void SetUp() override
    {
        CliProcessTest::SetUp();
        writeFile(dir_ / "names.txt", "Анна\nБорис\nВера\nГлеб\nДина\nЕгор\nЖанна\nЗоя\n");
        const Outcome made = run({"8", "4", "8", "100", "--seed", "1", "--names", (dir_ / "names.txt").string(),
                                  "-m", meeting().string()});
        ASSERT_EQ(made.status, 0) << made.err;
    }

    // The board on this computer only, on a port the system picks.
    pid_t startBoard(std::vector<std::string> more = {})
    {
        std::vector<std::string> args{"--board", meeting().string(), "--port", "0", "--bind", "127.0.0.1"};
        args.insert(args.end(), more.begin(), more.end());
        return start(args);
    }

    // Waits until standard error holds `text` at least `times` times; false when the board ended first.
    bool waitForStderr(pid_t pid, const std::string& text, int times = 1)
    {
        // The file is read before the check for an ended process, so a message from a board that
        // wrote it and then stopped is still found. Running past the deadline also gives false.
        const auto deadline = std::chrono::steady_clock::now() + HungAfter;
        for (;;) {
            const std::string err = slurp(dir_ / "stderr");
            int found = 0;
            for (std::size_t at = err.find(text); at != std::string::npos; at = err.find(text, at + 1))
                ++found;
            if (found >= times)
                return true;
            if (ended(pid) || std::chrono::steady_clock::now() > deadline)
                return false;
            usleep(2000);
        }
    }

    // The port the board announces once it listens; 0 when it ended first.
    int waitForPort(pid_t pid)
    {
        // The announcement must be there before the port can be read. The pattern asks for the
        // slash after the digits, so a number is taken only when complete: a line with :40123/
        // gives 40123.
        if (!waitForStderr(pid, "табло открыто: "))
            return 0;
        std::smatch match;
        const std::string err = slurp(dir_ / "stderr");
        return std::regex_search(err, match, std::regex("табло открыто: http://127\\.0\\.0\\.1:([0-9]+)/"))
                   ? std::stoi(match[1].str())
                   : 0;
    }

    // Polls the board's JSON until it holds `text`; the last answer either way.
    std::string waitForBoard(int port, const std::string& text)
    {
        // A failed request counts as an empty answer and is tried again. The result may therefore
        // lack the text, or be empty, after the deadline, so callers check it themselves.
        const auto deadline = std::chrono::steady_clock::now() + HungAfter;
        std::string board;
        do {
            board = get(port, "/api/board").value_or("");
            if (board.find(text) != std::string::npos)
                break;
            usleep(20000);
        } while (std::chrono::steady_clock::now() < deadline);
        return board;
    }

    // Puts `bytes` at the meeting's path as the window and --result do: a new file renamed over it.
    void replaceMeeting(const std::string& bytes)
    {
        // The new file is written beside the old one, so the rename stays on one file system and
        // swaps them in a single step. The board can open the old bytes or the new, not a
        // half-written mix.
        writeFile(dir_ / "m.tarvelon.new", bytes);
        fs::rename(dir_ / "m.tarvelon.new", meeting());
    }

    Outcome stop(pid_t pid, int signal = SIGINT)
    {
        // The pid still belongs to this board even if it has already ended, because ended() leaves
        // it uncollected until finish().
        kill(pid, signal);
        return finish(pid);
    }
};

// Gives an empty string when the answer has no serial.
std::string serialOf(const std::string& board)
{
    std::smatch match;
    return std::regex_search(board, match, std::regex("\"serial\":\"([^\"]+)\"")) ? match[1].str() : std::string();
}

// A race day through the board: results stored by another process reach
// the phones, a broken or vanished file never does (the last good version
// stays), and a good one after it is followed again.
TEST_F(BoardCliTest, FollowsTheMeetingFileAndShowsOnlyVersionsReadWhole)
{
    const std::string before = slurp(meeting());
    const pid_t board = startBoard();
    const int port = waitForPort(board);
    ASSERT_NE(port, 0) << slurp(dir_ / "stderr");
    EXPECT_NE(get(port, "/").value_or("").find("<html"), std::string::npos);
    // The comma after the number matters: without it, heat 1 would also match 10 or 12.
    EXPECT_NE(waitForBoard(port, "\"nowHeat\":1,").find("\"name\":\"Анна\""), std::string::npos);

    const Outcome first = run({"--result", meeting().string(), "--heat", "1", "1 2 3 4"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string afterFirst = waitForBoard(port, "\"last\":{\"corrected\":false,\"heat\":1,");
    ASSERT_NE(afterFirst.find("\"nowHeat\":2,"), std::string::npos) << afterFirst;
    // The day with just heat 1 stored. Every round below starts from these bytes and returns to
    // them.
    const std::string goodBytes = slurp(meeting());

    // The first two troubles share one message, so its mere presence in standard error proves
    // nothing in the second round.
    const struct {
        const char* what;
        std::string bytes; // empty: the file is removed
        std::string said;
    } troubles[] = {
        {"cut off", goodBytes.substr(0, goodBytes.size() / 2), "новую версию файла встречи прочитать не удалось"},
        {"not a meeting", "garbage\n", "новую версию файла встречи прочитать не удалось"},
        {"removed", "", "больше нет"},
    };
    for (const auto& trouble : troubles) {
        SCOPED_TRACE(trouble.what);
        const std::string shown = get(port, "/api/board").value_or("");
        // Counted before the file is touched; counted afterwards, the new message might already be
        // included and the wait for one more would run to its end. If it was said once before, the
        // wait is for the second.
        const int saidBefore = [&] {
            const std::string err = slurp(dir_ / "stderr");
            int n = 0;
            for (std::size_t at = err.find(trouble.said); at != std::string::npos; at = err.find(trouble.said, at + 1))
                ++n;
            return n;
        }();
        if (trouble.bytes.empty())
            fs::remove(meeting());
        else
            replaceMeeting(trouble.bytes);
        // The message shows that the board has met the bad version. Only after that does an
        // unchanged answer mean that it was turned down and not merely still unread.
        ASSERT_TRUE(waitForStderr(board, trouble.said, saidBefore + 1)) << slurp(dir_ / "stderr");
        EXPECT_EQ(get(port, "/api/board").value_or(""), shown) << "the phones keep the last good version";

        // Storing a result needs a readable meeting, so the good bytes go back first. They hold no
        // result for heat 2, which is why the board must show it as new, not corrected, in every
        // round.
        replaceMeeting(goodBytes);
        const Outcome next = run({"--result", meeting().string(), "--heat", "2", "4 3 2 1"});
        ASSERT_EQ(next.status, 0) << next.err;
        const std::string followed = waitForBoard(port, "\"last\":{\"corrected\":false,\"heat\":2,");
        EXPECT_NE(followed.find("\"nowHeat\":3,"), std::string::npos) << followed;
        EXPECT_NE(serialOf(followed), serialOf(shown));
        replaceMeeting(goodBytes);
        // Waits for heat 1 to be the last result again; otherwise the next round could take the
        // heat 2 version as the one shown and then see it change.
        waitForBoard(port, "\"last\":{\"corrected\":false,\"heat\":1,");
    }

    // Read while the board still runs, so the comparison after the stop also covers what it does
    // on closing.
    const std::string last = slurp(meeting());
    const Outcome stopped = stop(board);
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_NE(stopped.err.find("табло закрыто"), std::string::npos) << stopped.err;
    EXPECT_EQ(slurp(meeting()), last) << "the board never writes the file";
    EXPECT_NE(before, last);
}

TEST_F(BoardCliTest, CtrlCAndAServiceManagersStopEndItCleanly)
{
    // Both signals must lead to an orderly end: status 0 and the closing message. Waiting for the
    // port first makes the signal meet a board that is already serving.
    for (const int signal : {SIGINT, SIGTERM}) {
        const pid_t board = startBoard();
        ASSERT_NE(waitForPort(board), 0) << slurp(dir_ / "stderr");
        const Outcome stopped = stop(board, signal);
        EXPECT_EQ(stopped.status, 0) << signal << ": " << stopped.err;
        EXPECT_NE(stopped.err.find("табло закрыто"), std::string::npos) << stopped.err;
    }
}

// A board that cannot start says why and ends with the status of other refusals.
TEST_F(BoardCliTest, ABoardThatCannotStartSaysWhy)
{
    // A port this test holds open on the loopback address.
    const int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening, and not just binding, keeps the port taken even for a program that sets
    // SO_REUSEADDR.
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t length = sizeof address;
    // The port was left at 0 for the system to choose, so its number has to be asked for.
    getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string taken = std::to_string(ntohs(address.sin_port));

    // JSON that breaks off after its first member, so the file exists but cannot be parsed.
    writeFile(dir_ / "broken.tarvelon", "{\"format\": 1, ");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{"--board", meeting().string(), "--bind", "127.0.0.1", "--port", taken},
         "Порт " + taken + " занят другой программой. Укажите другой порт (--port) или адрес (--bind)."},
        {{"--board", (dir_ / "broken.tarvelon").string(), "--bind", "127.0.0.1", "--port", "0"}, "broken.tarvelon"},
        {{"--board", (dir_ / "none.tarvelon").string(), "--bind", "127.0.0.1", "--port", "0"}, "none.tarvelon"},
        {{"--board", meeting().string(), "--port", "65536"}, "после --port нужен номер порта от 0 до 65535"},
        {{"--board", meeting().string(), "--bind", "табло"}, "после --bind нужен IP-адрес"},
        {{"--board", meeting().string(), "--heat", "2"}, "с --board неизвестен параметр --heat"},
        {{"--board"}, "после --board нужно значение"},
    };
    // These boards end by themselves, so run() collects them without a signal. The missing
    // announcement shows that the refusal came before the board opened.
    for (const auto& c : refused) {
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 2) << c.message << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("табло открыто"), std::string::npos) << outcome.err;
    }
    close(holder);
}

} // namespace
