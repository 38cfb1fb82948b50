#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using tarvelon::testing::CliProcessTest;
using tarvelon::testing::Outcome;
using tarvelon::testing::slurp;
using tarvelon::testing::writeFile;

class ResultsCliTest : public CliProcessTest {
protected:
    ResultsCliTest() : CliProcessTest("tarvelon-results-test-") {}

    std::string meeting() const { return (dir_ / "m.tarvelon").string(); }

    void SetUp() override
    {
        CliProcessTest::SetUp();
        writeFile(dir_ / "names.txt", "Анна\nБорис\nВера\nГлеб\nДина\nЕгор\nЖанна\nЗоя\n");
        const Outcome made = run({"8", "4", "8", "100", "--seed", "1", "--names", (dir_ / "names.txt").string(),
                                  "-m", meeting()});
        ASSERT_EQ(made.status, 0) << made.err;
    }
};

// A whole day typed on the command line and read back: each heat stored in
// the meeting file, a refused typing leaving it as it was, the standings from it.
TEST_F(ResultsCliTest, ADayTypedOnTheCommandLineReadsBackAsStandings)
{
    for (int heat = 1; heat <= 8; ++heat) {
        // Car 1 wins every heat; car 4 does not finish in heat 8.
        const std::string order = heat == 8 ? "1 3 2 4сх" : "1 2 3 4";
        const Outcome stored = run({"--result", meeting(), "--heat", std::to_string(heat), order});
        ASSERT_EQ(stored.status, 0) << heat << ": " << stored.err;
    }
    const std::string before = slurp(meeting());
    EXPECT_NE(before.find("\"raced_heats\": 8"), std::string::npos);
    EXPECT_NE(before.find("\"order\": \"1 3 2 4сх\""), std::string::npos);

    const struct {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{"--heat", "2", "1 1 2 3"}, "Машина 1 указана дважды."},
        {{"--heat", "2", "1 9"}, "Машины 9 нет в этом заезде"},
        {{"--heat", "9", "1 2"}, "Заезда 9 нет"},
        {{"--heat", "2", "1 абв"}, "Непонятно"},
    };
    for (const auto& c : refused) {
        std::vector<std::string> args{"--result", meeting()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(slurp(meeting()), before) << c.message;
    }

    const Outcome standings = run({"--standings", meeting(), "--csv", (dir_ / "s.csv").string(), "--results-csv",
                                   (dir_ / "r.csv").string(), "--pdf", (dir_ / "s.pdf").string()});
    ASSERT_EQ(standings.status, 0) << standings.err;
    EXPECT_EQ(slurp(dir_ / "s.pdf").rfind("%PDF", 0), 0u);
    EXPECT_EQ(standings.out, "");
    const std::string csv = slurp(dir_ / "s.csv");
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFplace,number,name,drives,points,meeting_points,decided_by", 0), 0u) << csv;
    EXPECT_NE(slurp(dir_ / "r.csv").find("8,4,"), std::string::npos);
    // The text goes to standard output when no file is asked for.
    const Outcome text = run({"--standings", meeting(), "--points", "10,6,3,1", "--drop", "1"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_FALSE(text.out.empty());
    // Options for the output change nothing in the meeting.
    EXPECT_EQ(slurp(meeting()), before);
}

TEST_F(ResultsCliTest, ASpreadsheetOfResultsIsStoredWholeOrNotAtAll)
{
    writeFile(dir_ / "good.csv", "heat;car;place;mark\n1;1;2;\n1;2;1;\n1;3;;нс\n1;4;3;\n2;1;1;\n2;2;1;\n2;3;2;\n2;4;3;\n");
    Outcome outcome = run({"--results", meeting(), "--from", (dir_ / "good.csv").string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string stored = slurp(meeting());
    EXPECT_NE(stored.find("\"order\": \"2 1 4 3нс\""), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"order\": \"1=2 3 4\""), std::string::npos) << stored;

    // Heat 3 is fine, heat 4 names a car twice: nothing of the file is stored.
    writeFile(dir_ / "bad.csv", "3,1,1\n3,2,2\n3,3,3\n3,4,4\n4,1,1\n4,1,2\n");
    outcome = run({"--results", meeting(), "--from", (dir_ / "bad.csv").string()});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("заезд 4: Машина 1 указана дважды."), std::string::npos) << outcome.err;
    EXPECT_EQ(slurp(meeting()), stored);
}

// Two scripts store two heats at once, at the finish line and in the
// office: the second waits for the first and reads its result, so both stay.
TEST_F(ResultsCliTest, TwoWritersAtOnceKeepBothResults)
{
    const std::string orders[] = {"1 2 3 4", "4 3 2 1"};
    for (int round = 0; round < 100; ++round) {
        // Each round corrects both heats, so a result lost shows as the earlier one.
        const std::string first = orders[round % 2];
        const std::string second = orders[(round + 1) % 2];
        const pid_t one = start({"--result", meeting(), "--heat", "1", first});
        // Each process writes its standard error to the folder's one file; only the status counts here.
        const pid_t two = start({"--result", meeting(), "--heat", "2", second});
        int status = 0;
        ASSERT_EQ(waitpid(one, &status, 0), one);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << round;
        ASSERT_EQ(waitpid(two, &status, 0), two);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << round;
        const std::string stored = slurp(meeting());
        ASSERT_NE(stored.find("{\n            \"heat\": 1,\n            \"order\": \"" + first + "\""), std::string::npos)
            << round << "\n" << stored;
        ASSERT_NE(stored.find("{\n            \"heat\": 2,\n            \"order\": \"" + second + "\""), std::string::npos)
            << round << "\n" << stored;
    }
}

// A file another program holds with flock is waited for: given back, the
// result is stored; held on, nothing is written and the status is 1.
TEST_F(ResultsCliTest, AFileHeldByAnotherProgramIsWaitedForABoundedTime)
{
    const std::string before = slurp(meeting());
    // Close-on-exec: the runner must not inherit the lock it is to wait for.
    int holder = open(meeting().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    const pid_t waiting = start({"--result", meeting(), "--heat", "1", "1 2 3 4"});
    ASSERT_TRUE(waitForStderrLine(waiting, "файл встречи «" + meeting() + "» занят другой программой, жду до 5 с"));
    EXPECT_EQ(slurp(meeting()), before);
    close(holder);
    const Outcome stored = finish(waiting);
    ASSERT_EQ(stored.status, 0) << stored.err;
    EXPECT_NE(slurp(meeting()).find("\"order\": \"1 2 3 4\""), std::string::npos);

    const std::string stored1 = slurp(meeting());
    holder = open(meeting().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    const Outcome refused = run({"--result", meeting(), "--heat", "2", "1 2 3 4"});
    close(holder);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("tarvelon-cli: Файл встречи «" + meeting() +
                               "» занят другой программой: она не освободила его за 5 с. Ничего не записано"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(slurp(meeting()), stored1);
}

// A file that contradicts itself is refused before anything is written.
TEST_F(ResultsCliTest, AContradictoryFileIsRefusedAndLeftAsItIs)
{
    std::string twice = slurp(meeting());
    const std::string results = "\"results\": [";
    twice.replace(twice.find(results), results.size(), "\"results\": [],\n    \"results\": [");
    writeFile(meeting(), twice);
    const Outcome refused = run({"--result", meeting(), "--heat", "1", "1 2 3 4"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("Файл встречи поврежден: поле «results» записано дважды"), std::string::npos)
        << refused.err;
    EXPECT_EQ(slurp(meeting()), twice);
}

// A meeting file keeps its permissions; one without write permission is
// refused, also to root (these tests may run as root).
TEST_F(ResultsCliTest, TheMeetingFileKeepsItsPermissions)
{
    ASSERT_EQ(chmod(meeting().c_str(), 0640), 0);
    Outcome outcome = run({"--result", meeting(), "--heat", "1", "1 2 3 4"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    struct stat info {};
    ASSERT_EQ(stat(meeting().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    ASSERT_EQ(chmod(meeting().c_str(), 0444), 0);
    const std::string before = slurp(meeting());
    outcome = run({"--result", meeting(), "--heat", "2", "1 2 3 4"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("файл защищен от записи"), std::string::npos) << outcome.err;
    EXPECT_EQ(slurp(meeting()), before);
    ASSERT_EQ(stat(meeting().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

// The standings are no report: UTF-8 with LF line ends in a pipe and in a
// file, as on a terminal. Their CSV has the separator a spreadsheet set to
// Russian splits at, with decimal commas, like the grid's.
TEST_F(ResultsCliTest, TheStandingsAreUtf8AndTheirCsvFitsARussianSpreadsheet)
{
    for (const char* heat : {"1", "2"})
        ASSERT_EQ(run({"--result", meeting(), "--heat", heat, "1 2 3 4"}).status, 0);

    const Outcome piped = run({"--standings", meeting()});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_NE(piped.out.find("Место"), std::string::npos) << piped.out;
    EXPECT_NE(piped.out.find("Анна"), std::string::npos) << piped.out;
    EXPECT_EQ(piped.out.find('\r'), std::string::npos);
    ASSERT_EQ(run({"--standings", meeting(), "-o", (dir_ / "s.txt").string()}).status, 0);
    EXPECT_EQ(slurp(dir_ / "s.txt"), piped.out);

    const Outcome semicolons = run({"--standings", meeting(), "--csv-separator", ";", "--csv",
                                    (dir_ / "s.csv").string(), "--results-csv", (dir_ / "r.csv").string()});
    ASSERT_EQ(semicolons.status, 0) << semicolons.err;
    const std::string standings = slurp(dir_ / "s.csv");
    EXPECT_EQ(standings.rfind("\xEF\xBB\xBFplace;number;name;drives;points;meeting_points;decided_by;average;left\r\n", 0),
              0u)
        << standings;
    // Every placed row's average has two decimals after a comma (one without a
    // place has none), and no point is left anywhere.
    std::istringstream rows(standings.substr(standings.find('\n') + 1));
    int rowCount = 0;
    int placed = 0;
    for (std::string row; std::getline(rows, row); ++rowCount) {
        if (row.front() == ';')
            continue;
        ++placed;
        EXPECT_TRUE(std::regex_search(row, std::regex(";[0-9]+,[0-9][0-9];[01]\r$"))) << row;
    }
    EXPECT_EQ(rowCount, 8);
    EXPECT_GT(placed, 0);
    EXPECT_EQ(standings.find('.'), std::string::npos) << standings;
    EXPECT_EQ(slurp(dir_ / "r.csv").rfind("\xEF\xBB\xBFheat;car;number;name;place;mark;points\r\n1;1;", 0), 0u);

    const Outcome commas = run({"--standings", meeting(), "--csv", (dir_ / "c.csv").string()});
    ASSERT_EQ(commas.status, 0) << commas.err;
    EXPECT_TRUE(std::regex_search(slurp(dir_ / "c.csv"), std::regex(",[0-9]+\\.[0-9][0-9],[01]\r\n")));

    const Outcome refused = run({"--standings", meeting(), "--csv-separator", "\t", "--csv", (dir_ / "t.csv").string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--csv-separator может быть только ',' или ';'"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir_ / "t.csv"));
}

// Nobody is there to answer the window's question, so cars left out are
// refused with the typing that says they did not finish; so are points a
// meeting cannot add. Nothing is written.
TEST_F(ResultsCliTest, CarsLeftOutAndPointsPastTheBoundsAreRefused)
{
    const std::string before = slurp(meeting());
    writeFile(dir_ / "short.csv", "heat,car,place,mark\n1,1,1,\n1,2,2,\n");
    std::string fortyOnePlaces = "1";
    for (int i = 1; i < 41; ++i)
        fortyOnePlaces += ",1";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{"--result", meeting(), "--heat", "3", "3 1"},
         "заезд 3: машины 2 и 4 не указаны: допишите «2сх 4сх», если они не финишировали"},
        {{"--result", meeting(), "--heat", "3", "3 1 4"},
         "заезд 3: машина 2 не указана: допишите «2сх», если она не финишировала"},
        {{"--results", meeting(), "--from", (dir_ / "short.csv").string()},
         "заезд 1: машины 3 и 4 не указаны: допишите строки «1,3,,сх» и «1,4,,сх», если они не финишировали"},
        {{"--standings", meeting(), "--points", "2147483647"},
         "--points: очки за место — целые числа от 0 до 1000000, а задано 2147483647"},
        {{"--standings", meeting(), "--points", fortyOnePlaces},
         "--points: мест с очками задано 41, а в заезде их не больше 40"},
    };
    for (const auto& c : refused) {
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(slurp(meeting()), before) << c.message;
    }
    // The file's own points past the bound: no standings either.
    std::string json = before;
    const std::size_t points = json.find("\"points\": [");
    ASSERT_NE(points, std::string::npos) << json;
    json.replace(points, json.find(']', points) + 1 - points, "\"points\": [2147483647, 1]");
    writeFile(dir_ / "wide.tarvelon", json);
    const Outcome wide = run({"--standings", (dir_ / "wide.tarvelon").string()});
    EXPECT_EQ(wide.status, 2) << wide.err;
    EXPECT_EQ(wide.out, "");

    // Typed whole, the same heat is stored.
    const Outcome typed = run({"--result", meeting(), "--heat", "3", "3 1 4 2сх"});
    EXPECT_EQ(typed.status, 0) << typed.err;
}

} // namespace
