#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pty.h>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using tarvelon::testing::CliProcessTest;
using tarvelon::testing::Outcome;
using tarvelon::testing::slurp;

// The saved report's bytes as a terminal shows them: CR LF as LF, and the
// Windows-1251 letters А..я, all the report uses, as UTF-8.
std::string utf8WithLineFeeds(const std::string& windows1251)
{
    std::string text;
    for (const char c : windows1251) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r')
            continue;
        if (byte < 0x80) {
            text += c;
        } else if (byte >= 0xC0) {
            const unsigned code = 0x410u + (byte - 0xC0u);
            text += static_cast<char>(0xC0u | (code >> 6));
            text += static_cast<char>(0x80u | (code & 0x3Fu));
        } else {
            text += '?';
        }
    }
    return text;
}

class CliTest : public CliProcessTest {
protected:
    CliTest() : CliProcessTest("tarvelon-cli-test-") {}

    // Runs with standard output into a pipe; gives what came through it.
    std::string runIntoPipe(const std::vector<std::string>& args)
    {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        std::vector<std::string> all = argvOf(args);
        std::vector<char*> argv = pointersTo(all);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, TARVELON_CLI, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        const std::string out = drain(ends[0]);
        close(ends[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return out;
    }

    // Runs with standard output on a pseudo-terminal that passes bytes as
    // written (no LF to CR LF), standard error discarded; gives what it showed.
    std::string runOnTerminal(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = argvOf(args);
        std::vector<char*> argv = pointersTo(all);
        termios raw{};
        cfmakeraw(&raw);
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            execve(TARVELON_CLI, argv.data(), environ);
            _exit(127);
        }
        EXPECT_GT(pid, 0);
        const std::string out = drain(master);
        close(master);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return out;
    }

    // Reads until the writer is gone; a pseudo-terminal says so with EIO.
    static std::string drain(int fd)
    {
        std::string bytes;
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0)
                bytes.append(buffer, static_cast<std::size_t>(n));
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
        return bytes;
    }
};

// "Стартовые позиции по заездам:" and "Очки за гонку:" as Windows-1251 bytes.
const std::string HeaderBytes = "\xD1\xF2\xE0\xF0\xF2\xEE\xE2\xFB\xE5 \xEF\xEE\xE7\xE8\xF6\xE8\xE8 "
                                "\xEF\xEE \xE7\xE0\xE5\xE7\xE4\xE0\xEC:";
const std::string PointsBytes = "\xCE\xF7\xEA\xE8 \xE7\xE0 \xE3\xEE\xED\xEA\xF3:";

TEST_F(CliTest, WritesTheReportAsTheSaveCommandWould)
{
    // One participant in one car: the only possible grid.
    const std::string expected = "\r\n" + HeaderBytes + "\r\n" + "1.   1   \r\n"
                                 + "\xCF\xEE\xE2\xF2\xEE\xF0\xEE\xE2 - 0.\r\n"
                                 + "\xCF\xF0\xEE\xEF\xF3\xF1\xEA\xEE\xE2 - 0.\r\n" + "\r\n" + PointsBytes + "\r\n"
                                 + "1. 100\r\n";
    const Outcome toStdout = run({"1", "1", "1", "5"});
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, expected);
    EXPECT_EQ(toStdout.err, "") << "nothing on a standard error that is not a terminal";

    const fs::path file = dir_ / "grid.txt";
    const Outcome toFile = run({"1", "1", "1", "5", "-o", file.string()});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(slurp(file), expected);
}

TEST_F(CliTest, AFixedSeedGivesTheSameReportOnAnyNumberOfThreads)
{
    const Outcome one = run({"16", "4", "16", "2000", "--seed", "7", "--threads", "1"});
    const Outcome two = run({"16", "4", "16", "2000", "--seed", "7", "--threads", "2"});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(one.out, two.out);
    EXPECT_NE(one.out.find("\r\n16.  "), std::string::npos);
    EXPECT_EQ(one.out.substr(one.out.size() - 7), "16. 1\r\n");
}

TEST_F(CliTest, RefusesBadInputWithStatusTwoAndWritesNothing)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"4", "5", "4", "10"}, "Число машин не может быть больше числа участников!"},
        {{"50", "41", "50", "10"}, "Число машин не может быть больше 40!"},
        {{"600", "4", "1200", "10"}, "Число заездов не может быть больше 1000!"},
        {{"7", "4", "8", "10"}, "K × M должно делиться на N"},
        {{"15", "3", "34", "10"}, "K × M должно делиться на N"},
        {{"16", "4", "16", "1e17"}, "Перебор не может быть больше 9007199254740992!"},
        {{"abc", "4", "16", "10"}, "'abc' is not a valid integer value"},
        {{"16", "4", "16", "1,5"}, "'1,5' is not a valid floating point value"},
        {{"16", "4", "16"}, "нужны четыре числа"},
        {{"16", "4", "16", "10", "--bogus"}, "неизвестный параметр --bogus"},
        {{"16", "4", "16", "10", "--threads", "0"}, "число потоков"},
        // Without tries only an earlier grid of the same counts could be shown, and there is none.
        {{"16", "4", "16", "0"}, "Нет расстановки для этих чисел: задайте перебор не меньше 1."},
        {{"16", "4", "16", "-5"}, "Нет расстановки для этих чисел: задайте перебор не меньше 1."},
        {{"16", "4", "16", "10", "--improve", "-1"}, "от 0 до 86400 секунд"},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.insert(args.end(), {"-o", (dir_ / "out.txt").string()});
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(dir_ / "out.txt")) << c.message;
    }
}

// A failure is said in one line of its own; only a command line that asks
// for nothing sensible adds where the help is. A refusal before any work
// ends with 2, a write that fails on the way with 1.
TEST_F(CliTest, EachFailureEndsWithItsLineAndTheStatusOfItsKind)
{
    const std::string none = (dir_ / "none.txt").string();
    const std::string out = (dir_ / "out.txt").string();
    struct Case {
        std::vector<std::string> args;
        rlim_t fileSizeLimit; // for every file the runner writes; 0: none
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"16", "4", "16"}, 0, 2, "tarvelon-cli: нужны четыре числа: N M K T\nСправка: tarvelon-cli --help\n"},
        {{"--replan", out}, 0, 2,
         "tarvelon-cli: нужно --done H: сколько заездов уже проведено\nСправка: tarvelon-cli --help\n"},
        {{"4", "2", "4", "10", "--names", none}, 0, 2,
         "tarvelon-cli: Не удалось открыть файл " + none + ": такого файла нет.\n"},
        // Room for the line on standard error, not for the report of 20 kB.
        {{"40", "8", "40", "10", "--seed", "1", "-o", out}, 8192, 1,
         "tarvelon-cli: Не удалось записать файл «" + out +
             "»: файл превысил допустимый размер. Прежний файл, если он был, не изменен.\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = c.fileSizeLimit > 0 ? runWithFileSizeLimit(c.args, c.fileSizeLimit) : run(c.args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(CliTest, InterruptWritesTheBestGridSoFar)
{
    // Stopped while improving a grid already made: that grid, improved as far as it got, is written.
    // 41 participants, 7 cars: the lowest possible score is out of reach, so only the stop ends it.
    const fs::path file = dir_ / "stopped.txt";
    const pid_t endless = start({"41", "7", "41", "10", "--improve", "86400", "--ready", "-o", file.string()});
    ASSERT_TRUE(waitForStderrLine(endless, "улучшение начато"));
    kill(endless, SIGINT);
    const Outcome stopped = finish(endless);
    EXPECT_EQ(stopped.status, 130) << stopped.err;
    EXPECT_EQ(slurp(file).substr(0, 2 + HeaderBytes.size()), "\r\n" + HeaderBytes);

    // No fill ever completes here, and the grid built instead takes seconds: nothing to write.
    const fs::path none = dir_ / "none.txt";
    const pid_t hopeless = start({"40", "40", "80", "10", "--ready", "-o", none.string()});
    ASSERT_TRUE(waitForStderrLine(hopeless, "поиск начат"));
    kill(hopeless, SIGINT);
    const Outcome nothing = finish(hopeless);
    EXPECT_EQ(nothing.status, 1) << nothing.err;
    EXPECT_FALSE(fs::exists(none));
}

TEST_F(CliTest, ReadyLinesComeOnlyWhenAskedFor)
{
    const Outcome asked = run({"16", "4", "16", "10", "--seed", "1", "--improve", "0.1", "--ready"});
    ASSERT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(asked.err.find("tarvelon-cli: поиск начат\n"), 0u) << asked.err;
    EXPECT_NE(asked.err.find("tarvelon-cli: улучшение начато\n"), std::string::npos) << asked.err;
    EXPECT_EQ(asked.out, run({"16", "4", "16", "10", "--seed", "1", "--improve", "0.1"}).out)
        << "--ready changes nothing but the lines on standard error";
}

TEST_F(CliTest, ImprovesTheBestGridBeforeWritingIt)
{
    // 16 participants, 4 cars, 16 heats: no grid scores below 120, and improving reaches it.
    const Outcome improved = run({"16", "4", "16", "5", "--seed", "3", "--improve", "60"});
    ASSERT_EQ(improved.status, 0) << improved.err;
    const auto totalAfter = [&](const std::string& prefix) {
        const auto at = improved.out.find(prefix);
        return at == std::string::npos ? -1 : std::stoi(improved.out.substr(at + prefix.size()));
    };
    // "Повторов - " and "Пропусков - " in Windows-1251.
    const int repeats = totalAfter("\xCF\xEE\xE2\xF2\xEE\xF0\xEE\xE2 - ");
    const int misses = totalAfter("\xCF\xF0\xEE\xEF\xF3\xF1\xEA\xEE\xE2 - ");
    EXPECT_EQ(repeats + 5 * misses, 120);
}

TEST_F(CliTest, WritesThePdfWholeOrKeepsTheEarlierOne)
{
    const fs::path pdf = dir_ / "grid.pdf";
    const std::vector<std::string> args{"16", "4", "16", "200", "--seed", "5", "--pdf", pdf.string()};
    const Outcome written = run(args);
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "") << "the PDF instead of the text";
    const std::string good = slurp(pdf);
    ASSERT_EQ(good.substr(0, 5), "%PDF-");
    ASSERT_EQ(good.substr(good.size() - 6), "%%EOF\n");

    // Room for all but the end of the same PDF: the last flush fails.
    const Outcome cut = runWithFileSizeLimit(args, good.size() - 100);
    EXPECT_EQ(cut.status, 1) << cut.err;
    EXPECT_NE(cut.err.find("Не удалось записать файл «" + pdf.string() +
                           "»: файл превысил допустимый размер. Прежний файл, если он был, не изменен."),
              std::string::npos)
        << cut.err;
    EXPECT_TRUE(slurp(pdf) == good) << "the earlier PDF was changed";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"grid.pdf", "stderr", "stdout"}));
}

// The report's totals line "Повторов - " / "Пропусков - " (Windows-1251) as a score.
int scoreOfReport(const std::string& report)
{
    const auto totalAfter = [&](const std::string& prefix) {
        const auto at = report.find(prefix);
        return at == std::string::npos ? -1 : std::stoi(report.substr(at + prefix.size()));
    };
    return totalAfter("\xCF\xEE\xE2\xF2\xEE\xF0\xEE\xE2 - ") + 5 * totalAfter("\xCF\xF0\xEE\xEF\xF3\xF1\xEA\xEE\xE2 - ");
}

TEST_F(CliTest, RunsHeatCountsPastTwiceThePeopleUpToTheTable)
{
    // Triple systems of 15 and 19 and a cyclic design of 37: every pair meets once.
    const std::vector<std::vector<std::string>> perfect = {
        {"15", "3", "35", "20"}, {"19", "3", "57", "20"}, {"37", "4", "111", "5"}};
    for (auto args : perfect) {
        args.insert(args.end(), {"--seed", "1", "--improve", "5"});
        const Outcome improved = run(args);
        ASSERT_EQ(improved.status, 0) << improved.err;
        const std::string lastHeat = "\r\n" + args[2] + ".";
        EXPECT_NE(improved.out.find(lastHeat), std::string::npos) << args[0];
        EXPECT_EQ(scoreOfReport(improved.out), 0) << args[0];
        EXPECT_NE(improved.err.find("(нижняя граница 0), пары встречаются от 1 до 1 раза"), std::string::npos)
            << improved.err;
    }
    const Outcome atTheTable = run({"40", "4", "1000", "1", "--seed", "2"});
    ASSERT_EQ(atTheTable.status, 0) << atTheTable.err;
    EXPECT_NE(atTheTable.out.find("\r\n1000. "), std::string::npos);
}

TEST_F(CliTest, ASeedMakesAnImprovementRepeat)
{
    // 20/5/20 never reaches its bound: the run ends on its amount of work, and
    // seed 0 is a seed like any other.
    const std::vector<std::string> args = {"20", "5", "20", "10", "--seed", "0", "--improve", "0.2", "--threads", "2"};
    const Outcome first = run(args);
    const Outcome second = run(args);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.err, second.err);
    EXPECT_NE(first.err.find("пары встречаются от 0 до"), std::string::npos) << first.err;
}

TEST_F(CliTest, TheSummaryCountsBackToBackDrivesAndRestAvoidsThem)
{
    // Near the bound 24/6/24 has a driver in nearly every two heats in a row; with rest, nobody.
    const std::vector<std::string> args = {"24", "6", "24", "20", "--seed", "1", "--improve", "0.5", "--threads", "2"};
    const Outcome plain = run(args);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.err.find("раз, подряд ездят: "), std::string::npos) << plain.err;

    std::vector<std::string> rested = args;
    rested.push_back("--rest");
    const Outcome rest = run(rested);
    ASSERT_EQ(rest.status, 0) << rest.err;
    EXPECT_NE(rest.err.find("раз, подряд не ездит никто"), std::string::npos) << rest.err;

    // Two cars too many for six: some always drive again at once, and it says so.
    const Outcome crowded = run({"6", "4", "12", "5", "--seed", "1", "--improve", "0.2", "--rest"});
    ASSERT_EQ(crowded.status, 0) << crowded.err;
    EXPECT_NE(crowded.err.find("подряд ездят: 22 раза — без этого при этих числах не обойтись"), std::string::npos)
        << crowded.err;

    // 9/4/9: the best of 50 is at the bound, but no order of it gives rest.
    const Outcome costly = run({"9", "4", "9", "50", "--seed", "1", "--improve", "0.3", "--rest", "--threads", "2"});
    ASSERT_EQ(costly.status, 0) << costly.err;
    EXPECT_NE(costly.err.find("tarvelon-cli: ради отдыха между заездами оценка выросла с 18 до "), std::string::npos)
        << costly.err;
}

// 8/4/8 and 9/4/9: strict rest keeps part of the field apart; the choices
// list that and a grid where every pair meets, and the one taken is written.
TEST_F(CliTest, RestChoicesListTheTradeOffAndWriteTheOneTaken)
{
    for (const char* peoples : {"8", "9"}) {
        SCOPED_TRACE(peoples);
        const auto runWith = [&](const char* choice) {
            return run({peoples, "4", peoples, "50", "--seed", "2", "--improve", "0.1", "--threads", "2",
                        "--rest-choice", choice});
        };
        // A number past the last choice takes the last: the best score, where every pair meets.
        const Outcome rested = runWith("1");
        const Outcome meeting = runWith("9");
        ASSERT_EQ(rested.status, 0) << rested.err;
        ASSERT_EQ(meeting.status, 0) << meeting.err;
        EXPECT_EQ(rested.err.substr(0, rested.err.find("tarvelon-cli: взят")),
                  meeting.err.substr(0, meeting.err.find("tarvelon-cli: взят")));
        std::size_t count = 0;
        for (std::size_t at = 0; (at = meeting.err.find("tarvelon-cli: вариант ", at)) != std::string::npos; ++at)
            ++count;
        ASSERT_GE(count, 2u) << meeting.err;
        const std::string prefix = "tarvelon-cli: вариант " + std::to_string(count) + ": подряд ездят: ";
        const std::size_t last = meeting.err.find(prefix);
        ASSERT_NE(last, std::string::npos) << meeting.err;
        const std::string lastLine = meeting.err.substr(last, meeting.err.find('\n', last) - last);
        EXPECT_EQ(lastLine.find("не встречаются"), std::string::npos) << lastLine;
        EXPECT_NE(meeting.err.find("tarvelon-cli: вариант 1: подряд не ездит никто, оценка "), std::string::npos)
            << meeting.err;
        const std::string of = " из " + std::to_string(count) + "\n";
        EXPECT_NE(rested.err.find("tarvelon-cli: взят вариант 1" + of), std::string::npos) << rested.err;
        EXPECT_NE(meeting.err.find("tarvelon-cli: взят вариант " + std::to_string(count) + of), std::string::npos)
            << meeting.err;
        EXPECT_NE(rested.out, meeting.out);
    }
    const Outcome outOfRange = run({"8", "4", "8", "50", "--improve", "0.3", "--rest-choice", "0"});
    EXPECT_EQ(outOfRange.status, 2);
    EXPECT_NE(outOfRange.err.find("номер варианта должен быть от 1 до 9"), std::string::npos) << outOfRange.err;
}

TEST_F(CliTest, HelpDescribesTheCallAndVersionNamesIt)
{
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("tarvelon-cli N M K T"), std::string::npos);
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_NE(help.out.find("  --rest-choice В     улучшать с отдыхом и без него"), std::string::npos);

    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tarvelon-cli " TARVELON_VERSION "\n");
}

TEST_F(CliTest, TheManualPageNamesEveryOptionOfTheHelp)
{
    std::string manual = slurp(TARVELON_MANPAGE);
    // Roff writes a minus as "\-".
    for (std::size_t at; (at = manual.find("\\-")) != std::string::npos;)
        manual.erase(at, 1);
    EXPECT_NE(manual.find("Tarvelon " TARVELON_VERSION), std::string::npos) << "the page names this version";

    const Outcome help = run({"--help"});
    const std::regex option("(^|[ ,])(--?[a-z]+)");
    int named = 0;
    for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it) {
        EXPECT_NE(manual.find((*it)[2].str()), std::string::npos) << (*it)[2].str();
        ++named;
    }
    EXPECT_GE(named, 7);
}

// Each command's synopsis names the options it takes, and the help and the
// manual page both list every column of the standings CSV and say how a car
// that did not finish scores.
TEST_F(CliTest, TheSynopsesAndTheCsvColumnsAreComplete)
{
    const Outcome help = run({"--help"});
    ASSERT_EQ(help.status, 0);
    // The lines from "tarvelon-cli <command>" to the next command or blank line.
    auto synopsis = [&](const std::string& command) {
        const std::size_t start = help.out.find("tarvelon-cli " + command);
        std::size_t end = help.out.find("\n\n", start);
        end = std::min(end, help.out.find("tarvelon-cli ", start + 1));
        return start == std::string::npos ? std::string() : help.out.substr(start, end - start);
    };
    const struct {
        std::string command;
        std::vector<std::string> options;
    } commands[] = {
        {"--replan", {"--csv-separator", "--title", "-m ФАЙЛ", "--chart", "--names"}},
        {"--from-report", {"--csv-separator", "--title", "-m ФАЙЛ"}},
        {"--standings", {"--csv-separator", "--results-csv"}},
        {"--season", {"--csv-separator", "--title"}},
        {"--cars", {"--csv-separator", "--csv"}},
        {"--board", {"--port", "--bind"}},
    };
    for (const auto& c : commands) {
        const std::string text = synopsis(c.command);
        ASSERT_FALSE(text.empty()) << c.command;
        for (const std::string& option : c.options)
            EXPECT_NE(text.find(option), std::string::npos) << c.command << " lacks " << option << ":\n" << text;
    }

    std::string manual = slurp(TARVELON_MANPAGE);
    for (std::size_t at; (at = manual.find("\\-")) != std::string::npos;)
        manual.erase(at, 1);
    for (const std::string& text : {std::string(help.out), manual}) {
        EXPECT_NE(text.find("decided_by,"), std::string::npos);
        EXPECT_NE(text.find("average"), std::string::npos);
        EXPECT_NE(text.find("left"), std::string::npos);
        EXPECT_NE(text.find("«сх») делят место сразу за"), std::string::npos);
        EXPECT_NE(text.find("car,drives,average_place,effect,low,high,verdict"), std::string::npos);
    }
}

TEST_F(CliTest, ZeroSecondsOfImprovementLeaveTheGridAsFound)
{
    const std::vector<std::string> args{"16", "4", "16", "200", "--seed", "9", "--threads", "1"};
    std::vector<std::string> withZero = args;
    withZero.insert(withZero.end(), {"--improve", "0"});
    const Outcome plain = run(args);
    const Outcome zero = run(withZero);
    ASSERT_EQ(zero.status, 0) << zero.err;
    EXPECT_EQ(zero.out, plain.out);
}

TEST_F(CliTest, ATerminalGetsUtf8WithLineFeedsAPipeTheSavedFileBytes)
{
    const std::vector<std::string> args{"16", "4", "16", "300", "--seed", "5", "--threads", "1"};
    std::vector<std::string> toFile = args;
    const fs::path file = dir_ / "saved.txt";
    toFile.insert(toFile.end(), {"-o", file.string()});
    ASSERT_EQ(run(toFile).status, 0);
    const std::string saved = slurp(file);
    ASSERT_NE(saved.find(HeaderBytes), std::string::npos);

    EXPECT_EQ(runIntoPipe(args), saved);

    // The same lines as UTF-8 text: CR LF becomes LF, and the header reads as typed.
    const std::string shown = runOnTerminal(args);
    EXPECT_EQ(shown.find('\r'), std::string::npos);
    EXPECT_EQ(shown.rfind("\nСтартовые позиции по заездам:\n", 0), 0u) << shown.substr(0, 80);
    EXPECT_NE(shown.find("\nОчки за гонку:\n"), std::string::npos);
    EXPECT_EQ(shown, utf8WithLineFeeds(saved));
}

// The heats of a report, each the participant numbers of its cars.
std::vector<std::vector<int>> heatsOf(const std::string& report)
{
    std::vector<std::vector<int>> heats;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const bool heatLine = !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]));
        if (!heatLine && !heats.empty())
            break; // the points table further down looks alike
        if (!heatLine)
            continue;
        std::istringstream numbers(line.substr(line.find(". ") + 2));
        std::vector<int> heat;
        for (int p = 0; numbers >> p;)
            heat.push_back(p);
        heats.push_back(heat);
    }
    return heats;
}

int backToBack(const std::vector<std::vector<int>>& heats)
{
    int count = 0;
    for (std::size_t h = 1; h < heats.size(); ++h)
        for (int p : heats[h])
            count += static_cast<int>(std::count(heats[h - 1].begin(), heats[h - 1].end(), p));
    return count;
}

TEST_F(CliTest, OrderPutsTheSameHeatsInAnOrderWithRest)
{
    const Outcome plain = run({"16", "4", "16", "200", "--seed", "9"});
    const Outcome ordered = run({"16", "4", "16", "200", "--seed", "9", "--order"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(ordered.status, 0) << ordered.err;
    auto before = heatsOf(plain.out);
    auto after = heatsOf(ordered.out);
    ASSERT_EQ(before.size(), 16u);
    EXPECT_GT(backToBack(before), 0);
    EXPECT_EQ(backToBack(after), 0);
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    // "Повторов - " and "Пропусков - " totals stay.
    for (const std::string total : {"\xCF\xEE\xE2\xF2\xEE\xF0\xEE\xE2 - ", "\xCF\xF0\xEE\xEF\xF3\xF1\xEA\xEE\xE2 - "})
        EXPECT_EQ(std::stoi(ordered.out.substr(ordered.out.find(total) + total.size())),
                  std::stoi(plain.out.substr(plain.out.find(total) + total.size())));
}

TEST_F(CliTest, WritesTheGridAsCsvWithTheNamesOfAFile)
{
    const fs::path names = dir_ / "names.txt";
    std::ofstream(names, std::ios::binary) << "Ann, \"A\"\nBob\n" << std::string(120, 'z') << "\nDan\nExtra\n";
    const fs::path csv = dir_ / "grid.csv";
    const Outcome written = run({"4", "2", "4", "10", "--seed", "1", "--names", names.string(), "--csv", csv.string()});
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string bytes = slurp(csv);
    ASSERT_EQ(bytes.rfind("\xEF\xBB\xBFheat,car,number,name\r\n", 0), 0u);
    // 4 heats of 2 cars, each row ending in CR LF.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 9);
    EXPECT_NE(bytes.find(",\"Ann, \"\"A\"\"\"\r\n"), std::string::npos);
    EXPECT_NE(bytes.find(",3," + std::string(100, 'z') + "\r\n"), std::string::npos);
    EXPECT_NE(written.err.find("1"), std::string::npos) << "the extra line is reported";

    const Outcome missing = run({"4", "2", "4", "10", "--names", (dir_ / "none.txt").string()});
    EXPECT_EQ(missing.status, 2);
    const Outcome unwritable = run({"4", "2", "4", "10", "--csv", (dir_ / "no" / "such.csv").string()});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.err.find("Не удалось создать файл «" + (dir_ / "no" / "such.csv").string() + "»: папки «" +
                                  (dir_ / "no").string() + "» нет."),
              std::string::npos)
        << unwritable.err;
}

} // namespace
