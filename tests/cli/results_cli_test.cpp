#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
