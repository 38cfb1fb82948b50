/*
 * Runs lineup swaps and their undo through the command-line program on one small meeting file. The
 * fixture writes the meeting afresh before the test; from then on the file is the state that
 * passes from run to run, so the order of the runs matters. The checks read the printed text, the
 * exit status (0 for done, 2 for refused) and the heats as they stand in the file afterwards.
 */
#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tarvelon::testing::CliProcessTest;
using tarvelon::testing::Outcome;
using tarvelon::testing::slurp;
using tarvelon::testing::writeFile;

// Four participants on two cars, every pair meets once: heats 2-3 and 4-5
// share a driver.
constexpr const char* SmallMeeting = R"({
    "format": "tarvelon-meeting",
    "version": 1,
    "title": "Правки",
    "participants": 4,
    "cars": 2,
    "raced_heats": 0,
    "names": ["Анна", "Борис", "Вера", "Глеб"],
    "heats": [[1, 2], [3, 4], [4, 1], [2, 3], [1, 3], [4, 2]]
})";

// The file without spaces and line ends: heats read as "[[1,2],[3,4]]".
std::string compact(std::string text)
{
    // Spaces inside JSON strings go too, so a stored order "2 1" has to be looked for as "21".
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    return text;
}

class EditCliTest : public CliProcessTest {
protected:
    EditCliTest() : CliProcessTest("tarvelon-edit-test-") {}

    std::string meeting() const { return (dir_ / "m.tarvelon").string(); }

    void SetUp() override
    {
        CliProcessTest::SetUp();
        writeFile(dir_ / "m.tarvelon", SmallMeeting);
    }
};

// A swap priced, made, raced around and taken back, each step a process of
// its own reading what the one before wrote.
TEST_F(EditCliTest, ASwapIsPricedSavedAndTakenBackAcrossProcesses)
{
    const std::string original = slurp(meeting());
    // Trading 1 and 3 would give heats [3,2] and [1,4]. Pairs 1-2 and 3-4 then no longer meet, and
    // heats 2 and 3 share two drivers instead of one: hence two pairs lost and +1 in a row.
    const Outcome priced = run({"--swap", meeting(), "--heat", "1", "--car", "1", "--with-heat", "2", "--with-car", "1",
                                "--dry-run"});
    ASSERT_EQ(priced.status, 0) << priced.err;
    EXPECT_EQ(priced.out, "Обмен: заезд 1, машина 1 (1 Анна) ↔ заезд 2, машина 1 (3 Вера).\n"
                          "оценка 0 → 12; перестанут встречаться: 2 пары; подряд: +1\n");
    EXPECT_EQ(slurp(meeting()), original);

    // Participant 1 of heat 5 trades places with 2 of heat 6, so [1,3] and [4,2] become [2,3] and
    // [4,1].
    const Outcome swapped =
        run({"--swap", meeting(), "--heat", "5", "--car", "1", "--with-heat", "6", "--with-car", "2"});
    ASSERT_EQ(swapped.status, 0) << swapped.err;
    const std::string afterSwap = slurp(meeting());
    EXPECT_NE(compact(afterSwap).find("\"version\":3"), std::string::npos);
    EXPECT_NE(compact(afterSwap).find("[2,3],[2,3],[4,1]]"), std::string::npos) << afterSwap;

    // These are judged against the swapped lineup. Heat 3 is [4,1], so 1 cannot enter it twice.
    // Participant 3 already has car 2 in heats 4 and 5, so taking it in heat 3 as well would make
    // three, over the share of 2.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{"--swap", meeting(), "--heat", "1", "--car", "1", "--with-heat", "3", "--with-car", "1"},
         "Участник 1 уже едет в заезде 3: дважды в одном заезде нельзя."},
        {{"--swap", meeting(), "--heat", "3", "--car", "2", "--with-heat", "2", "--with-car", "1"},
         "в 3 заездах, а честная доля — не больше 2."},
        {{"--swap", meeting(), "--heat", "9", "--car", "1", "--with-car", "2"}, "Заезда 9 нет"},
    };
    for (const auto& c : refused) {
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(slurp(meeting()), afterSwap) << c.message;
    }

    // A result before the swapped heats keeps the swap undoable; the undo keeps the result.
    ASSERT_EQ(run({"--result", meeting(), "--heat", "1", "2 1"}).status, 0);
    const Outcome undone = run({"--undo-edit", meeting()});
    ASSERT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(undone.out, "Отменено: Обмен: заезд 5, машина 1 (1 Анна) ↔ заезд 6, машина 2 (2 Борис).\n");
    const std::string afterUndo = slurp(meeting());
    EXPECT_NE(compact(afterUndo).find("[2,3],[1,3],[4,2]]"), std::string::npos) << afterUndo;
    EXPECT_NE(compact(afterUndo).find("\"order\":\"21\""), std::string::npos);
    // With its one edit taken back, the file carries no list of edits at all, not an empty one.
    EXPECT_EQ(afterUndo.find("\"edits\""), std::string::npos);

    // Swapped again, then its heat raced: the swap stays.
    ASSERT_EQ(run({"--swap", meeting(), "--heat", "6", "--car", "1", "--with-car", "2"}).status, 0);
    // Heat 1 kept its result from before the undo, so these five finish the day. Heat 6 is the one
    // that blocks the undo, being the heat the swap changed.
    for (const char* heat : {"2", "3", "4", "5", "6"})
        ASSERT_EQ(run({"--result", meeting(), "--heat", heat, "1 2"}).status, 0) << heat;
    const std::string raced = slurp(meeting());
    const Outcome late = run({"--undo-edit", meeting()});
    EXPECT_EQ(late.status, 2);
    EXPECT_NE(late.err.find("Правку не отменить: заезд 6 уже проведен, а правка меняла заезды с 6."),
              std::string::npos)
        << late.err;
    EXPECT_EQ(slurp(meeting()), raced);
    EXPECT_NE(compact(raced).find("[2,3],[1,3],[2,4]]"), std::string::npos) << raced;

    // With no cars named there is nothing to swap, and the refusal has to show a complete sample
    // command.
    const Outcome confused = run({"--swap", meeting(), "--heat", "2"});
    EXPECT_EQ(confused.status, 2);
    EXPECT_NE(confused.err.find("--swap ВСТРЕЧА --heat 9 --car 3 --with-heat 12 --with-car 1"), std::string::npos);
}

} // namespace
