/*
 * Follows the results of one meeting as they are stored, corrected, undone and cleared, and checks
 * the history the program prints of it. The fixture has the program itself generate the meeting;
 * each later run reads the file left by the one before, so the steps build on each other and
 * cannot be reordered. Times in the output vary from run to run and are cut out before texts are
 * compared. The second test covers refusals and an undo back to no results.
 */
#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tarvelon::testing::CliProcessTest;
using tarvelon::testing::Outcome;
using tarvelon::testing::slurp;
using tarvelon::testing::writeFile;

class HistoryCliTest : public CliProcessTest {
protected:
    HistoryCliTest() : CliProcessTest("tarvelon-history-test-") {}

    std::string meeting() const { return (dir_ / "m.tarvelon").string(); }

    void SetUp() override
    {
        CliProcessTest::SetUp();
        // Eight participants on four cars over eight heats. The fixed seed keeps the schedule from
        // depending on chance.
        const Outcome made = run({"8", "4", "8", "100", "--seed", "1", "-m", meeting()});
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // meeting that was not made.
        ASSERT_EQ(made.status, 0) << made.err;
    }

    // One step of the day in a process of its own; its output without the time it names.
    std::string step(const std::vector<std::string>& args)
    {
        // ASSERT_EQ returns without a value, which a function returning a string cannot do. A
        // failed step is therefore recorded and the test goes on.
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return withoutTimes(outcome.out);
    }

    static std::string withoutTimes(const std::string& text)
    {
        // The dash and the spaces around it belong to the match, so a stripped line starts
        // directly with its heat. The replacement covers each time in the text, one per history
        // line.
        static const std::regex Time("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} — ");
        return std::regex_replace(text, Time, "");
    }
};

// Stored, corrected, taken back, cleared for a re-run and run again, each in a
// process of its own: the file holds it all and the history reads it back.
TEST_F(HistoryCliTest, ADayOfChangesReadsBackAsItsHistory)
{
    step({"--result", meeting(), "--heat", "1", "1 2 3 4"});
    step({"--result", meeting(), "--heat", "2", "1 2 3 4"});
    step({"--result", meeting(), "--heat", "3", "4 3 2 1"});
    step({"--result", meeting(), "--heat", "2", "2 1 3 4"});
    // Undo takes back the latest change alone: the correction goes and the first typing "1 2 3 4"
    // returns, not an empty heat.
    EXPECT_EQ(step({"--undo-result", meeting()}), "заезд 2: отмена: «2 1 3 4» → «1 2 3 4»\n");
    // Heat 3 has been raced since, so heat 2 keeps its slot without a result and the re-run
    // becomes heat 4, the next to race.
    EXPECT_EQ(step({"--clear-result", meeting(), "--heat", "2"}),
              "заезд 2: результат «1 2 3 4» снят для повтора, повтор — заезд 4\n");
    step({"--result", meeting(), "--heat", "4", "3 4 1 2"});
    // Heat 4 is the last one raced, so clearing it simply makes it unraced again; no other slot is
    // needed for the re-run.
    EXPECT_EQ(step({"--clear-result", meeting(), "--heat", "4"}),
              "заезд 4: результат «3 4 1 2» снят для повтора, заезд снова не проведен\n");

    const std::string file = slurp(meeting());
    EXPECT_NE(file.find("\"version\": 3"), std::string::npos);
    // Heats 1, 2 and 3 count as raced, heat 2 even without a result; heat 4 no longer does.
    EXPECT_NE(file.find("\"raced_heats\": 3"), std::string::npos);

    const Outcome history = run({"--history", meeting()});
    ASSERT_EQ(history.status, 0) << history.err;
    // The comparison below would pass even if the times were missing, as it removes them, so their
    // presence is checked here first.
    EXPECT_TRUE(std::regex_search(history.out, std::regex("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} — заезд 1: ")))
        << history.out;
    EXPECT_EQ(withoutTimes(history.out), "заезд 1: записан результат «1 2 3 4»\n"
                                         "заезд 2: записан результат «1 2 3 4»\n"
                                         "заезд 3: записан результат «4 3 2 1»\n"
                                         "заезд 2: исправлен результат «1 2 3 4» → «2 1 3 4»\n"
                                         "заезд 2: отмена: «2 1 3 4» → «1 2 3 4»\n"
                                         "заезд 2: результат «1 2 3 4» снят для повтора, повтор — заезд 4\n"
                                         "заезд 4: записан результат «3 4 1 2»\n"
                                         "заезд 4: результат «3 4 1 2» снят для повтора, заезд снова не проведен\n");
    // With --heat the history keeps that heat's lines alone; heat 3 was typed once and not touched
    // again.
    EXPECT_EQ(withoutTimes(run({"--history", meeting(), "--heat", "3"}).out),
              "заезд 3: записан результат «4 3 2 1»\n");
    EXPECT_EQ(run({"--history", meeting(), "--heat", "5"}).out, "Результат заезда 5 не менялся.\n");

    // The standings count heat 2 as raced without a result: nobody scores in it.
    const Outcome standings = run({"--standings", meeting(), "--results-csv", (dir_ / "r.csv").string()});
    ASSERT_EQ(standings.status, 0) << standings.err;
    const std::string rows = slurp(dir_ / "r.csv");
    // A row begins with its heat number. The leading line end keeps "2," from matching in the
    // middle of a row.
    EXPECT_EQ(rows.find("\n2,"), std::string::npos) << rows;
    EXPECT_NE(rows.find("\n3,"), std::string::npos) << rows;
}

TEST_F(HistoryCliTest, RefusalsLeaveTheFileAsItWas)
{
    // The untouched file is kept for the end of the test, to tell a meeting with no history from
    // one whose results were undone.
    const std::string fresh = slurp(meeting());
    const Outcome nothing = run({"--undo-result", meeting()});
    EXPECT_EQ(nothing.status, 2);
    EXPECT_NE(nothing.err.find("Отменять нечего: результаты не менялись."), std::string::npos) << nothing.err;
    EXPECT_EQ(run({"--history", meeting()}).out, "Результаты не менялись.\n");

    ASSERT_EQ(run({"--result", meeting(), "--heat", "1", "1 2 3 4"}).status, 0);
    const std::string before = slurp(meeting());
    // Clearing needs a heat that exists and has a result. Undo picks its own target, so a heat
    // given to it is refused rather than ignored.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--clear-result", meeting(), "--heat", "2"}, 2, "У заезда 2 нет результата: снимать нечего."},
        {{"--clear-result", meeting(), "--heat", "12"}, 2, "Заезда 12 нет: заездов во встрече 8."},
        {{"--clear-result", meeting()}, 2, "нужно --heat N"},
        {{"--undo-result", meeting(), "--heat", "1"}, 2, "--heat не нужен"},
        {{"--history", meeting(), "--heat", "0"}, 2, "--heat не может быть 0"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, c.status) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(slurp(meeting()), before) << c.message;
    }
    // Taken back to nothing, the file still keeps what was typed.
    ASSERT_EQ(run({"--undo-result", meeting()}).status, 0);
    // No heat is raced any more, yet the file differs from the fresh one, because the typing and
    // its undo remain recorded.
    EXPECT_NE(slurp(meeting()), fresh);
    EXPECT_NE(slurp(meeting()).find("\"raced_heats\": 0"), std::string::npos);
}

} // namespace
