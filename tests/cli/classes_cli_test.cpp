/*
 * Checks planning a day for several classes from one list of names, where a line in square
 * brackets opens a class. One test plans two classes and follows the result through the printed
 * order, the notes on standard error and the saved file; the other feeds in lists and parameters
 * that must be refused. Each run is a separate process that shares just the files in dir_ with the
 * test.
 */
#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using tarvelon::testing::CliProcessTest;
using tarvelon::testing::Outcome;
using tarvelon::testing::slurp;
using tarvelon::testing::writeFile;

// Eight adults and four juniors; the heat counts and the order expected below follow from these
// sizes.
const char* const TwoClasses = "[Взрослые]\nИванов Петр\nАнна\nБорис\nВера\nГлеб\nДаша\nЕгор\nЖеня\n\n"
                               "[Юниоры]\nКоля\nМаша\nПетя\nОля\n";

// A line end at the very end of the text adds no empty line, so counts match what is printed.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ClassesCliTest : public CliProcessTest {
protected:
    ClassesCliTest() : CliProcessTest("tarvelon-classes-test-") {}

    std::string path(const char* name) const { return (dir_ / name).string(); }
};

TEST_F(ClassesCliTest, TwoClassesShareTheTrackInTurnsAndTheFileHoldsBoth)
{
    writeFile(path("names.txt"), TwoClasses);
    // The meeting's path must stay last, because the second run below replaces the last element to
    // write elsewhere.
    const std::vector<std::string> args{"--classes", path("names.txt"), "4", "--seed", "3", "--tries", "500",
                                        "--improve", "0.2", "--rest", "-m", path("day.tarvelon")};
    const Outcome planned = run(args);
    ASSERT_EQ(planned.status, 0) << planned.err;
    const auto lines = linesOf(planned.out);
    // One heading, eight adults' heats and four juniors'.
    ASSERT_EQ(lines.size(), 13u) << planned.out;
    EXPECT_EQ(lines[0], "Порядок заездов:");
    // Eight adults' heats and four juniors' in proportion: A B A A B A …
    const std::vector<std::string> expected{"1. Взрослые — заезд 1: ", "2. Юниоры — заезд 1: ",
                                            "3. Взрослые — заезд 2: ", "4. Взрослые — заезд 3: ",
                                            "5. Юниоры — заезд 2: ", "12. Взрослые — заезд 8: "};
    // Only the start of each line is compared, as the drivers named after the colon depend on the
    // plan.
    for (const std::string& start : expected) {
        const bool found = std::any_of(lines.begin(), lines.end(),
                                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
        EXPECT_TRUE(found) << start << "\n" << planned.out;
    }
    EXPECT_NE(planned.err.find("класс «Юниоры»: участников 4, заездов 4"), std::string::npos) << planned.err;
    // Where two adults' heats stand side by side, as in places 3 and 4, nobody repeats only if the
    // two split the eight adults into separate fours.
    EXPECT_NE(planned.err.find("порядок заездов: подряд не ездит никто"), std::string::npos) << planned.err;

    const std::string file = slurp(path("day.tarvelon"));
    EXPECT_NE(file.find("\"version\": 4"), std::string::npos);
    EXPECT_NE(file.find("\"Юниоры\""), std::string::npos);
    EXPECT_NE(file.find("\"Маша\""), std::string::npos);
    // The same seed plans the same day.
    std::vector<std::string> again = args;
    again.back() = path("again.tarvelon");
    // Equal output also requires that the file's path, which differs, is not printed there.
    EXPECT_EQ(run(again).out, planned.out);
}

TEST_F(ClassesCliTest, RefusesWhatCannotBeACLassedMeeting)
{
    struct Case {
        const char* names;
        std::vector<std::string> extra;
        const char* message;
    };
    // Each row breaks one rule. In the last, four cars face a class of one driver, and the message
    // must name that class.
    const std::vector<Case> cases = {
        {"Анна\nБорис\n", {}, "нет классов: класс начинается строкой вида «[Юниоры]»"},
        {"[Взрослые]\nАнна\nБорис\nВера\nГлеб\n", {}, "а классов нужно не меньше двух"},
        {"Анна\n[Взрослые]\nБорис\n", {}, "строка 1: имя до первого класса"},
        {TwoClasses, {"--heats", "8"}, "после --heats нужно 2 чисел — по одному на класс"},
        {"[Взрослые]\nАнна\nБорис\nВера\nГлеб\n[Юниоры]\nКоля\n", {}, "класс «Юниоры»: Число машин не может быть больше числа участников!"},
    };
    for (const Case& c : cases) {
        writeFile(path("names.txt"), c.names);
        std::vector<std::string> args{"--classes", path("names.txt"), "4", "--tries", "10", "-m", path("day.tarvelon")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Outcome refused = run(args);
        EXPECT_EQ(refused.status, 2) << c.message;
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
        // All rows use the same path, so a file left by one refusal would also fail the rows after
        // it.
        EXPECT_FALSE(std::filesystem::exists(path("day.tarvelon"))) << c.message;
    }
    // The last row left a bad list behind; with a good one in place, the absent -m is the sole
    // reason to refuse.
    writeFile(path("names.txt"), TwoClasses);
    const Outcome noFile = run({"--classes", path("names.txt"), "4"});
    EXPECT_EQ(noFile.status, 2);
    EXPECT_NE(noFile.err.find("с --classes нужен файл встречи: -m ВСТРЕЧА.tarvelon"), std::string::npos);
}

} // namespace
