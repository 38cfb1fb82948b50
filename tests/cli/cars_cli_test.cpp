/*
 * Checks the --cars report, which judges from a meeting's stored results whether a car is slower
 * than the others. Results go in through --result, one process per heat, and the report is then
 * read back as text and as CSV. The meeting file in dir_ is all that passes from one run to the
 * next.
 */
#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tarvelon::testing::CliProcessTest;
using tarvelon::testing::Outcome;
using tarvelon::testing::slurp;
using tarvelon::testing::writeFile;

class CarsCliTest : public CliProcessTest {
protected:
    CarsCliTest() : CliProcessTest("tarvelon-cars-test-") {}

    std::string meeting() const { return (dir_ / "m.tarvelon").string(); }

    // Four cars over eight heats means each car is driven eight times, the count expected in car
    // 4's CSV row.
    void SetUp() override
    {
        CliProcessTest::SetUp();
        writeFile(dir_ / "names.txt", "Анна\nБорис\nВера\nГлеб\nДина\nЕгор\nЖанна\nЗоя\n");
        const Outcome made = run({"8", "4", "8", "100", "--seed", "1", "--names", (dir_ / "names.txt").string(),
                                  "-m", meeting()});
        ASSERT_EQ(made.status, 0) << made.err;
    }
};

// A day stored through the command line, then its cars read from the
// meeting file: car 4 finishes last in every heat, whoever drives it.
TEST_F(CarsCliTest, ASlowCarIsNamedFromTheStoredResults)
{
    // Without results the report still succeeds, but it must say that there is too little data to
    // tell cars apart.
    const Outcome none = run({"--cars", meeting()});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_NE(none.out.find("Вывод: данных мало: различий не видно."), std::string::npos) << none.out;

    // Car 4 comes fourth in seven heats and shares third in heat 5, which counts as 3: (7 * 4 + 3)
    // / 8 = 3.875, written as 3,88 in the CSV.
    for (int heat = 1; heat <= 8; ++heat) {
        // A dead heat and a car out on the way change nothing for car 4.
        const std::string order = heat == 3 ? "2=1 3 4" : heat == 5 ? "1 2 3сх 4сх" : "1 3 2 4";
        const Outcome stored = run({"--result", meeting(), "--heat", std::to_string(heat), order});
        ASSERT_EQ(stored.status, 0) << heat << ": " << stored.err;
    }
    const Outcome text = run({"--cars", meeting()});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("машина 4 медленнее остальных: в среднем на "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Машина  Заездов  Среднее место  Влияние"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("С поправкой на машины (для сведения"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Анна"), std::string::npos) << text.out;

    const std::string csvPath = (dir_ / "cars.csv").string();
    const Outcome csv = run({"--cars", meeting(), "--csv", csvPath, "--csv-separator", ";"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, "");
    const std::string rows = slurp(csvPath);
    // The literal is split after the byte order mark because the c and a of "car" are hex digits
    // and would be read into the last escape.
    EXPECT_EQ(rows.rfind("\xEF\xBB\xBF" "car;drives;average_place;effect;low;high;verdict\r\n", 0), 0u) << rows;
    // Car 4 is last in every heat; in heat 5 it shares third with car 3.
    EXPECT_NE(rows.find("\r\n4;8;3,88;"), std::string::npos) << rows;
    // The separator before and the line end after pin the verdict to the last column.
    EXPECT_NE(rows.find(";медленнее\r\n"), std::string::npos) << rows;
}

TEST_F(CarsCliTest, BadRequestsWriteNothing)
{
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--cars"}, "после --cars нужно значение"},
        {{"--cars", "m.tarvelon", "--heat", "1"}, "с --cars неизвестен параметр --heat"},
        {{"--cars", "m.tarvelon", "--csv-separator", "|"}, "--csv-separator"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
    // The request is well formed and only the file is absent; standard output must stay empty for
    // whoever reads the report from it.
    const Outcome missing = run({"--cars", (dir_ / "nothing.tarvelon").string()});
    EXPECT_EQ(missing.status, 2) << missing.err;
    EXPECT_EQ(missing.out, "");
}

} // namespace
