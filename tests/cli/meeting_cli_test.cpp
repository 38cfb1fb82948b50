/*
 * Runs the command-line program on meeting files and checks what a file carries from one command
 * to the next. Each test works in the fixture's directory: it writes or produces an input there,
 * runs a command, then checks the exit status, the two output streams and the files left behind.
 * In the longest test the meeting written by one step is the input of the next, so its commands
 * must run in that order. Heats are compared as text cut from the JSON, which makes the checks
 * depend on the file's line layout as well as its values.
 */
#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tarvelon::testing::CliProcessTest;
using tarvelon::testing::Outcome;
using tarvelon::testing::slurp;
using tarvelon::testing::writeFile;

// The lines of the "heats" list of a meeting file, one heat a line as the file writes them.
std::vector<std::string> heatLines(const std::string& json)
{
    std::vector<std::string> heats;
    std::size_t at = json.find("\"heats\": [");
    if (at == std::string::npos)
        return heats;
    // The heats begin on the line after the key, so the scan starts past that line's end.
    at = json.find('\n', at) + 1;
    for (std::size_t end; (end = json.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = json.substr(at, end - at);
        // The first line without an opening bracket closes the list, so later parts of the file
        // are never taken for heats.
        if (line.find('[') == std::string::npos)
            break;
        // Only separators between heats are commas; dropping them lets a heat that ends one list
        // equal the same heat in the middle of another.
        if (line.back() == ',')
            line.pop_back();
        heats.push_back(line.substr(line.find('[')));
    }
    return heats;
}

// The number is matched together with its delimiters, as first, middle, last or only entry, so
// that 4 is found in "[14, 4, 9]" but not in "[14, 24]".
bool drives(const std::string& heat, int participant)
{
    const std::string p = std::to_string(participant);
    return heat.find("[" + p + ",") != std::string::npos || heat.find(" " + p + ",") != std::string::npos
           || heat.find(" " + p + "]") != std::string::npos || heat == "[" + p + "]";
}

class MeetingCliTest : public CliProcessTest {
protected:
    MeetingCliTest() : CliProcessTest("tarvelon-meeting-test-") {}

    fs::path path(const char* name) const { return dir_ / name; }
};

TEST_F(MeetingCliTest, AMeetingGoesThroughOrderAndTwoLineupChangesKeepingWhatWasRaced)
{
    writeFile(path("names.txt"), "Анна\nБорис\nВера\n");
    Outcome made = run({"24", "6", "24", "500", "--seed", "2", "--names", path("names.txt").string(), "--title",
                        "Кубок клуба", "-m", path("m.tarvelon").string(), "-o", path("r.txt").string()});
    ASSERT_EQ(made.status, 0) << made.err;

    // Ordered in place: the same file is read and written whole.
    made = run({"--order", path("m.tarvelon").string(), "-m", path("m.tarvelon").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "");

    made = run({"--replan", path("m.tarvelon").string(), "--done", "8", "--leave", "4,9", "--seed", "3", "--improve",
                "0.2", "-m", path("m2.tarvelon").string(), "-o", path("r2.txt").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<std::string> ordered = heatLines(slurp(path("m.tarvelon")));
    const std::vector<std::string> first = heatLines(slurp(path("m2.tarvelon")));
    // Twelve rather than eight, because the comparison after the second change also indexes the
    // first 12 of these heats.
    ASSERT_GE(first.size(), 12u);
    for (std::size_t h = 0; h < 8; ++h)
        EXPECT_EQ(first[h], ordered[h]) << h + 1;

    // The second change names only its own leaver; 4 and 9 stay away, 1..12 stay as raced.
    made = run({"--replan", path("m2.tarvelon").string(), "--done", "12", "--leave", "1", "--order", "--seed", "3",
                "--improve", "0.2", "-m", path("m3.tarvelon").string(), "--csv", path("m3.csv").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string third = slurp(path("m3.tarvelon"));
    const std::vector<std::string> last = heatLines(third);
    for (std::size_t h = 0; h < 12; ++h)
        EXPECT_EQ(last[h], first[h]) << h + 1;
    // Index 8 is heat 9, the first one planned without 4 and 9. Participant 1 left only after heat
    // 12, so heats 9 to 12 may still include them and the check for 1 starts at index 12.
    for (std::size_t h = 8; h < last.size(); ++h) {
        EXPECT_FALSE(drives(last[h], 4)) << last[h];
        EXPECT_FALSE(drives(last[h], 9)) << last[h];
        if (h >= 12) {
            EXPECT_FALSE(drives(last[h], 1)) << last[h];
        }
    }
    // The raced count is kept in the file, which is what lets the later --done 10 be refused
    // against 12.
    EXPECT_NE(third.find("\"raced_heats\": 12"), std::string::npos);
    // The title was given only to the first command and has to survive the ordering and both
    // changes.
    EXPECT_NE(third.find("\"title\": \"Кубок клуба\""), std::string::npos);
    // The names travel in the meeting: the CSV has them without --names.
    EXPECT_NE(slurp(path("m3.csv")).find(",Вера"), std::string::npos);

    // Heats already raced cannot be un-raced.
    made = run({"--replan", path("m3.tarvelon").string(), "--done", "10", "-m", path("m4.tarvelon").string()});
    EXPECT_EQ(made.status, 2);
    EXPECT_NE(made.err.find("Проведено уже 12 заездов"), std::string::npos) << made.err;
    EXPECT_FALSE(fs::exists(path("m4.tarvelon")));
}

TEST_F(MeetingCliTest, ABrokenMeetingFileIsRefusedAndNothingIsWritten)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"cut off", "{\n  \"format\": \"tarvelon-meeting\",\n  \"version\": 1,\n  \"heats\": [[1, 2]",
         "ошибка в записи JSON в строке 4"},
        {"newer", R"({"format": "tarvelon-meeting", "version": 7})", "формат 7"},
        {"twice in a heat",
         R"({"format": "tarvelon-meeting", "version": 1, "participants": 2, "cars": 2, "heats": [[1, 1]]})",
         "Участник 1 дважды в заезде 1."},
    };
    for (const auto& c : cases) {
        writeFile(path("bad.tarvelon"), c.bytes);
        // A CSV is requested so that its absence afterwards shows the refusal came before any
        // output.
        const Outcome refused = run({"--order", path("bad.tarvelon").string(), "--csv", path("out.csv").string()});
        EXPECT_EQ(refused.status, 2) << c.name;
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << c.name << ": " << refused.err;
        EXPECT_NE(refused.err.find("bad.tarvelon"), std::string::npos) << c.name;
        EXPECT_FALSE(fs::exists(path("out.csv"))) << c.name;
    }
}

TEST_F(MeetingCliTest, AReportBecomesAMeetingFile)
{
    const fs::path report = savedReport();
    const Outcome made = run({"--from-report", report.string(), "-m", path("m.tarvelon").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    // Another file is asked for, so the report stays off standard output.
    EXPECT_EQ(made.out, "");
    // Counting the heats first shows the list was really written, one heat a line.
    EXPECT_EQ(heatLines(slurp(path("m.tarvelon"))).size(), 16u);
    // The meeting file gives back the same report.
    const Outcome back = run({"--from-report", path("m.tarvelon").string()});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, slurp(report));
}

} // namespace
