#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tarvelon::testing::CliProcessTest;
using tarvelon::testing::Outcome;
using tarvelon::testing::slurp;
using tarvelon::testing::writeFile;

void replaceField(std::string& json, const std::string& field, const std::string& value)
{
    const std::size_t at = json.find("\"" + field + "\": ");
    ASSERT_NE(at, std::string::npos) << field;
    const std::size_t start = at + field.size() + 4;
    std::size_t end = start;
    if (json[start] == '[') {
        for (int depth = 0; end < json.size(); ++end) {
            depth += json[end] == '[' ? 1 : json[end] == ']' ? -1 : 0;
            if (depth == 0)
                break;
        }
        ++end;
    } else {
        end = json.find_first_of(",\n", start);
    }
    json.replace(start, end - start, value);
}

// The participants of the first heat by car: "[3, 1, 2]" gives {3, 1, 2}.
std::vector<int> firstHeat(const std::string& json)
{
    std::size_t at = json.find("\"heats\": [");
    at = json.find('[', json.find('\n', at));
    std::istringstream in(json.substr(at + 1, json.find(']', at) - at - 1));
    std::vector<int> seats;
    for (std::string number; std::getline(in, number, ',');)
        seats.push_back(std::stoi(number));
    return seats;
}

// The first line of a CSV file, without the byte-order mark.
std::string csvHeading(const std::string& csv)
{
    const std::size_t from = csv.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    return csv.substr(from, csv.find("\r\n") - from);
}

class SeasonCliTest : public CliProcessTest {
protected:
    SeasonCliTest() : CliProcessTest("tarvelon-season-test-") {}

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // A meeting of three in one heat made by the command line, then dated and,
    // unless `finish` is empty, raced: `finish` lists the participants by place.
    std::string meeting(const std::string& name, const std::string& title, const std::string& date,
                        const std::string& names, const std::vector<int>& finish)
    {
        std::vector<std::string> args = {"3", "3", "1", "10", "--seed", "1", "--title", title, "-m", path(name)};
        if (!names.empty()) {
            writeFile(path(name + ".txt"), names);
            args.insert(args.end(), {"--names", path(name + ".txt")});
        }
        const Outcome made = run(args);
        EXPECT_EQ(made.status, 0) << made.err;
        std::string json = slurp(path(name));
        replaceField(json, "date", "\"" + date + "\"");
        if (!finish.empty()) {
            const std::vector<int> seats = firstHeat(json);
            std::string order;
            for (const int participant : finish) {
                for (std::size_t car = 0; car < seats.size(); ++car) {
                    if (seats[car] != participant)
                        continue;
                    if (!order.empty())
                        order += ' ';
                    order += std::to_string(car + 1);
                }
            }
            replaceField(json, "results", "[{\"heat\": 1, \"order\": \"" + order + "\"}]");
        }
        writeFile(path(name), json);
        return path(name);
    }
};

// Анна and Борис level on 151: one win and one second place each, Борис
// better in the latest round. Вера and Гоша level on 1 and never met: they
// share third place.
TEST_F(SeasonCliTest, ASmallSeasonGivesTheCsvAndTheTextTable)
{
    // Given out of date order: the rounds go by date.
    const std::string june = meeting("june.tarvelon", "Июнь", "2026-06-01", "Борис\nанна \nГоша\n", {1, 2, 3});
    const std::string may = meeting("may.tarvelon", "Май", "2026-05-01", "Анна\nБорис\nВера\n", {1, 2, 3});

    Outcome season = run({"--season", june, may, "--csv", path("s.csv")});
    ASSERT_EQ(season.status, 0) << season.err;
    EXPECT_EQ(season.out, "");
    EXPECT_EQ(slurp(path("s.csv")), "\xEF\xBB\xBF"
                                    "place,name,Май,Июнь,total\r\n"
                                    "1,Борис,51,100,151\r\n"
                                    "2,анна,100,51,151\r\n"
                                    "3,Вера,1,,1\r\n"
                                    "3,Гоша,,1,1\r\n");

    season = run({"--season", may, june, "--drop", "1", "--csv", path("d.csv"), "-o", path("d.txt")});
    ASSERT_EQ(season.status, 0) << season.err;
    EXPECT_EQ(slurp(path("d.csv")), "\xEF\xBB\xBF"
                                    "place,name,Май,Июнь,total\r\n"
                                    "1,Борис,[51],100,100\r\n"
                                    "2,анна,100,[51],100\r\n"
                                    "3,Вера,1,,1\r\n"
                                    "3,Гоша,,1,1\r\n");
    // The table is no report: UTF-8 with LF line ends in a file, as in a pipe.
    const std::string text = slurp(path("d.txt"));
    EXPECT_NE(text.find("01.05.2026"), std::string::npos);
    const std::size_t boris = text.find("Борис"), anna = text.find("анна");
    ASSERT_NE(anna, std::string::npos);
    EXPECT_LT(boris, anna);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    season = run({"--season", may, june, "--drop", "1"});
    ASSERT_EQ(season.status, 0) << season.err;
    EXPECT_EQ(season.out, text);

    // The semicolon form for a spreadsheet set to Russian.
    season = run({"--season", may, june, "--drop", "1", "--csv-separator", ";", "--csv", path("r.csv")});
    ASSERT_EQ(season.status, 0) << season.err;
    EXPECT_EQ(slurp(path("r.csv")), "\xEF\xBB\xBF"
                                    "place;name;Май;Июнь;total\r\n"
                                    "1;Борис;[51];100;100\r\n"
                                    "2;анна;100;[51];100\r\n"
                                    "3;Вера;1;;1\r\n"
                                    "3;Гоша;;1;1\r\n");
}

TEST_F(SeasonCliTest, BadFilesAreNamedAndLeftOutOnlyWithSkipBad)
{
    const std::string may = meeting("may.tarvelon", "Май", "2026-05-01", "Анна\nБорис\nВера\n", {3, 2, 1});
    const std::string unraced = meeting("unraced.tarvelon", "Июль", "2026-07-01", "Анна\nБорис\nВера\n", {});
    writeFile(path("broken.tarvelon"), "{ \"format\": 1,");
    fs::copy_file(may, path("copy.tarvelon"));
    const std::vector<std::string> files = {may, unraced, path("broken.tarvelon"), path("copy.tarvelon"), may};

    std::vector<std::string> args = {"--season"};
    args.insert(args.end(), files.begin(), files.end());
    args.insert(args.end(), {"--csv", path("s.csv")});
    Outcome season = run(args);
    EXPECT_EQ(season.status, 2);
    EXPECT_NE(season.err.find(unraced + ": во встрече нет ни одного результата заезда"), std::string::npos)
        << season.err;
    EXPECT_NE(season.err.find(path("broken.tarvelon") + ": "), std::string::npos) << season.err;
    EXPECT_NE(season.err.find(path("copy.tarvelon") + ": та же встреча, что и в файле " + may), std::string::npos)
        << season.err;
    EXPECT_NE(season.err.find(may + ": этот файл уже указан"), std::string::npos) << season.err;
    EXPECT_EQ(season.err.find(may + ": та же"), std::string::npos) << season.err;
    EXPECT_FALSE(fs::exists(path("s.csv")));

    args.push_back("--skip-bad");
    season = run(args);
    ASSERT_EQ(season.status, 0) << season.err;
    EXPECT_EQ(slurp(path("s.csv")), "\xEF\xBB\xBF"
                                    "place,name,Май,total\r\n"
                                    "1,Вера,100,100\r\n"
                                    "2,Борис,51,51\r\n"
                                    "3,Анна,1,1\r\n");

    // Nothing good left: no table even with --skip-bad.
    season = run({"--season", unraced, "--skip-bad", "-o", path("t.txt")});
    EXPECT_EQ(season.status, 2);
    EXPECT_FALSE(fs::exists(path("t.txt")));
}

// Numbers say nothing about who drove at another meeting: a meeting without
// names adds nobody, and the table says how many were left out.
TEST_F(SeasonCliTest, ParticipantsWithoutNamesAreLeftOutAndCounted)
{
    const std::string may = meeting("may.tarvelon", "Май", "2026-05-01", "Анна\nБорис\nВера\n", {1, 2, 3});
    const std::string june = meeting("june.tarvelon", "Июнь", "2026-06-01", "", {1, 2, 3});
    const Outcome season = run({"--season", may, june, "--csv", path("s.csv"), "-o", path("s.txt")});
    ASSERT_EQ(season.status, 0) << season.err;
    EXPECT_EQ(slurp(path("s.csv")), "\xEF\xBB\xBF"
                                    "place,name,Май,Июнь,total\r\n"
                                    "1,Анна,100,,100\r\n"
                                    "2,Борис,51,,51\r\n"
                                    "3,Вера,1,,1\r\n");
    EXPECT_NE(slurp(path("s.txt")).find("без имени — 3"), std::string::npos) << slurp(path("s.txt"));
}

// An earlier save of a meeting is the same meeting, before and after a
// change of lineup: one round from the file with more results, both named.
// Meetings made for the same people on one evening are each a round.
TEST_F(SeasonCliTest, FilesOfOneMeetingAreOneRoundAndMeetingsOfOneEveningAreNot)
{
    writeFile(path("names.txt"), "Анна\nБорис\nВера\nГоша\nДина\nЕгор\n");
    const std::string day = path("day.tarvelon");
    const std::string before = path("day-before-replan.tarvelon");
    Outcome step = run({"6", "3", "4", "100", "--seed", "1", "--names", path("names.txt"), "-m", day});
    ASSERT_EQ(step.status, 0) << step.err;
    for (const char* heat : {"1", "2"}) {
        step = run({"--result", day, "--heat", heat, "1 2 3"});
        ASSERT_EQ(step.status, 0) << step.err;
    }
    fs::copy_file(day, before);
    step = run({"--replan", day, "--done", "2", "--leave", "6", "-m", day});
    ASSERT_EQ(step.status, 0) << step.err;
    step = run({"--result", day, "--heat", "3", "1 2 3"});
    ASSERT_EQ(step.status, 0) << step.err;

    for (const auto& files : {std::vector<std::string>{day, before}, std::vector<std::string>{before, day}}) {
        const Outcome season = run({"--season", files[0], files[1], "--count-unfinished", "--csv", path("s.csv")});
        ASSERT_EQ(season.status, 0) << season.err;
        EXPECT_NE(season.err.find(before + ": та же встреча, что и в файле " + day + "; в таблицу взят " + day
                                  + ", в нем больше результатов"),
                  std::string::npos)
            << season.err;
        // One round, headed by the date and the file of the meeting kept.
        const std::string heading = csvHeading(slurp(path("s.csv")));
        EXPECT_EQ(std::count(heading.begin(), heading.end(), ','), 3) << heading;
        EXPECT_NE(heading.find(" day.tarvelon,total"), std::string::npos) << heading;
    }
    // The earlier save given twice is still a file given twice.
    const Outcome twice = run({"--season", before, day, before, "--csv", path("t.csv")});
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find(before + ": этот файл уже указан"), std::string::npos) << twice.err;

    // Three grids for 16 people made one evening, untitled, the names typed
    // differently each time: three rounds.
    const std::string spellings[] = {"Пётр", "ПЕТР", "петр"};
    std::vector<std::string> evening;
    for (int i = 0; i < 3; ++i) {
        std::string names = spellings[i] + "\n";
        for (int p = 2; p <= 16; ++p) {
            names += i == 1 ? "УЧАСТНИЦА " : "Участница ";
            names += std::to_string(p);
            names += '\n';
        }
        const std::string number = std::to_string(i + 1);
        writeFile(path("e" + number), names);
        evening.push_back(path("m" + number + ".tarvelon"));
        step = run({"16", "4", "8", "100", "--seed", number, "--names", path("e" + number), "-m", evening.back()});
        ASSERT_EQ(step.status, 0) << step.err;
        step = run({"--result", evening.back(), "--heat", "1", "1 2 3 4"});
        ASSERT_EQ(step.status, 0) << step.err;
    }
    const Outcome season =
        run({"--season", evening[0], evening[1], evening[2], "--count-unfinished", "--csv", path("e.csv")});
    ASSERT_EQ(season.status, 0) << season.err;
    EXPECT_EQ(season.err, "");
    const std::string heading = csvHeading(slurp(path("e.csv")));
    EXPECT_EQ(std::count(heading.begin(), heading.end(), ','), 5) << heading;
    for (const char* file : {" m1.tarvelon,", " m2.tarvelon,", " m3.tarvelon,"})
        EXPECT_NE(heading.find(file), std::string::npos) << heading;
}

// The meeting's identity as its file holds it; empty when it has none.
std::string identityOf(const std::string& file)
{
    const std::string json = slurp(file);
    const std::string key = "\"id\": \"";
    const std::size_t at = json.find(key);
    return at == std::string::npos ? std::string() : json.substr(at + key.size(), 32);
}

TEST_F(SeasonCliTest, AMeetingKeepsItsIdentityAndTwoMeetingsAlikeStayTwoRounds)
{
    writeFile(path("names.txt"), "Анна\nБорис\nВера\nГоша\nДина\nЕгор\n");
    const std::string day = path("day.tarvelon");
    const std::string first = path("first-result.tarvelon");
    Outcome step = run({"6", "3", "4", "100", "--seed", "1", "--names", path("names.txt"), "-m", day});
    ASSERT_EQ(step.status, 0) << step.err;
    const std::string id = identityOf(day);
    ASSERT_EQ(id.size(), 32u) << slurp(day);
    step = run({"--result", day, "--heat", "1", "1 2 3"});
    ASSERT_EQ(step.status, 0) << step.err;
    EXPECT_EQ(identityOf(day), id) << "a result";
    // Saved before heat 1 was corrected: only the identity ties it to the day.
    fs::copy_file(day, first);
    step = run({"--result", day, "--heat", "1", "2 1 3"});
    ASSERT_EQ(step.status, 0) << step.err;
    step = run({"--replan", day, "--done", "1", "--leave", "6", "--order", "-m", day});
    ASSERT_EQ(step.status, 0) << step.err;
    EXPECT_EQ(identityOf(day), id) << "a re-plan";
    step = run({"--result", day, "--heat", "2", "3 2 1"});
    ASSERT_EQ(step.status, 0) << step.err;
    EXPECT_EQ(identityOf(day), id) << "a result after the re-plan";

    Outcome season = run({"--season", first, day, "--count-unfinished", "--csv", path("s.csv")});
    ASSERT_EQ(season.status, 0) << season.err;
    EXPECT_NE(season.err.find(first + ": та же встреча, что и в файле " + day), std::string::npos) << season.err;
    const std::string one = csvHeading(slurp(path("s.csv")));
    EXPECT_EQ(std::count(one.begin(), one.end(), ','), 3) << one;

    // The same seed and names make the same grid, raced alike in heat 1: still another meeting.
    const std::string again = path("again.tarvelon");
    step = run({"6", "3", "4", "100", "--seed", "1", "--names", path("names.txt"), "-m", again});
    ASSERT_EQ(step.status, 0) << step.err;
    step = run({"--result", again, "--heat", "1", "2 1 3"});
    ASSERT_EQ(step.status, 0) << step.err;
    EXPECT_NE(identityOf(again), id);
    season = run({"--season", day, again, "--count-unfinished", "--csv", path("t.csv")});
    ASSERT_EQ(season.status, 0) << season.err;
    EXPECT_EQ(season.err, "");
    const std::string two = csvHeading(slurp(path("t.csv")));
    EXPECT_EQ(std::count(two.begin(), two.end(), ','), 4) << two;
    // Unfinished, neither counts unless asked.
    season = run({"--season", day, again, "--csv", path("u.csv")});
    EXPECT_EQ(season.status, 2);
    EXPECT_NE(season.err.find("ни один этап не окончен; --count-unfinished посчитает их"), std::string::npos)
        << season.err;
}

// The season file as the window saves it: rounds in its order under their
// names (so the May round is the latest and breaks the tie), a merge, an
// unfinished round left out; the folder moved before reading.
TEST_F(SeasonCliTest, ASeasonFileReadsFromAMovedFolder)
{
    fs::create_directories(dir_ / "club" / "rounds");
    meeting("club/rounds/june.tarvelon", "Июнь", "2026-06-01", "Борис\nиванов петр\n", {1, 2, 3});
    meeting("club/rounds/may.tarvelon", "Май", "2026-05-01", "Иваноф Петр\nБорис\nВера\n", {1, 2, 3});
    meeting("club/rounds/july.tarvelon", "", "2026-07-01", "Борис\nВера\n", {1, 2, 3});
    // July has a second heat without a result.
    std::string july = slurp(path("club/rounds/july.tarvelon"));
    replaceField(july, "heats", "[[1, 2, 3], [2, 3, 1]]");
    writeFile(path("club/rounds/july.tarvelon"), july);
    fs::copy_file(path("club/rounds/june.tarvelon"), path("club/rounds/june-copy.tarvelon"));
    const std::string season = R"({
    "format": "tarvelon-season", "version": 1, "title": "Кубок клуба",
    "rounds": [{"name": "Летний", "file": "rounds/june.tarvelon"}, {"name": "", "file": "rounds/may.tarvelon"},
               {"name": "", "file": "rounds/july.tarvelon"}],
    "merges": [{"shown": "Иванов Пётр", "names": ["Иваноф Петр"]}]
})";
    writeFile(path("club/cup.tarvelon-season"), season);
    fs::rename(dir_ / "club", dir_ / "moved");

    Outcome read = run({"--season", path("moved/cup.tarvelon-season"), "--csv", path("s.csv"), "-o", path("s.txt")});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(slurp(path("s.csv")), "\xEF\xBB\xBF"
                                    "place,name,Летний,Май,total\r\n"
                                    "1,Иванов Пётр,51,100,151\r\n"
                                    "2,Борис,100,51,151\r\n"
                                    "3,Вера,,1,1\r\n");
    const std::string text = slurp(path("s.txt"));
    EXPECT_EQ(text.rfind("Кубок клуба\n", 0), 0u) << text;
    EXPECT_NE(text.find("01.07.2026 july.tarvelon"), std::string::npos) << text;
    EXPECT_NE(text.find("Не окончены и не в зачете: «01.07.2026 july.tarvelon»."), std::string::npos) << text;

    // A copy of a round is refused, naming both files.
    std::string withCopy = season;
    withCopy.replace(withCopy.find("rounds/july.tarvelon"), 20, "rounds/june-copy.tarvelon");
    writeFile(path("moved/copy.tarvelon-season"), withCopy);
    read = run({"--season", path("moved/copy.tarvelon-season"), "-o", path("c.txt")});
    EXPECT_EQ(read.status, 2);
    EXPECT_NE(read.err.find(path("moved/rounds/june-copy.tarvelon") + ": та же встреча, что и в файле " +
                            path("moved/rounds/june.tarvelon")),
              std::string::npos)
        << read.err;
    EXPECT_FALSE(fs::exists(path("c.txt")));

    // A season of a later format is refused, not guessed at.
    writeFile(path("moved/new.tarvelon-season"), R"({"format": "tarvelon-season", "version": 9, "rounds": []})");
    read = run({"--season", path("moved/new.tarvelon-season")});
    EXPECT_EQ(read.status, 2);
    EXPECT_NE(read.err.find("более новой версией Tarvelon (формат 9)"), std::string::npos) << read.err;
}

TEST_F(SeasonCliTest, WrongOptionsAreRefusedBeforeAnyFileIsRead)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--season"}, {"--season", "a.tarvelon", "--drop", "-1"}, {"--season", "a.tarvelon", "--what"},
             {"--season", "cup.tarvelon-season", "a.tarvelon"}}) {
        const Outcome season = run(args);
        EXPECT_EQ(season.status, 2) << args.back();
        EXPECT_NE(season.err.find("Справка: tarvelon-cli --help"), std::string::npos) << season.err;
    }
}

} // namespace
