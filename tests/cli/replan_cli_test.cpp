#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tarvelon::testing::CliProcessTest;
using tarvelon::testing::Outcome;
using tarvelon::testing::slurp;
using tarvelon::testing::writeFile;


std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

class ReplanCliTest : public CliProcessTest {
protected:
    ReplanCliTest() : CliProcessTest("tarvelon-replan-test-") {}

};

TEST_F(ReplanCliTest, KeepsTheRacedHeatsAndWritesTheWholeMeeting)
{
    const fs::path report = savedReport();
    const fs::path replanned = dir_ / "new.txt";
    const Outcome outcome = run({"--replan", report.string(), "--done", "8", "--leave", "3,7", "--join", "2",
                                 "--seed", "4", "--improve", "0.2", "-o", replanned.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    const std::vector<std::string> before = linesOf(slurp(report));
    const std::vector<std::string> after = linesOf(slurp(replanned));
    ASSERT_GT(after.size(), 20u);
    // Heats 1..8 byte for byte (lines 3..10 of the report).
    for (std::size_t line = 0; line < 10; ++line)
        EXPECT_EQ(after[line], before[line]) << line;
    // About 14 x 2 drives to go and 2 newcomers with 4: some 36 seats, 9 or 10 heats.
    std::size_t heatLines = 2;
    while (heatLines < after.size() && after[heatLines].find(". ") != std::string::npos &&
           after[heatLines].substr(0, 2) != "\xCF\xEE") // "По..." of the totals
        ++heatLines;
    EXPECT_GE(heatLines, 19u);
    EXPECT_LE(heatLines, 20u);
    EXPECT_EQ(after.back(), "18. 1");
    for (std::size_t line = 10; line < heatLines; ++line) {
        EXPECT_EQ(after[line].find(" 3  "), std::string::npos) << after[line];
        EXPECT_EQ(after[line].find(" 7  "), std::string::npos) << after[line];
    }

    // To standard output, the same bytes as the file.
    const Outcome toStdout = run({"--replan", report.string(), "--done", "8", "--leave", "3,7", "--join", "2",
                                  "--seed", "4", "--improve", "0.2"});
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, slurp(replanned));
}

TEST_F(ReplanCliTest, InterruptAfterTheReadyLineWritesTheReplanSoFar)
{
    // 40 participants, 8 cars, three newcomers after 20 heats: the search runs its whole time unless stopped.
    const fs::path report = dir_ / "forty.txt";
    ASSERT_EQ(run({"40", "8", "40", "5", "--seed", "5", "-o", report.string()}).status, 0);
    const fs::path replanned = dir_ / "stopped.txt";
    const pid_t long_ = start({"--replan", report.string(), "--done", "20", "--join", "3", "--heats", "23",
                               "--improve", "86400", "--ready", "-o", replanned.string()});
    ASSERT_TRUE(waitForStderrLine(long_, "пересчет начат"));
    kill(long_, SIGINT);
    const Outcome stopped = finish(long_);
    EXPECT_EQ(stopped.status, 130) << stopped.err;
    const std::vector<std::string> before = linesOf(slurp(report));
    const std::vector<std::string> after = linesOf(slurp(replanned));
    ASSERT_GT(after.size(), 44u);
    // The raced heats 1..20 (lines 3..22) as they were, and the newcomers' heats after them.
    for (std::size_t line = 0; line < 22; ++line)
        EXPECT_EQ(after[line], before[line]) << line;
    EXPECT_EQ(after[44].substr(0, 4), "43. ");
}

// A re-plan into the meeting file it read holds no lock while it searches, so
// a result stored meanwhile is not kept waiting; the re-plan then writes nothing
// over it.
TEST_F(ReplanCliTest, AReplanDoesNotWriteOverAResultStoredMeanwhile)
{
    const std::string meeting = (dir_ / "m.tarvelon").string();
    ASSERT_EQ(run({"40", "8", "40", "5", "--seed", "5", "-m", meeting}).status, 0);
    const pid_t long_ = start({"--replan", meeting, "--done", "20", "--join", "3", "--heats", "23", "--improve",
                               "86400", "--ready", "-m", meeting, "-o", (dir_ / "r.txt").string()});
    ASSERT_TRUE(waitForStderrLine(long_, "пересчет начат"));
    const std::string before = slurp(meeting);
    // Through a shell, so that the re-plan's standard error stays its own.
    const std::string storeHeat = std::string(TARVELON_CLI) + " --result '" + meeting +
                                  "' --heat 1 '1 2 3 4 5 6 7 8' 2>'" + (dir_ / "result.err").string() + "'";
    const int stored = std::system(storeHeat.c_str());
    ASSERT_TRUE(WIFEXITED(stored) && WEXITSTATUS(stored) == 0) << slurp(dir_ / "result.err");
    const std::string withResult = slurp(meeting);
    ASSERT_NE(withResult, before);
    kill(long_, SIGINT);
    const Outcome replanned = finish(long_);
    EXPECT_EQ(replanned.status, 1);
    EXPECT_NE(replanned.err.find("» изменила другая программа, пока шла работа: ничего не записано"), std::string::npos)
        << replanned.err;
    EXPECT_EQ(slurp(meeting), withResult);
}

TEST_F(ReplanCliTest, RefusesWhatItCannotPlanWithStatusTwoAndWritesNothing)
{
    const fs::path report = savedReport();
    const fs::path notAReport = dir_ / "notes.txt";
    writeFile(notAReport, "hello\r\n");
    const fs::path out = dir_ / "out.txt";
    writeFile(out, "earlier");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--replan", notAReport.string(), "--done", "2"}, "в строке 1"},
        {{"--replan", (dir_ / "missing.txt").string(), "--done", "2"}, "Не удалось открыть файл"},
        {{"--replan", report.string(), "--done", "17"}, "Проведено заездов: 17 — должно быть от 0 до 16."},
        {{"--replan", report.string(), "--done", "-1"}, "Проведено заездов: -1 — должно быть от 0 до 16."},
        {{"--replan", report.string(), "--done", "4", "--leave", "3,17"}, "Участника 17 нет: номера от 1 до 16."},
        {{"--replan", report.string(), "--done", "4", "--leave", "x"}, "'x' is not a valid integer value"},
        {{"--replan", report.string()}, "--done H"},
        {{"--replan", report.string(), "--done", "4", "--heats", "99"}, "Новых заездов не может быть 99"},
        {{"--replan", report.string(), "--done", "4", "--threads", "2"}, "неизвестен параметр --threads"},
        // Everyone leaving before the first heat would leave a report of no heats.
        {{"--replan", report.string(), "--done", "0", "--leave", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
         "Уходят все участники, а заездов еще не было: расставлять некого."},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.insert(args.end(), {"-o", out.string()});
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(slurp(out), "earlier") << c.message;
    }
}

// One car races one participant a heat: the rest of the meeting is planned
// in heats of one, everybody's drives in full.
TEST_F(ReplanCliTest, AOneCarMeetingKeepsEveryonesDrives)
{
    const fs::path report = dir_ / "one.txt";
    const Outcome made = run({"6", "1", "12", "100", "--seed", "1", "-o", report.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const fs::path replanned = dir_ / "new.txt";
    const Outcome outcome = run({"--replan", report.string(), "--done", "6", "--heats", "6", "--seed", "2",
                                 "--improve", "0.05", "-o", replanned.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> before = linesOf(slurp(report));
    const std::vector<std::string> after = linesOf(slurp(replanned));
    // Same length: 12 heats again, the first 6 byte for byte, and the totals as before.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t line = 0; line < 8; ++line)
        EXPECT_EQ(after[line], before[line]) << line;
    EXPECT_EQ(after.back(), before.back());

    const Outcome tooMany = run({"--replan", report.string(), "--done", "6", "--heats", "7"});
    EXPECT_EQ(tooMany.status, 2);
    EXPECT_NE(tooMany.err.find("Новых заездов не может быть 7: с одной машиной их не больше 6."), std::string::npos)
        << tooMany.err;
}

// The heats of a report, by the numbers on each heat's line.
std::vector<std::set<int>> heatsOf(const std::vector<std::string>& lines)
{
    std::vector<std::set<int>> heats;
    for (std::size_t line = 2; line < lines.size(); ++line) {
        std::istringstream in(lines[line]);
        int number = 0;
        char dot = 0;
        if (!(in >> number >> dot) || dot != '.' || number != static_cast<int>(heats.size()) + 1)
            break;
        auto& heat = heats.emplace_back();
        for (int p = 0; in >> p;)
            if (p != 0)
                heat.insert(p);
    }
    return heats;
}

// With --rest nobody drives two heats in a row from the last raced heat on,
// also once the new heats are ordered; one leaving and one joining after 10
// of 24 heats left six such drives before.
TEST_F(ReplanCliTest, RestKeepsEveryDriveApartAfterTheRacedHeats)
{
    const fs::path report = dir_ / "twentyfour.txt";
    ASSERT_EQ(run({"24", "6", "24", "20", "--seed", "3", "-o", report.string()}).status, 0);
    const fs::path replanned = dir_ / "rested.txt";
    const Outcome outcome = run({"--replan", report.string(), "--done", "10", "--leave", "3", "--join", "1",
                                 "--seed", "2", "--improve", "0.1", "--rest", "--order", "-o", replanned.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::set<int>> heats = heatsOf(linesOf(slurp(replanned)));
    ASSERT_GT(heats.size(), 20u);
    for (std::size_t h = 9; h + 1 < heats.size(); ++h) {
        for (const int p : heats[h])
            EXPECT_EQ(heats[h + 1].count(p), 0u) << p << " drives heats " << h + 1 << " and " << h + 2;
    }
}

TEST_F(ReplanCliTest, HelpDescribesTheReplan)
{
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("tarvelon-cli --replan"), std::string::npos);
    EXPECT_NE(help.out.find("--rest              чтобы никто не ездил два заезда подряд в новых заездах"), std::string::npos);
}

} // namespace
