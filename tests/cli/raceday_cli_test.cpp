// The race-day files of a changed day and of a saved report: --replan and
// --from-report write the CSV, the chart and the PDF as a run does, check
// every file first, and order only what may move.
#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tarvelon::testing::CliProcessTest;
using tarvelon::testing::Outcome;
using tarvelon::testing::slurp;
using tarvelon::testing::writeFile;

using Heats = std::vector<std::vector<int>>;


std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The heat lines of a saved report, byte for byte.
std::vector<std::string> heatLinesOf(const std::string& report)
{
    const std::vector<std::string> lines = linesOf(report);
    std::vector<std::string> heats;
    for (std::size_t i = 2; i < lines.size() && !lines[i].empty() && std::isdigit(static_cast<unsigned char>(lines[i][0]));
         ++i)
        heats.push_back(lines[i]);
    return heats;
}

Heats heatsOfReport(const std::string& report)
{
    Heats heats;
    for (const std::string& line : heatLinesOf(report)) {
        std::istringstream in(line.substr(line.find('.') + 1));
        heats.emplace_back();
        for (int number; in >> number;)
            heats.back().push_back(number);
    }
    return heats;
}

// The heats of a CSV the program wrote (heat, car, number, name), and the names by number.
Heats heatsOfCsv(const std::string& csv, char separator, std::vector<std::string>* names = nullptr)
{
    Heats heats;
    const std::vector<std::string> lines = linesOf(csv);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields;
        std::stringstream in(lines[i]);
        for (std::string field; std::getline(in, field, separator);)
            fields.push_back(field);
        const auto heat = static_cast<std::size_t>(std::stoi(fields.at(0)));
        if (heats.size() < heat)
            heats.resize(heat);
        const int number = std::stoi(fields.at(2));
        heats[heat - 1].push_back(number);
        if (names && number > 0 && fields.size() > 3) {
            if (names->size() <= static_cast<std::size_t>(number))
                names->resize(static_cast<std::size_t>(number) + 1);
            (*names)[static_cast<std::size_t>(number)] = fields[3];
        }
    }
    return heats;
}

// The text of a PDF as pdftotext reads it.
std::string pdfText(const fs::path& pdf)
{
    std::string text;
    if (FILE* pipe = popen(("pdftotext '" + pdf.string() + "' -").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

Heats sorted(Heats heats)
{
    std::sort(heats.begin(), heats.end());
    return heats;
}

class RaceDayCliTest : public CliProcessTest {
protected:
    RaceDayCliTest() : CliProcessTest("tarvelon-raceday-test-") {}


    // Names for participants 1..count: "Участник i".
    fs::path namesFile(int count)
    {
        std::string text;
        for (int i = 1; i <= count; ++i)
            text += "Участник " + std::to_string(i) + "\n";
        const fs::path path = dir_ / "names.txt";
        writeFile(path, text);
        return path;
    }
};

// A day followed across commands: the run's report saved, the lineup changed
// after 8 heats, and the new day printed; the raced heats never move.
TEST_F(RaceDayCliTest, AChangedDayIsPrintedWithTheRacedHeatsInPlace)
{
    const fs::path report = savedReport();
    const fs::path names = namesFile(18);
    const std::vector<std::string> change = {"--replan", report.string(), "--done", "8", "--leave", "3,7",
                                             "--join",   "2",             "--seed", "4",  "--improve", "0.2"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = change;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const Outcome plain = run(with({"-o", (dir_ / "plain.txt").string()}));
    ASSERT_EQ(plain.status, 0) << plain.err;
    const Outcome printed =
        run(with({"--order", "--names", names.string(), "--csv", (dir_ / "day.csv").string(), "--chart",
                  (dir_ / "day.pdf").string(), "--pdf", (dir_ / "report.pdf").string(), "-o",
                  (dir_ / "ordered.txt").string()}));
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, "");

    const std::vector<std::string> before = heatLinesOf(slurp(report));
    const std::vector<std::string> unordered = heatLinesOf(slurp(dir_ / "plain.txt"));
    const std::vector<std::string> ordered = heatLinesOf(slurp(dir_ / "ordered.txt"));
    ASSERT_EQ(ordered.size(), unordered.size());
    ASSERT_GT(ordered.size(), 8u);
    for (std::size_t h = 0; h < 8; ++h) {
        EXPECT_EQ(ordered[h], before[h]) << h;
        EXPECT_EQ(unordered[h], before[h]) << h;
    }
    // Only the new heats were ordered: the same heats, the short ones (with
    // the empty seats) still last, where the window's order keeps them too.
    const Heats orderedHeats = heatsOfReport(slurp(dir_ / "ordered.txt"));
    const Heats unorderedHeats = heatsOfReport(slurp(dir_ / "plain.txt"));
    EXPECT_EQ(sorted(orderedHeats), sorted(unorderedHeats));
    auto hasEmptySeat = [](const auto& heat) { return std::find(heat.begin(), heat.end(), 0) != heat.end(); };
    const auto firstShort = std::find_if(orderedHeats.begin(), orderedHeats.end(), hasEmptySeat);
    EXPECT_TRUE(std::all_of(firstShort, orderedHeats.end(), hasEmptySeat));

    // The CSV holds the ordered meeting with the names, newcomers' included.
    std::vector<std::string> csvNames;
    const std::string csv = slurp(dir_ / "day.csv");
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFheat,car,number,name\r\n", 0), 0u);
    EXPECT_EQ(heatsOfCsv(csv, ',', &csvNames), orderedHeats);
    ASSERT_EQ(csvNames.size(), 19u);
    EXPECT_EQ(csvNames[18], "Участник 18");
    // The chart is of the changed day: a newcomer's number beside their name,
    // the two who left not counted, the raced heats said.
    const std::string chart = pdfText(dir_ / "day.pdf");
    EXPECT_NE(chart.find("18 Участник 18"), std::string::npos);
    EXPECT_NE(chart.find("Участников 16, машин 4, заездов " + std::to_string(ordered.size()) + ", проведено 8"),
              std::string::npos)
        << chart.substr(0, 300);
    EXPECT_EQ(slurp(dir_ / "report.pdf").rfind("%PDF-", 0), 0u);
}

// As for a run, every file is checked before the re-plan: a bad one stops it
// with status 2 and nothing written.
TEST_F(RaceDayCliTest, AReplanChecksEveryFileFirst)
{
    const fs::path report = savedReport();
    const fs::path out = dir_ / "out.txt";
    writeFile(out, "earlier");
    const std::string csv = (dir_ / "day.csv").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--names", (dir_ / "нет.txt").string()}, "такого файла нет"},
        {{"--csv", (dir_ / "нет" / "day.csv").string()}, "Не удалось создать файл"},
        {{"--chart", out.string()}, "указан и для --chart, и для -o"},
        {{"--csv", report.string()}, "указан и для --replan, и для --csv"},
        {{"--csv", csv, "--chart", csv}, "указан и для --csv, и для --chart"},
        {{"--csv", csv, "--csv-separator", "\t"}, "может быть только ',' или ';'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--replan", report.string(), "--done", "4", "--seed", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", out.string()});
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(slurp(out), "earlier") << c.message;
        EXPECT_EQ(filesLeft(), (std::vector<std::string>{"meeting.txt", "out.txt", "stderr", "stdout"})) << c.message;
    }
}

// A saved report makes the chart, the CSV and the PDF without a search; its
// report comes out as it went in, and --order orders every heat.
TEST_F(RaceDayCliTest, FilesAreMadeFromASavedReport)
{
    const fs::path report = savedReport();
    const fs::path names = namesFile(16);
    const Outcome made = run({"--from-report", report.string(), "--names", names.string(), "--csv",
                              (dir_ / "day.csv").string(), "--csv-separator", ";", "--chart",
                              (dir_ / "day.pdf").string(), "--pdf", (dir_ / "report.pdf").string(), "-o",
                              (dir_ / "same.txt").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "");
    EXPECT_EQ(slurp(dir_ / "same.txt"), slurp(report));
    const std::string csv = slurp(dir_ / "day.csv");
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFheat;car;number;name\r\n", 0), 0u);
    std::vector<std::string> csvNames;
    EXPECT_EQ(heatsOfCsv(csv, ';', &csvNames), heatsOfReport(slurp(report)));
    ASSERT_EQ(csvNames.size(), 17u);
    EXPECT_EQ(csvNames[16], "Участник 16");
    EXPECT_EQ(slurp(dir_ / "day.pdf").rfind("%PDF-", 0), 0u);
    EXPECT_EQ(slurp(dir_ / "report.pdf").rfind("%PDF-", 0), 0u);

    // Standard output gets the report only when no file is asked for; ordered when asked.
    const Outcome chartOnly = run({"--from-report", report.string(), "--chart", (dir_ / "day.pdf").string()});
    ASSERT_EQ(chartOnly.status, 0) << chartOnly.err;
    EXPECT_EQ(chartOnly.out, "");
    const Outcome ordered = run({"--from-report", report.string(), "--order"});
    ASSERT_EQ(ordered.status, 0) << ordered.err;
    const Heats before = heatsOfReport(slurp(report));
    const Heats after = heatsOfReport(ordered.out);
    EXPECT_EQ(sorted(after), sorted(before));
    EXPECT_NE(after, before);
}

// Our other files opened in place of a report say what they are; no report,
// no output.
TEST_F(RaceDayCliTest, OurOtherFilesAreRefusedSayingWhatTheyAre)
{
    const fs::path report = savedReport();
    const Outcome made = run({"--from-report", report.string(), "--csv", (dir_ / "day.csv").string(), "--chart",
                              (dir_ / "day.pdf").string(), "--pdf", (dir_ / "report.pdf").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string open = " Откройте отчет, сохраненный командой «Сохранить результаты...».";
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {"day.csv", "Это таблица заездов в CSV, а не отчет." + open},
        {"day.pdf", "Это таблица заездов в PDF для печати, а не отчет." + open},
        {"report.pdf", "Это отчет, экспортированный в PDF: из PDF таблицу не прочитать." + open},
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"--from-report"}, std::vector<std::string>{"--done", "2", "--replan"}}) {
            std::vector<std::string> args = command;
            args.insert(args.end(), {(dir_ / c.file).string(), "-o", (dir_ / "out.txt").string()});
            const Outcome r = run(args);
            EXPECT_EQ(r.status, 2) << c.file;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
        }
    }
}

// The meeting's title heads the chart's and the report's pages, after a
// re-plan as after a run.
TEST_F(RaceDayCliTest, TheTitleHeadsThePrintedPages)
{
    const std::string title = "Кубок клуба, 3 этап";
    const Outcome made = run({"16", "4", "16", "200", "--seed", "5", "--title", title, "--chart",
                              (dir_ / "chart.pdf").string(), "--pdf", (dir_ / "report.pdf").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(pdfText(dir_ / "chart.pdf").find(title + " — Таблица заездов"), std::string::npos);
    EXPECT_NE(pdfText(dir_ / "report.pdf").find(title), std::string::npos);

    const Outcome changed = run({"--replan", savedReport().string(), "--done", "8", "--seed", "1", "--improve", "0.1",
                                 "--title", title, "--chart", (dir_ / "changed.pdf").string(), "-o",
                                 (dir_ / "changed.txt").string()});
    ASSERT_EQ(changed.status, 0) << changed.err;
    EXPECT_NE(pdfText(dir_ / "changed.pdf").find(title + " — Таблица заездов"), std::string::npos);
}

// A script's environment may name a desktop that is not there: the PDF is
// laid out all the same, Qt takes none of the command's options for its own
// ("--title" for X11's "-title"), and standard error says nothing; the
// private runtime folder goes at the end.
TEST_F(RaceDayCliTest, PrintingNeedsNoDisplayWhateverTheEnvironmentSays)
{
    const std::string title = "Кубок клуба";
    const std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE",
                                            "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "TMPDIR"};
    for (const std::string platform : {"xcb", "wayland", "offscreen"}) {
        const fs::path chart = dir_ / (platform + ".pdf");
        const Outcome made = runInEnvironment(
            {"8", "4", "8", "20", "--seed", "1", "--title", title, "--chart", chart.string(), "-o",
             (dir_ / "r.txt").string()},
            unset, {"QT_QPA_PLATFORM=" + platform, "XDG_SESSION_TYPE=x11", "QT_QPA_PLATFORMTHEME=gtk3",
                    "TMPDIR=" + dir_.string()});
        ASSERT_EQ(made.status, 0) << platform << ": " << made.err;
        EXPECT_EQ(made.err, "") << platform;
        EXPECT_NE(pdfText(chart).find(title + " — Таблица заездов"), std::string::npos) << platform;
    }
    EXPECT_EQ(filesLeft(), (std::vector<std::string>{"offscreen.pdf", "r.txt", "stderr", "stdout", "wayland.pdf",
                                                     "xcb.pdf"}));
}

TEST_F(RaceDayCliTest, TheCsvSeparatorIsACommaOrASemicolon)
{
    const Outcome semicolon = run({"5", "2", "5", "10", "--seed", "1", "--csv-separator", ";", "--csv",
                                   (dir_ / "day.csv").string(), "-o", (dir_ / "r.txt").string()});
    ASSERT_EQ(semicolon.status, 0) << semicolon.err;
    EXPECT_EQ(slurp(dir_ / "day.csv").rfind("\xEF\xBB\xBFheat;car;number;name\r\n", 0), 0u);
    for (const char* refused : {".", ";;", "", "tab"}) {
        const Outcome r = run({"5", "2", "5", "10", "--csv-separator", refused, "--csv", (dir_ / "x.csv").string()});
        EXPECT_EQ(r.status, 2) << refused;
        EXPECT_FALSE(fs::exists(dir_ / "x.csv"));
    }
    const Outcome help = run({"--help"});
    EXPECT_NE(help.out.find("--csv-separator"), std::string::npos);
    EXPECT_NE(help.out.find("tarvelon-cli --from-report"), std::string::npos);
}

} // namespace
