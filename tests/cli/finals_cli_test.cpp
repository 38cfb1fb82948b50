/*
 * Takes a fully raced meeting through its finals: building them, typing their results, and reading
 * the placing back as text, as CSV and in the season table. Each run finds what it needs in the
 * meeting file, so finals must be built before results are typed, and typed before standings are
 * read. The second test covers a tie for the last place in the final, which the program refuses to
 * settle by itself. Refused commands must exit with 2 and leave the file byte for byte as it was.
 */
#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tarvelon::testing::CliProcessTest;
using tarvelon::testing::Outcome;
using tarvelon::testing::slurp;
using tarvelon::testing::writeFile;

// Four participants on two cars, every heat raced, as an earlier program saved
// it. `lastHeat` is the typing of heat 4: "2 1" ranks them 1, 3, 4, 2; "1 2"
// leaves 2 and 3 sharing the second place.
std::string racedDay(const char* lastHeat)
{
    // Orders list car numbers, not participants: "2 1" in heat 4, [2, 4], means that 4 beat 2. The
    // raw string is cut in two around `lastHeat`, which goes in unescaped and so must hold no
    // quotes or backslashes.
    return std::string(R"({
    "format": "tarvelon-meeting",
    "version": 1,
    "title": "Финалы",
    "date": "2026-12-18",
    "participants": 4,
    "cars": 2,
    "raced_heats": 4,
    "names": ["Анна", "Борис", "Вера", "Глеб"],
    "heats": [[1, 2], [3, 4], [1, 3], [2, 4]],
    "lineup_changes": [],
    "results": [{"heat": 1, "order": "1 2"}, {"heat": 2, "order": "1 2"}, {"heat": 3, "order": "1 2"},
                {"heat": 4, "order": ")") + lastHeat + R"("}],
    "rules": {"points": [], "drop": 0}
})";
}

class FinalsCliTest : public CliProcessTest {
protected:
    FinalsCliTest() : CliProcessTest("tarvelon-finals-test-") {}

    std::string meeting() const { return (dir_ / "m.tarvelon").string(); }
};

// Finals built, typed and read back as the placing, each step a separate run
// that reads the file the step before wrote.
TEST_F(FinalsCliTest, FinalsBuiltTypedAndPlacedThroughTheFile)
{
    writeFile(meeting(), racedDay("2 1"));
    // Ranked 1, 3, 4, 2 and with two cars to a heat, the first two make final A and the others
    // final B. B is raced first, so final heat 1 is B and final heat 2 is A.
    const Outcome built = run({"--finals", meeting(), "--mains", "2"});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.out, "Места решили финалы A–B (машины выбирают по местам в заездах).\n"
                         "1. Финал B: 1 — 4 Глеб, 2 — 2 Борис\n"
                         "2. Финал A: 1 — 1 Анна, 2 — 3 Вера\n");
    // The meeting was written as version 1; storing finals in it raises the version.
    EXPECT_NE(slurp(meeting()).find("\"version\": 2"), std::string::npos);

    // Final A goes to car 2, which is 3, ahead of 1. In final B car 2, which is 2, wins, and car
    // 1, which is 4, is marked "нс". The finals are typed out of racing order, A before B, and
    // both must be accepted.
    for (const auto& [heat, typing] : {std::pair{"2", "2 1"}, {"1", "2 1нс"}}) {
        const Outcome stored = run({"--result", meeting(), "--final", heat, typing});
        ASSERT_EQ(stored.status, 0) << heat << ": " << stored.err;
    }
    const std::string typed = slurp(meeting());
    // A new format is refused once results exist, a third final heat does not exist, and an order
    // naming one of two cars is incomplete.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{"--finals", meeting(), "--mains", "1"}, "У финалов уже есть результаты: формат и посев изменить нельзя."},
        {{"--result", meeting(), "--final", "3", "1 2"}, "Финального заезда 3 нет: финальных заездов 2."},
        {{"--result", meeting(), "--final", "1", "1"}, "допишите «2сх»"},
    };
    for (const auto& c : refused) {
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(slurp(meeting()), typed) << c.message;
    }

    const Outcome standings = run({"--standings", meeting()});
    ASSERT_EQ(standings.status, 0) << standings.err;
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the placing opens the output and lets other text follow. The points fall evenly from 100 to
    // 1 over four places, 33 at a time.
    EXPECT_EQ(standings.out.rfind("Места решили финалы A–B (машины выбирают по местам в заездах).\n"
                                  "1. 3 Вера — финал A, очки за гонку 100\n"
                                  "2. 1 Анна — финал A, очки за гонку 67\n"
                                  "3. 2 Борис — финал B, очки за гонку 34\n"
                                  "4. 4 Глеб — финал B, нс, очки за гонку 1\n\n",
                                  0),
              0u)
        << standings.out;

    // The standings CSV gives the same places, points and finals.
    const std::string csv = (dir_ / "standings.csv").string();
    const Outcome written = run({"--standings", meeting(), "--csv", csv});
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string rows = slurp(csv);
    EXPECT_NE(rows.find(",final"), std::string::npos) << rows;
    const std::string expected[] = {"1,3,Вера,", "2,1,Анна,", "3,2,Борис,", "4,4,Глеб,"};
    // Each search starts where the last match ended, so the rows must come in order of place, not
    // merely be present.
    std::size_t at = 0;
    for (const std::string& start : expected) {
        const std::size_t found = rows.find(start, at);
        ASSERT_NE(found, std::string::npos) << start << " in\n" << rows;
        at = found + start.size();
    }
    for (const char* end : {",100,", ",67,", ",34,"})
        EXPECT_NE(rows.find(end), std::string::npos) << end << " in\n" << rows;

    // The season counts the meeting by the same places.
    const Outcome season = run({"--season", meeting()});
    ASSERT_EQ(season.status, 0) << season.err;
    // The heats alone put 1 ahead of 3, so finding 3 first shows that the season follows the
    // finals.
    EXPECT_LT(season.out.find("Вера"), season.out.find("Анна")) << season.out;
}

TEST_F(FinalsCliTest, AShareAtTheCutNeedsTheOperatorsChoice)
{
    writeFile(meeting(), racedDay("1 2"));
    const std::string before = slurp(meeting());
    // Final A has two places and 1 holds the first. Participants 2 and 3 share second place, which
    // leaves one seat for two drivers.
    const Outcome asked = run({"--finals", meeting(), "--mains", "1"});
    EXPECT_EQ(asked.status, 2);
    EXPECT_NE(asked.err.find("Место 2 делят участники 2 и 3, а мест в финале A для них: 1. Выберите, кто едет в "
                             "финале A. Укажите их: --cut НОМЕР."),
              std::string::npos)
        << asked.err;
    EXPECT_EQ(slurp(meeting()), before);

    // The series has as many heats as there are cars, and the drivers change cars in between: 1
    // and 3 start on cars 1 and 2, then trade. With -m the result goes to another file, so the
    // source meeting must stay unchanged.
    const Outcome chosen = run({"--finals", meeting(), "--mains", "1", "--cut", "3", "--series", "-m",
                                (dir_ / "out.tarvelon").string()});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.out, "Места решил финал A (серия из 2 заездов: каждый финалист на каждой машине).\n"
                          "1. Финал A, заезд 1: 1 — 1 Анна, 2 — 3 Вера\n"
                          "2. Финал A, заезд 2: 1 — 3 Вера, 2 — 1 Анна\n");
    EXPECT_EQ(slurp(meeting()), before);
}

} // namespace
