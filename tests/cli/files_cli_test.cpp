// What the command line does with the files it is given: devices and FIFOs,
// one file named twice, bad inputs and outputs found before any work, size
// limits, and the texts a spreadsheet or a person reads.
#include "tests/cli/cliprocess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tarvelon::testing::CliProcessTest;
using tarvelon::testing::Outcome;
using tarvelon::testing::slurp;
using tarvelon::testing::writeFile;


bool isFifo(const fs::path& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Reads a FIFO on a thread of its own, as a script's reader would. It holds
// a write end of its own until finish(), so that it reads to the end of
// what the program wrote, and ends even when the program never wrote.
class FifoReader {
public:
    explicit FifoReader(const fs::path& path)
        : in_(open(path.c_str(), O_RDONLY | O_NONBLOCK)), keeper_(open(path.c_str(), O_WRONLY | O_NONBLOCK))
    {
        fcntl(in_, F_SETFL, fcntl(in_, F_GETFL) & ~O_NONBLOCK);
        thread_ = std::thread([this] {
            char buffer[65536];
            for (ssize_t n; (n = read(in_, buffer, sizeof buffer)) != 0;) {
                if (n > 0)
                    bytes_.append(buffer, static_cast<std::size_t>(n));
                else if (errno != EINTR)
                    break;
            }
        });
    }
    // What came through, once the program has ended.
    std::string finish()
    {
        if (keeper_ >= 0)
            close(keeper_);
        keeper_ = -1;
        if (thread_.joinable())
            thread_.join();
        close(in_);
        in_ = -1;
        return bytes_;
    }
    ~FifoReader()
    {
        if (in_ >= 0)
            finish();
    }

private:
    int in_;
    int keeper_;
    std::string bytes_;
    std::thread thread_;
};

class FilesCliTest : public CliProcessTest {
protected:
    FilesCliTest() : CliProcessTest("tarvelon-files-test-") {}

    fs::path fifo(const std::string& name)
    {
        const fs::path path = dir_ / name;
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return path;
    }

    // A saved report of 8 participants, 2 cars, 8 heats.
    fs::path savedReport()
    {
        const fs::path report = dir_ / "meeting.txt";
        const Outcome made = run({"8", "2", "8", "50", "--seed", "3", "-o", report.string()});
        EXPECT_EQ(made.status, 0) << made.err;
        return report;
    }
};

// Every output onto a FIFO is written into it and leaves it a FIFO; the
// atomic rename used to put a regular file in its place (and, as root, in
// place of /dev/null).
TEST_F(FilesCliTest, WritesIntoAFifoAndLeavesItAFifo)
{
    struct Case {
        std::string option;
        std::string starts;
    };
    const Case cases[] = {
        {"-o", "\r\n"},
        {"--csv", "\xEF\xBB\xBFheat,car,number,name\r\n"},
        {"--chart", "%PDF-"},
        {"--pdf", "%PDF-"},
    };
    for (const Case& c : cases) {
        const fs::path path = fifo("out");
        FifoReader reader(path);
        const Outcome r = run({"5", "2", "5", "10", "--seed", "1", c.option, path.string()});
        const std::string got = reader.finish();
        EXPECT_EQ(r.status, 0) << c.option << r.err;
        EXPECT_TRUE(isFifo(path)) << c.option;
        EXPECT_EQ(got.rfind(c.starts, 0), 0u) << c.option;
        fs::remove(path);
    }
    // The re-plan's report too.
    const fs::path report = savedReport();
    const fs::path path = fifo("replanned");
    FifoReader reader(path);
    const Outcome r = run({"--replan", report.string(), "--done", "4", "--seed", "1", "-o", path.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(reader.finish().rfind("\r\n", 0), 0u);
    EXPECT_TRUE(isFifo(path));
}

// One file named for two outputs, or for an output and an input, is
// refused before the search, and nothing is written.
TEST_F(FilesCliTest, RefusesOneFileNamedTwiceBeforeTheSearch)
{
    const fs::path names = dir_ / "names.txt";
    writeFile(names, "Ann\nBob\n");
    const std::string same = (dir_ / "same").string();
    const std::string viaDot = (dir_ / "." / "same").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--names", names.string(), "--csv", (dir_ / "." / "names.txt").string()},
         "указан и для --names, и для --csv"},
        {{"--csv", same, "--chart", viaDot}, "указан и для --csv, и для --chart"},
        {{"--pdf", same, "-o", same}, "указан и для --pdf, и для -o"},
        {{"--names", names.string(), "-o", names.string()}, "указан и для --names, и для -o"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"8", "2", "8", "10"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(slurp(names), "Ann\nBob\n");
        EXPECT_EQ(filesLeft(), (std::vector<std::string>{"names.txt", "stderr", "stdout"})) << c.message;
    }
    // A re-plan never replaces the report it reads.
    const fs::path report = savedReport();
    const std::string before = slurp(report);
    const Outcome r = run({"--replan", report.string(), "--done", "4", "-o", report.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("указан и для --replan, и для -o"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(report), before);
}

// A bad input or output is found before the search (exit 2), and then no
// output is written at all, not even those that could be.
TEST_F(FilesCliTest, ChecksEveryFileBeforeTheSearchAndWritesNothing)
{
    const fs::path names = dir_ / "names.txt";
    writeFile(names, "Ann\n");
    const std::string csv = (dir_ / "p.csv").string();
    const std::string missingFolder = (dir_ / "nodir").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--names", (dir_ / "none.txt").string(), "--csv", csv},
         "Не удалось открыть файл " + (dir_ / "none.txt").string() + ": такого файла нет."},
        {{"--names", dir_.string(), "--csv", csv}, "это папка"},
        {{"--csv", csv, "-o", missingFolder + "/x.txt"}, "папки «" + missingFolder + "» нет"},
        {{"--csv", csv, "--pdf", missingFolder + "/x.pdf"}, "папки «" + missingFolder + "» нет"},
        {{"--csv", csv, "--chart", dir_.string()}, "по этому пути находится папка"},
        {{"--names", names.string(), "--csv", (dir_ / "names.txt" / "x.csv").string()}, "это файл, а не папка"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"8", "2", "8", "10"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(filesLeft(), (std::vector<std::string>{"names.txt", "stderr", "stdout"})) << c.message;
    }
}

// A FIFO or a device as input would be read for ever (or waited on for
// ever): it is refused by what it is, whatever size it reports.
TEST_F(FilesCliTest, RefusesAFifoAsInput)
{
    const fs::path path = fifo("in");
    const std::string message = "Не удалось открыть файл " + path.string() +
                                ": это не обычный файл, а устройство или канал.";
    const Outcome names = run({"8", "2", "8", "10", "--names", path.string()});
    EXPECT_EQ(names.status, 2);
    EXPECT_NE(names.err.find(message), std::string::npos) << names.err;
    const Outcome replan = run({"--replan", path.string(), "--done", "2"});
    EXPECT_EQ(replan.status, 2);
    EXPECT_NE(replan.err.find(message), std::string::npos) << replan.err;
    EXPECT_TRUE(isFifo(path));
}

// Past a file size limit the run says why and keeps the earlier file, with
// exit 1, instead of dying of the signal (exit 153 in a shell).
TEST_F(FilesCliTest, AFileSizeLimitFailsWithItsCauseAndKeepsTheEarlierFile)
{
    for (const std::string option : {"-o", "--csv"}) {
        const fs::path out = dir_ / "out";
        writeFile(out, "earlier");
        const Outcome r = runWithFileSizeLimit({"40", "10", "40", "10", option, out.string()}, 1024);
        EXPECT_EQ(r.status, 1) << option;
        EXPECT_EQ(r.err, "tarvelon-cli: Не удалось записать файл «" + out.string() +
                             "»: файл превысил допустимый размер. Прежний файл, если он был, не изменен.\n");
        EXPECT_EQ(slurp(out), "earlier");
    }
}

// A name a spreadsheet would take for a formula is written as text: quoted,
// with a single quote before it; the program's own numbers stay plain.
TEST_F(FilesCliTest, CsvNamesThatLookLikeFormulasStayText)
{
    const fs::path names = dir_ / "names.txt";
    writeFile(names, "=СУММ(A1)\n-=Ace=-\n+7\n@home\n'quoted\nAnn-Marie\n");
    const fs::path csv = dir_ / "grid.csv";
    const Outcome r = run({"6", "2", "6", "10", "--seed", "1", "--names", names.string(), "--csv", csv.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = slurp(csv);
    for (const std::string field :
         {",1,\"'=СУММ(A1)\"\r\n", ",2,\"'-=Ace=-\"\r\n", ",3,\"'+7\"\r\n", ",4,\"'@home\"\r\n", ",5,\"''quoted\"\r\n",
          ",6,Ann-Marie\r\n"})
        EXPECT_NE(bytes.find(field), std::string::npos) << field;
    EXPECT_NE(bytes.find("\r\n1,1,"), std::string::npos);
}

// Names saved by a Windows editor (Windows-1251) or an old Mac one (CR line ends).
TEST_F(FilesCliTest, ReadsNamesInWindows1251WithAnyLineEnds)
{
    const fs::path names = dir_ / "names.txt";
    writeFile(names, "\xC0\xED\xFF\r\xC1\xEE\xF0\xE8\xF1\r\n\xC2\xE5\xF0\xE0\n"); // Аня, Борис, Вера
    const fs::path csv = dir_ / "grid.csv";
    const Outcome r = run({"3", "1", "3", "10", "--names", names.string(), "--csv", csv.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = slurp(csv);
    for (const std::string row : {",1,Аня\r\n", ",2,Борис\r\n", ",3,Вера\r\n"})
        EXPECT_NE(bytes.find(row), std::string::npos) << row << bytes;
}

// A hand-edited report is re-planned, with a warning that names the break;
// a swap of two drivers is no break.
TEST_F(FilesCliTest, WarnsOfAReportThatBreaksTheSeatingRules)
{
    const fs::path report = savedReport();
    const std::string bytes = slurp(report);
    // Where the number of `car` in `heat` (1..9) stands: after the label "h.   ", 4 characters a seat.
    const auto cellAt = [&](int heat, int car) {
        return bytes.find("\r\n" + std::to_string(heat) + ".   ") + 7 + 4 * static_cast<std::size_t>(car - 1);
    };
    const auto numberAt = [&](int heat, int car) { return std::stoi(bytes.substr(cellAt(heat, car), 4)); };
    const auto inHeat = [&](int heat, int p) { return numberAt(heat, 1) == p || numberAt(heat, 2) == p; };
    // Two drivers of car 1 trade heats, as an organiser would for a clash.
    const int x = numberAt(1, 1);
    int heat = 2;
    while (inHeat(heat, x) || inHeat(1, numberAt(heat, 1)))
        ++heat;
    std::string swapped = bytes;
    swapped.replace(cellAt(1, 1), 4, bytes.substr(cellAt(heat, 1), 4));
    swapped.replace(cellAt(heat, 1), 4, bytes.substr(cellAt(1, 1), 4));
    writeFile(report, swapped);
    const Outcome fair = run({"--replan", report.string(), "--done", "4", "--seed", "1"});
    EXPECT_EQ(fair.status, 0) << fair.err;
    EXPECT_EQ(fair.err, "");

    // Heat 2's first driver is replaced by one who is not in heat 2.
    const int first = numberAt(2, 1);
    int other = 1;
    while (inHeat(2, other))
        ++other;
    std::string edited = bytes;
    std::string cell = std::to_string(other);
    cell.resize(4, ' ');
    edited.replace(cellAt(2, 1), 4, cell);
    writeFile(report, edited);
    const Outcome warned = run({"--replan", report.string(), "--done", "4", "--seed", "1"});
    EXPECT_EQ(warned.status, 0) << warned.err;
    EXPECT_NE(warned.err.find("tarvelon-cli: внимание: отчет нарушает правила расстановки: участник " +
                              std::to_string(other) + ": заездов 3, а у каждого должно быть 2\n"),
              std::string::npos)
        << warned.err;
    EXPECT_NE(warned.err.find("участник " + std::to_string(first) + ": заездов 1, а у каждого должно быть 2\n"),
              std::string::npos)
        << warned.err;
}

// The smaller messages: a NUL in a report line is shown, not cut at; a count
// of new heats too small or past the table is told as such.
TEST_F(FilesCliTest, NamesWhatIsWrongWithAReportOrAHeatCount)
{
    const fs::path bad = dir_ / "bad.txt";
    writeFile(bad, std::string("\r\nA\0B tail\r\n", 12));
    const Outcome nul = run({"--replan", bad.string(), "--done", "1"});
    EXPECT_EQ(nul.status, 2);
    EXPECT_NE(nul.err.find("«A\\0B tail»"), std::string::npos) << nul.err;

    const fs::path report = savedReport();
    struct Case {
        std::string heats;
        std::string message;
    };
    const Case cases[] = {
        {"0", "Новых заездов не может быть 0: нужно не меньше 1."},
        {"100000", "Новых заездов не может быть 100000: заездов в таблице не больше 1000, а проведено 4."},
        {"997", "Новых заездов не может быть 997: заездов в таблице не больше 1000, а проведено 4."},
    };
    for (const Case& c : cases) {
        const Outcome r = run({"--replan", report.string(), "--done", "4", "--heats", c.heats});
        EXPECT_EQ(r.status, 2) << c.heats;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

} // namespace
