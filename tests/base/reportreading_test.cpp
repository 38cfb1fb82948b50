/*
 * Checks that a saved report reads back into the grid it came from, and that other or damaged
 * files are refused with a message saying what is wrong. The round trip goes from a grid through
 * buildReport and reportFileBytes to readReport, with the changes an editor may make imitated on
 * the bytes in between. The refusals start from a small good report broken in one place, or from
 * files of other kinds. A well-formed grid that breaks the seating rules still opens, but carries
 * warnings, and the last test checks how these are worded.
 */
#include "base/cp1251.h"
#include "base/reportfile.h"
#include "base/reportreading.h"
#include "engine/planning/planner.h"
#include "engine/planning/replan.h"
#include "engine/planning/report.h"
#include "engine/planning/search.h"

#include "base/inputfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace tarvelon;

namespace {

QStringList linesOf(const GridParams& params, const HeatTable& grid)
{
    QStringList lines;
    for (const std::string& line : buildReport(params, grid))
        lines << QString::fromStdString(line);
    return lines;
}

// The saved report of a grid with these counts, as the save command writes
// it: a run's grid for small counts, participants in turn for large ones.
QByteArray savedReport(int peoples, int cars, int heats, GridParams* params = nullptr, HeatTable* grid = nullptr)
{
    const GridParams run = makeParams(peoples, cars, heats, 1);
    auto made = std::make_unique<HeatTable>();
    if (peoples <= 16) {
        MeetingPlanner planner;
        // A fixed seed and a single thread make the search repeatable. The round trip needs that:
        // it calls this function twice with the same counts and compares the bytes, and another
        // grid would fail it.
        planner.useFixedSeed(3);
        NullProgress progress;
        SearchOptions options;
        options.threads = 1;
        made = tableOf(planner.findBestGrid(run, progress, nullptr, options).meeting);
    } else {
        // Above 16 participants no search is run and the numbers are dealt out in order. With 400
        // participants and 40 cars, heat 10 ends at 400 and heat 11 starts again at 1. As long as
        // there are no more cars than participants, a heat cannot hold the same number twice.
        for (int h = 1; h <= heats; ++h) {
            for (int c = 1; c <= cars; ++c)
                made->at(h, c) = ((h - 1) * cars + (c - 1)) % peoples + 1;
        }
    }
    if (params)
        *params = run;
    if (grid)
        grid->copyFrom(*made, heats, cars);
    return reportFileBytes(linesOf(run, *made));
}

// A fixed marker stands for success, so accepted and refused files are checked by the same string
// comparison, and a wrong refusal shows its message in the log.
QString failureOf(const ReportReading& reading)
{
    const auto* failure = std::get_if<UiError>(&reading);
    return failure ? failure->message() : QStringLiteral("<read>");
}

// The report of the lines in UTF-8 with LF, as another editor may save it.
QByteArray asUtf8WithLf(const QByteArray& saved)
{
    // The line ends are replaced in the decoded text, and toUtf8 adds no byte-order mark, so the
    // reader has to tell the encoding from the bytes themselves.
    return fromWindows1251(saved).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8();
}

// Splitting at LF leaves CR at the end of a line, where it would hide the spaces before it. So CR
// comes off first, the spaces go, and CR is put back: "1.   5   \r" becomes "1.   5\r".
QByteArray withoutTrailingSpaces(const QByteArray& saved)
{
    QList<QByteArray> lines = saved.split('\n');
    for (QByteArray& line : lines) {
        const bool cr = line.endsWith('\r');
        if (cr)
            line.chop(1);
        while (line.endsWith(' '))
            line.chop(1);
        if (cr)
            line += '\r';
    }
    return lines.join('\n');
}

// The report as an editor may leave it: every blank line dropped, then
// blank lines put between the sections and at the end.
QByteArray withBlankLinesMoved(const QByteArray& saved)
{
    QList<QByteArray> lines = saved.split('\n');
    QList<QByteArray> moved;
    for (const QByteArray& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // "Повторов - " and "Очки за гонку:" in Windows-1251.
        if (line.startsWith("\xCF\xEE\xE2\xF2\xEE\xF0\xEE\xE2 - ") || line.startsWith("\xCE\xF7\xEA\xE8 "))
            moved << "\r" << "\r";
        moved << line;
    }
    // The last empty piece makes join end the text with LF, as the saved report does.
    moved << "\r" << "\r" << "";
    return moved.join('\n');
}

QByteArray withTrailingSpacesAdded(const QByteArray& saved)
{
    // replace works in place, hence the copy of the const argument. A tab is mixed in with the
    // spaces, since both have to be ignored at the end of a line.
    return QByteArray(saved).replace("\r\n", "  \t \r\n");
}

const QByteArray Small = "\r\n"
                         "\xD1\xF2\xE0\xF0\xF2\xEE\xE2\xFB\xE5 \xEF\xEE\xE7\xE8\xF6\xE8\xE8 \xEF\xEE "
                         "\xE7\xE0\xE5\xE7\xE4\xE0\xEC:\r\n"; // "Стартовые позиции по заездам:"

} // namespace

class ReportReadingTest : public QObject {
    Q_OBJECT
private slots:
    void everySavedReportReadsBackToItsGrid_data();
    void everySavedReportReadsBackToItsGrid();
    void aReplannedMeetingWithEmptySeatsReadsBack();
    void brokenFilesAreRefusedNamingTheLine_data();
    void brokenFilesAreRefusedNamingTheLine();
    void ourOtherFilesAreNamedWithWhatToOpen_data();
    void ourOtherFilesAreNamedWithWhatToOpen();
    void aFileThatCannotBeOpenedIsNamed();
    void aFifoIsRefusedUnread();
    void theSizeLimitCountsTheBytesRead();
    void aGridThatBreaksTheSeatingRulesOpensWithWarnings_data();
    void aGridThatBreaksTheSeatingRulesOpensWithWarnings();
    void theWarningShowsTheFirstBreaksAndCountsTheRest();
};

void ReportReadingTest::everySavedReportReadsBackToItsGrid_data()
{
    QTest::addColumn<int>("peoples");
    QTest::addColumn<int>("cars");
    QTest::addColumn<int>("heats");
    // 0 as saved, 1 UTF-8 with LF, 2 trailing spaces stripped, 3 blank lines
    // moved, 4 trailing spaces added.
    QTest::addColumn<int>("variant");
    const struct {
        const char* name;
        int peoples, cars, heats;
    } sets[] = {
        {"16/4/16", 16, 4, 16},   {"6/4/3", 6, 4, 3},         {"7/4/14", 7, 4, 14},
        {"2/1/2", 2, 1, 2},       {"1/1/2", 1, 1, 2},         {"3/0/2 no cars", 3, 0, 2},
        {"400/40/20 wide", 400, 40, 20}, {"1000/40/25 four-digit numbers", 1000, 40, 25},
    };
    for (const auto& set : sets) {
        // The largest set only as saved: its half a million miss lines take a while.
        for (int variant = 0; variant < (set.peoples > 400 ? 1 : 5); ++variant) {
            // Indexed by variant, so the order has to follow the numbering above and the branches
            // in the test itself.
            static const char* const names[] = {"saved", "UTF-8 LF", "stripped", "blank lines moved", "spaces added"};
            QTest::addRow("%s %s", set.name, names[variant]) << set.peoples << set.cars << set.heats << variant;
        }
    }
}

void ReportReadingTest::everySavedReportReadsBackToItsGrid()
{
    QFETCH(int, peoples);
    QFETCH(int, cars);
    QFETCH(int, heats);
    QFETCH(int, variant);
    GridParams params;
    auto grid = std::make_unique<HeatTable>();
    QByteArray bytes = savedReport(peoples, cars, heats, &params, grid.get());
    if (variant == 1)
        bytes = asUtf8WithLf(bytes);
    if (variant == 2)
        bytes = withoutTrailingSpaces(bytes);
    if (variant == 3)
        bytes = withBlankLinesMoved(bytes);
    if (variant == 4)
        bytes = withTrailingSpacesAdded(bytes);

    const ReportReading reading = readReport(bytes);
    // Compared before std::get, which would throw on a refused file and hide the reason.
    QCOMPARE(failureOf(reading), QStringLiteral("<read>"));
    const ReadReport& report = std::get<ReadReport>(reading);
    QCOMPARE(report.params.peoples, peoples);
    QCOMPARE(report.params.cars, cars);
    QCOMPARE(report.params.heats, heats);
    QCOMPARE(report.params.seatsEach, params.seatsEach);
    for (int h = 1; h <= heats; ++h) {
        for (int c = 1; c <= cars; ++c)
            QCOMPARE(report.grid->at(h, c), grid->at(h, c));
    }
    // The grid read back gives the very same report.
    QCOMPARE(reportFileBytes(linesOf(report.params, *report.grid)), savedReport(peoples, cars, heats));
    // A run's grid keeps every rule (the larger sets are filled in turn, which need not).
    if (peoples <= 16)
        QCOMPARE(report.warnings, QStringList());
}

void ReportReadingTest::aReplannedMeetingWithEmptySeatsReadsBack()
{
    MeetingPlanner planner;
    planner.useFixedSeed(3);
    NullProgress progress;
    const Meeting searched = planner.findBestGrid(makeParams(16, 4, 16, 5), progress).meeting;
    ReplanOptions options;
    options.seed = 2;
    options.maxMoves = 10000;
    // Eight heats are over, number 5 leaves and one newcomer joins. The leaver stays in the count,
    // so the report has 16 + 1 = 17 participants.
    const Planned<ReplanResult> replanned = planner.replan(searched, {8, {5}, 1}, options);
    const ReplanResult& result = replanned.result;
    QVERIFY(!result.failure);
    const auto grid = tableOf(replanned.meeting);
    int emptySeats = 0;
    for (int h = 9; h <= result.params.heats; ++h) {
        for (int c = 1; c <= 4; ++c)
            emptySeats += grid->at(h, c) == 0 ? 1 : 0;
    }
    // Makes sure the case is the one wanted: 0 in the table is an empty seat, and without one the
    // reading below would prove nothing about them.
    QVERIFY(emptySeats > 0);
    const QByteArray bytes = reportFileBytes(linesOf(result.params, *grid));

    const ReportReading reading = readReport(bytes);
    QCOMPARE(failureOf(reading), QStringLiteral("<read>"));
    const ReadReport& report = std::get<ReadReport>(reading);
    QCOMPARE(report.params.peoples, 17);
    QCOMPARE(report.params.heats, result.params.heats);
    // Who left or joined drives fewer times, and that breaks no rule.
    if (result.carExcess == 0)
        QCOMPARE(report.warnings, QStringList());
    QCOMPARE(reportFileBytes(linesOf(report.params, *report.grid)), bytes);
}

void ReportReadingTest::brokenFilesAreRefusedNamingTheLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // A whole small report: 4 participants, 2 cars, 2 heats.
    const QString good = QStringLiteral("\nСтартовые позиции по заездам:\n1.   1   2   \n2.   3   4   \n"
                                        "Повторов - 0.\nПропуск - 1+3 номера\nПропуск - 1+4 номера\n"
                                        "Пропуск - 2+3 номера\nПропуск - 2+4 номера\nПропусков - 4.\n\n"
                                        "Очки за гонку:\n1. 100\n2. 67\n3. 34\n4. 1\n");
    // replace changes every occurrence and does nothing when there is none, so the text to break
    // has to occur once in the good report. A mistyped one would leave the report whole, and the
    // test would fail because it was read.
    const auto broken = [&](const QString& from, const QString& to) {
        QString text = good;
        text.replace(from, to);
        return text.toUtf8();
    };
    QTest::newRow("empty file") << QByteArray()
                                << QStringLiteral("Это не отчет Tarvelon: файл кончился, а ожидалось: "
                                                  "«Стартовые позиции по заездам:».");
    QTest::newRow("some other text") << QByteArray("hello\nworld\n")
                                     << QStringLiteral("Это не отчет Tarvelon: в строке 1 стоит «hello», а ожидалось: "
                                                       "«Стартовые позиции по заездам:».");
    // The length keeps the array to 8 bytes. 0x89 cannot begin a UTF-8 character, and the message
    // shows it as ‰, its Windows-1251 meaning.
    QTest::newRow("binary") << QByteArray("\n\x89PNG\r\n\x1a\n", 8)
                            << QStringLiteral("Это не отчет Tarvelon: в строке 2 стоит «‰PNG», а ожидалось: "
                                              "«Стартовые позиции по заездам:».");
    QTest::newRow("letter in a seat") << broken("2.   3   4", "2.   3   x")
                                      << QStringLiteral("Это не отчет Tarvelon: в строке 4 стоит «2.   3   x», "
                                                        "а ожидалось: номер участника у машины 2.");
    // 0 is within the range because it stands for an empty seat.
    QTest::newRow("participant out of range") << broken("2.   3   4", "2.   3   5")
                                              << QStringLiteral("Строка 4: номер участника 5 вне пределов 0..4 "
                                                                "(машина 2).");
    QTest::newRow("participant twice in a heat") << broken("2.   3   4", "2.   3   3")
                                                 << QStringLiteral("Строка 4: участник 3 дважды в заезде 2.");
    QTest::newRow("heat out of order") << broken("2.   3", "5.   3")
                                       << QStringLiteral("Строка 4: заезд 5 стоит на месте заезда 2.");
    QTest::newRow("heats of different widths") << broken("2.   3   4   ", "2.   3   4   1   ")
                                               << QStringLiteral("Строка 4: в заезде 2 машин: 3, а в заезде 1: 2.");
    // Both heats get five seats with 0 in the last, so that no other rule is broken: the widths
    // agree and no participant is doubled.
    QTest::newRow("more cars than participants") << broken("1.   1   2   \n2.   3   4   ",
                                                           "1.   1   2   3   4   0   \n2.   3   4   1   2   0   ")
                                                 << QStringLiteral("Строка 3: машин (5) больше, чем участников (4).");
    // Heats are read until the total of repeats turns up, so without it the first miss line is
    // taken for a wrong heat 3.
    QTest::newRow("no repeats total") << broken("Повторов - 0.\n", "")
                                      << QStringLiteral("Это не отчет Tarvelon: в строке 5 стоит «Пропуск - 1+3 номера», "
                                                        "а ожидалось: заезд 3: номер, точка и номера участников.");
    QTest::newRow("mangled miss line") << broken("Пропуск - 2+3 номера", "Пропуск - 2 и 3")
                                       << QStringLiteral("Это не отчет Tarvelon: в строке 8 стоит «Пропуск - 2 и 3», "
                                                         "а ожидалось: «Пропуск - номер+номер номера».");
    QTest::newRow("place missing from the points") << broken("3. 34\n", "")
                                                   << QStringLiteral("Это не отчет Tarvelon: в строке 15 стоит «4. 1», "
                                                                     "а ожидалось: «3. очки».");
    QTest::newRow("cut off before the points") << broken("\nОчки за гонку:\n1. 100\n2. 67\n3. 34\n4. 1\n", "")
                                               << QStringLiteral("Это не отчет Tarvelon: файл кончился, а "
                                                                 "ожидалось: «Очки за гонку:».");
    // The length of 10 keeps the NUL and what follows it in the array. The NUL touches the 3, so
    // the seat of car 1 is blamed, and the message shows it as a visible \0.
    QTest::newRow("NUL in a line") << good.toUtf8().replace("2.   3   4", QByteArray("2.   3\0  4", 10))
                                   << QStringLiteral("Это не отчет Tarvelon: в строке 4 стоит «2.   3\\0  4», "
                                                     "а ожидалось: номер участника у машины 1.");
    QTest::newRow("text after the report") << broken("4. 1\n", "4. 1\n\nЗаметки\n")
                                           << QStringLiteral("Это не отчет Tarvelon: в строке 18 стоит «Заметки», "
                                                             "а ожидалось: конец отчета.");
}

void ReportReadingTest::brokenFilesAreRefusedNamingTheLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(failureOf(readReport(bytes)), message);
}

void ReportReadingTest::ourOtherFilesAreNamedWithWhatToOpen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString open = QStringLiteral(" Откройте отчет, сохраненный командой «Сохранить результаты...».");
    const QString csv = QStringLiteral("Это таблица заездов в CSV, а не отчет.") + open;
    QTest::newRow("CSV") << QByteArray("\xEF\xBB\xBFheat,car,number,name\r\n1,1,1,\r\n") << csv;
    QTest::newRow("CSV for Excel") << QByteArray("\xEF\xBB\xBFheat;car;number;name\r\n1;1;1;\r\n") << csv;
    // Neither the byte-order mark nor CR LF is needed to know the table by its header.
    QTest::newRow("CSV resaved without BOM") << QByteArray("heat,car,number,name\n1,1,1,\n") << csv;
    // Qt writes the document title in UTF-16BE after a byte-order mark.
    const auto pdfTitled = [](const QString& title) {
        // Just the beginning of a PDF, as far as the title: that is enough to tell the kinds
        // apart.
        QByteArray bytes = "%PDF-1.4\n1 0 obj\n<<\n/Title (\xFE\xFF";
        // High byte first: Т, U+0422, gives 04 22. Nothing is escaped, so a title given here must
        // have no byte equal to a round bracket or a backslash, as Щ, U+0429, has.
        for (const QChar c : title)
            bytes += QByteArray(1, static_cast<char>(c.unicode() >> 8)) + static_cast<char>(c.unicode() & 0xFF);
        return bytes + ")\n>>\nendobj\n";
    };
    QTest::newRow("start chart") << pdfTitled(QStringLiteral("Таблица заездов"))
                                 << QStringLiteral("Это таблица заездов в PDF для печати, а не отчет.") + open;
    QTest::newRow("report as PDF") << pdfTitled(QStringLiteral("Стартовая решетка"))
                                   << QStringLiteral("Это отчет, экспортированный в PDF: из PDF таблицу не "
                                                     "прочитать.") + open;
    QTest::newRow("other PDF") << QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n")
                               << QStringLiteral("Это файл PDF, а не отчет.") + open;
}

void ReportReadingTest::ourOtherFilesAreNamedWithWhatToOpen()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(failureOf(readReport(bytes)), message);
}

void ReportReadingTest::aFileThatCannotBeOpenedIsNamed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("нет.txt"));
    QCOMPARE(failureOf(readReportFile(path)), QStringLiteral("Не удалось открыть файл %1: такого файла нет.").arg(path));
    QCOMPARE(failureOf(readReportFile(dir.path())), QStringLiteral("Не удалось открыть файл %1: это папка.").arg(dir.path()));
}

// A FIFO would keep the reader waiting for a writer and a device would never
// end: both are refused by what they are, before they are opened.
void ReportReadingTest::aFifoIsRefusedUnread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QCOMPARE(failureOf(readReportFile(path)),
             QStringLiteral("Не удалось открыть файл %1: это не обычный файл, а устройство или канал.").arg(path));
}

// The limit counts the bytes read, not the size the file reports: files of
// /proc report 0 and still hold bytes.
void ReportReadingTest::theSizeLimitCountsTheBytesRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100, 'x'));
    file.close();
    const auto read = [](const QString& from, qint64 max) {
        const InputReading got = readInputFile(from, max, QStringLiteral("too large"));
        const auto* failure = std::get_if<UiError>(&got);
        return failure ? failure->message() : QString::number(std::get<QByteArray>(got).size());
    };
    // The limit itself is allowed: 100 bytes pass at 100 and fail at 99.
    QCOMPARE(read(path, 100), QStringLiteral("100"));
    QCOMPARE(read(path, 99), QStringLiteral("too large"));
    const QString reportsNoSize = QStringLiteral("/proc/self/status");
    // Where there is no such file the rest is skipped; the checks above have run by then.
    if (!QFileInfo(reportsNoSize).isFile() || QFileInfo(reportsNoSize).size() != 0)
        QSKIP("no file here that reports a size of 0 while it holds bytes");
    QCOMPARE(read(reportsNoSize, 10), QStringLiteral("too large"));
}

namespace {

// A report of `heatLines` ("1.   1   2   " ...) with four participants.
QByteArray reportOf(const QStringList& heatLines)
{
    // The totals stay 0 whatever the heats are. In the row "as planned" 1 and 3 do not meet, which
    // is a miss, and yet the report has to be read: a total that disagrees with the grid is no
    // reason to refuse it.
    return (QStringLiteral("\nСтартовые позиции по заездам:\n") + heatLines.join(u'\n') +
            QStringLiteral("\nПовторов - 0.\nПропусков - 0.\n\nОчки за гонку:\n1. 100\n2. 67\n3. 34\n4. 1\n"))
        .toUtf8();
}

} // namespace

void ReportReadingTest::aGridThatBreaksTheSeatingRulesOpensWithWarnings_data()
{
    QTest::addColumn<QStringList>("heats");
    QTest::addColumn<QStringList>("warnings");
    // 4 heats of 2 seats make 8, so each of the 4 participants drives 2 times, once on each car.
    QTest::newRow("as planned") << QStringList{"1.   1   2", "2.   3   4", "3.   2   1", "4.   4   3"} << QStringList{};
    // 1 and 3 change places on car 1 between heats 1 and 2. Their numbers of heats and of heats
    // per car stay the same, so nothing is reported.
    QTest::newRow("two drivers of one car swap heats")
        << QStringList{"1.   3   2", "2.   1   4", "3.   2   1", "4.   4   3"} << QStringList{};
    // The 4 of heat 2 became 1. Participant 1 now drives car 2 twice, but that brings no warning
    // of its own: 3 heats on 2 cars cannot be spread with fewer than 2 on one of them.
    QTest::newRow("a digit changed")
        << QStringList{"1.   1   2", "2.   3   1", "3.   2   1", "4.   4   3"}
        << QStringList{"участник 1: заездов 3, а у каждого должно быть 2",
                       "участник 4: заездов 1, а у каждого должно быть 2"};
    // Each still drives twice, but 1 has car 1 both times and 4 has car 2, where 2 heats on 2 cars
    // come to 1 apiece.
    QTest::newRow("a car over the fair share")
        << QStringList{"1.   1   2", "2.   3   4", "3.   1   3", "4.   2   4"}
        << QStringList{"участник 1, машина 1: заездов на ней 2 из 2, а поровну — не больше 1",
                       "участник 4, машина 2: заездов на ней 2 из 2, а поровну — не больше 1"};
    // Participant 3 drives twice and the others once, and no warning is expected for that: a grid
    // with empty seats need not give equal numbers of heats.
    QTest::newRow("a heat of one and an empty heat")
        << QStringList{"1.   1   2", "2.   3   0", "3.   0   0", "4.   4   3"}
        << QStringList{"заезд 2: едет один участник, 3", "заезд 3: никто не едет"};
}

void ReportReadingTest::aGridThatBreaksTheSeatingRulesOpensWithWarnings()
{
    QFETCH(QStringList, heats);
    QFETCH(QStringList, warnings);
    const ReportReading reading = readReport(reportOf(heats));
    QCOMPARE(failureOf(reading), QStringLiteral("<read>"));
    // The lists are compared whole, so the order of the warnings counts as well.
    QCOMPARE(std::get<ReadReport>(reading).warnings, warnings);
}

void ReportReadingTest::theWarningShowsTheFirstBreaksAndCountsTheRest()
{
    QCOMPARE(openedReportWarning({"заезд 2: никто не едет"}),
             QStringLiteral("Отчет открыт, но расстановка в нем нарушает правила:\n- заезд 2: никто не едет."));
    QStringList many;
    // Ten breaks are listed and the rest counted: 12 - 10 = 2. The tenth ends with a semicolon,
    // since the line with the count closes the list.
    for (int h = 1; h <= 12; ++h)
        many << QStringLiteral("заезд %1: никто не едет").arg(h);
    const QString text = openedReportWarning(many);
    QVERIFY(text.contains(QStringLiteral("\n- заезд 10: никто не едет;\n- и еще нарушений: 2.")));
    QVERIFY(!text.contains(QStringLiteral("заезд 11")));
}

QTEST_MAIN(ReportReadingTest)
#include "reportreading_test.moc"
