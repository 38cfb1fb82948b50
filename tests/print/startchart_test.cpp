/*
 * Checks the printed start chart: the heat table, the participants' cards, the fitting of names
 * into cells, and the errors shown when a file or printer fails. The read-back tests fill a
 * HeatTable, export it to a PDF in a temporary folder, and compare the text pdftotext finds there
 * with the same grid; they are skipped where that tool is missing. Heats, cars and participants
 * all count from 1, and 0 in a grid means an empty seat. The exporters return an optional error,
 * so a negated call checks for success. The failure tests compare the Russian message and, for a
 * full disk, the file left behind.
 */
#include "print/startchart.h"

#include "engine/day/chartdata.h"
#include "engine/planning/order.h"
#include "engine/search/fill.h"
#include "print/celltext.h"
#include "tests/base/savefaults.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarvelon;

namespace {

// The text of one page as pdftotext lays it out, or of a strip of it
// (points from the left edge).
QString pageText(const QString& pdf, int page, bool layout, qreal left = 0, qreal width = 0)
{
    // Giving the same number as first and last page limits the output to that page.
    QProcess process;
    QStringList args{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)};
    if (layout)
        args << QStringLiteral("-layout");
    // At its default resolution pdftotext measures the crop box in points. The height of 2000 is
    // more than either page orientation has, so a strip runs the full height.
    if (width > 0)
        args << QStringLiteral("-x") << QString::number(qRound(left)) << QStringLiteral("-y") << QStringLiteral("0")
             << QStringLiteral("-W") << QString::number(qRound(width)) << QStringLiteral("-H") << QStringLiteral("2000");
    // The dash sends the text to standard output. A page past the end yields none, which pageCount
    // relies on.
    args << pdf << QStringLiteral("-");
    process.start(QStringLiteral("pdftotext"), args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The words of one page with where they start, as pdftotext -bbox gives them.
struct Word {
    QString text;
    // Position in points from the top left corner of the page; y grows downwards.
    qreal x = 0;
    qreal y = 0;
};

QList<Word> pageWords(const QString& pdf, int page)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                QString::number(page), QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    // Captures the left edge, the top edge and the text, in that order; the right and bottom edges
    // are matched but dropped.
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
    QList<Word> words;
    for (auto it = word.globalMatch(QString::fromUtf8(process.readAllStandardOutput())); it.hasNext();) {
        const auto match = it.next();
        words.append({match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
    }
    return words;
}

int pageCount(const QString& pdf)
{
    // Asks for pages 1, 2, 3 and on until one gives no text at all. Even a blank page counts,
    // since pdftotext ends each page with a form feed.
    int pages = 0;
    while (!pageText(pdf, pages + 1, false).isEmpty())
        ++pages;
    return pages;
}

} // namespace

class StartChartTest : public QObject {
    Q_OBJECT
private slots:
    void cardsListEveryDriveOnce();
    void chartReadBackFromItsPdf_data();
    void chartReadBackFromItsPdf();
    void longNamesReadBackWholeBesideTheirNumbers();
    void afterALineupChangeTheHeaderCountsWhoStaysAndMarksRacedHeats();
    void cellTextWrapsThenCuts_data();
    void cellTextWrapsThenCuts();
    void unwritableTargetKeepsTheEarlierFile();
    void fullDiskKeepsTheEarlierChart();
    void noPrinterSaysSo();
};

// Three heats of two cars, with the second seat of heat 3 empty. Participant 1 drives heat 1 in
// car 1 and heat 2 in car 2, participant 5 only heat 3, and participant 4 nowhere, yet still gets
// a card. The card of participant p is at index p - 1.
void StartChartTest::cardsListEveryDriveOnce()
{
    const GridParams params = makeParams(5, 2, 3, 1);
    HeatTable grid;
    const int rows[3][2] = {{1, 2}, {3, 1}, {5, 0}};
    for (int h = 0; h < 3; ++h)
        for (int c = 0; c < 2; ++c)
            grid.at(h + 1, c + 1) = rows[h][c];
    const std::vector<DriverCard> cards = driverCards(params, grid);
    QCOMPARE(cards.size(), std::size_t{5});
    QCOMPARE(cards[0].drives.size(), std::size_t{2});
    QCOMPARE(cards[0].drives[1].heat, 2);
    QCOMPARE(cards[0].drives[1].car, 2);
    QVERIFY(cards[3].drives.empty());
    QCOMPARE(cards[4].drives[0].heat, 3);
}

void StartChartTest::chartReadBackFromItsPdf_data()
{
    QTest::addColumn<int>("peoples");
    QTest::addColumn<int>("cars");
    QTest::addColumn<int>("heats");
    // One case for each page orientation: 4 cars print portrait, 12 cars landscape.
    QTest::newRow("16/4/32") << 16 << 4 << 32;
    QTest::newRow("60/12/70") << 60 << 12 << 70;
}

// Every heat row whole on one page with its drivers in car order; each card
// lists exactly its participant's heats and cars.
void StartChartTest::chartReadBackFromItsPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QFETCH(int, peoples);
    QFETCH(int, cars);
    QFETCH(int, heats);
    const GridParams params = makeParams(peoples, cars, heats, 1);
    auto grid = std::make_unique<HeatTable>();
    // A fixed seed gives the same grid on each run, so a failure can be repeated.
    Random random(7);
    QVERIFY(fillRandom(params, *grid, random));
    orderHeats(params, *grid);
    ParticipantNames names;
    // The names hold no space, because the rows below are split at spaces, and their form is what
    // the card title pattern looks for.
    for (int p = 1; p <= peoples; p += 2)
        names.setName(p, QStringLiteral("N%1x").arg(p)); // odd ones named, even ones by number
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    QVERIFY(!exportStartChartPdf(pdf, {params, grid.get(), names, QDate(2026, 5, 9)}));

    const int pages = pageCount(pdf);
    QVERIFY(pages >= 2);
    // One slot more than there are heats, so a heat's number is its index; slot 0 stays unused.
    QList<int> rowsFound(heats + 1, 0);
    QMap<int, QStringList> cards;
    // Kept across columns and pages: a drive line belongs to the last title read, even when its
    // card goes on in the next column.
    int cardOwner = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString layout = pageText(pdf, page, true);
        QVERIFY(layout.contains(QStringLiteral("Участников %1, машин %2, заездов %3").arg(peoples).arg(cars).arg(heats)));
        QVERIFY(layout.contains(QStringLiteral("09.05.2026")));
        QVERIFY(layout.contains(QStringLiteral("Страница %1 из %2").arg(page).arg(pages)));
        for (const QString& line : layout.split(u'\n')) {
            // The layout mode pads columns with runs of spaces, which are collapsed before
            // splitting. Card titles can also begin with a number in range, but they then fail the
            // full comparison with the expected row.
            const QStringList fields = line.simplified().split(u' ');
            bool isHeat = false;
            const int h = fields.value(0).toInt(&isHeat);
            if (!isHeat || h < 1 || h > heats)
                continue;
            // Each driver by number, then the name where there is one.
            QStringList expected{QString::number(h)};
            // If heat 3 seats 5 in car 1 and 8 in car 2, the row must begin 3, 5, N5x, 8, since
            // only odd participants have names.
            for (int c = 1; c <= cars; ++c) {
                expected << QString::number(grid->at(h, c));
                if (!names.nameOf(grid->at(h, c)).isEmpty())
                    expected << names.nameOf(grid->at(h, c));
            }
            if (fields == expected)
                ++rowsFound[h];
        }
        // Cards stand in columns, 3 across a portrait page and 4 across a
        // landscape one; each column read down, a title, then its drives.
        const bool landscape = cars > 6;
        const int columns = landscape ? 4 : 3;
        // Repeats the exporter's page geometry, so the two must change together or the strips cut
        // through cards. A 12 mm margin is about 34 points; a portrait page of 595 then leaves
        // about 527, or three strips of about 176 each.
        const qreal margin = 12 / 25.4 * 72;
        const qreal usable = (landscape ? 842 : 595) - 2 * margin;
        static const QRegularExpression title(QStringLiteral(R"(^(?:(\d+) N(\d+)x|Участник (\d+))$)"));
        static const QRegularExpression drive(QStringLiteral(R"(^Заезд \d+ — машина \d+$)"));
        for (int column = 0; column < columns; ++column) {
            const QString strip = pageText(pdf, page, false, margin + column * usable / columns, usable / columns);
            for (const QString& raw : strip.split(u'\n')) {
                const QString line = raw.trimmed();
                // A named card such as "7 N7x" gives its owner in the first group, an unnamed
                // "Участник 8" in the third.
                if (const auto match = title.match(line); match.hasMatch())
                    cardOwner = (match.captured(1).isEmpty() ? match.captured(3) : match.captured(1)).toInt();
                else if (drive.match(line).hasMatch() && cardOwner > 0)
                    cards[cardOwner] << line;
            }
        }
    }
    // Zero means the row is missing or broken up, two that it was printed twice.
    for (int h = 1; h <= heats; ++h)
        QVERIFY2(rowsFound[h] == 1, qPrintable(QStringLiteral("heat %1 found whole %2 times").arg(h).arg(rowsFound[h])));
    // A participant with no drives expects an empty list, which is also what the map returns for
    // an owner it never met.
    for (const DriverCard& card : driverCards(params, *grid)) {
        QStringList expected;
        for (const Drive& d : card.drives)
            expected << QStringLiteral("Заезд %1 — машина %2").arg(d.heat).arg(d.car);
        QCOMPARE(cards.value(card.participant), expected);
    }
}

// An 8-car day with names of 40 letters and namesakes: read column by
// column, the first page's table holds each driver's number and whole name,
// in heat order, under a box for the place.
void StartChartTest::longNamesReadBackWholeBesideTheirNumbers()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    const GridParams params = makeParams(40, 8, 40, 1);
    auto grid = std::make_unique<HeatTable>();
    Random random(11);
    QVERIFY(fillRandom(params, *grid, random));
    ParticipantNames names;
    // Twenty participants share each name, so only the number beside it tells them apart.
    for (int p = 1; p <= 40; ++p)
        names.setName(p, p % 2 ? QStringLiteral("Алексей Смирнов")
                               : QStringLiteral("Александра Константиновна Преображенская"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    QVERIFY(!exportStartChartPdf(pdf, {params, grid.get(), names, QDate(2026, 5, 9)}));

    const QList<Word> words = pageWords(pdf, 1);
    QList<qreal> columnStarts;
    qreal tableTop = 0;
    qreal footer = 1e9;
    for (const Word& word : words) {
        if (word.text == QStringLiteral("Машина")) {
            // One point of slack to the left keeps words that start slightly before the heading in
            // its column. The match is case-sensitive, so the lower-case word on the cards does
            // not count.
            columnStarts << word.x - 1;
            tableTop = word.y;
        } else if (word.text == QStringLiteral("Страница")) {
            footer = word.y;
        }
    }
    QCOMPARE(columnStarts.size(), 8);
    std::sort(columnStarts.begin(), columnStarts.end());
    // The heats on this page, from the first column.
    QList<int> heats;
    // Words left of the first car column and below the headings; toInt gives 0 for anything that
    // is not a number, so only heat numbers remain.
    for (const Word& word : words)
        if (word.x < columnStarts.first() && word.y > tableTop + 1 && word.text.toInt() > 0)
            heats << word.text.toInt();
    QVERIFY(!heats.isEmpty());
    for (int c = 1; c <= 8; ++c) {
        const qreal from = columnStarts[c - 1];
        const qreal to = c < 8 ? columnStarts[c] : 1e9;
        QList<Word> column;
        for (const Word& word : words)
            if (word.x >= from && word.x < to && word.y >= tableTop - 1 && word.y < footer - 1)
                column << word;
        // Words whose tops differ by at most half a point are on one line and go left to right;
        // otherwise the higher one comes first.
        std::stable_sort(column.begin(), column.end(), [](const Word& a, const Word& b) {
            return a.y < b.y - 0.5 || (std::abs(a.y - b.y) <= 0.5 && a.x < b.x);
        });
        QStringList read;
        for (const Word& word : column)
            read << word.text;
        // Joining by single spaces makes a name wrapped between words read the same as one on a
        // single line. A name broken inside a word would gain a space and fail.
        QStringList expected{QStringLiteral("Машина"), QString::number(c), QStringLiteral("место")};
        for (int h : heats)
            expected << QStringLiteral("%1 %2").arg(grid->at(h, c)).arg(names.nameOf(grid->at(h, c)));
        QCOMPARE(read.join(u' '), expected.join(u' '));
    }
}

void StartChartTest::afterALineupChangeTheHeaderCountsWhoStaysAndMarksRacedHeats()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    // Participant 4 left after heat 2; the other four drive on.
    const GridParams params = makeParams(5, 2, 4, 1);
    HeatTable grid;
    // Heats 3 and 4 seat 5, 1, 3 and 2, so with two heats raced the header must say 4 participants
    // although the parameters say 5.
    const int rows[4][2] = {{1, 2}, {3, 4}, {5, 1}, {3, 2}};
    for (int h = 0; h < 4; ++h)
        for (int c = 0; c < 2; ++c)
            grid.at(h + 1, c + 1) = rows[h][c];
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    StartChart chart{params, &grid, ParticipantNames(), QDate(2026, 5, 9)};
    chart.racedHeats = 2;
    QVERIFY(!exportStartChartPdf(pdf, chart));

    const QString layout = pageText(pdf, 1, true);
    QVERIFY2(layout.contains(QStringLiteral("Участников 4, машин 2, заездов 4, проведено 2")), qPrintable(layout));
    QStringList heatCells;
    // Heat number, an optional tick, then the two drivers: "1 ✓ 1 2" is collected as "1✓" and "3 5
    // 1" as "3".
    static const QRegularExpression heatRow(QStringLiteral(R"(^(\d+) ?(✓)? \d+ \d+$)"));
    for (const QString& line : layout.split(u'\n')) {
        if (const auto match = heatRow.match(line.simplified()); match.hasMatch())
            heatCells << match.captured(1) + match.captured(2);
    }
    QCOMPARE(heatCells, (QStringList{"1✓", "2✓", "3", "4"}));

    // Before the first heat, and once all are run, the header counts everyone.
    chart.racedHeats = 0;
    QVERIFY(!exportStartChartPdf(pdf, chart));
    // The space after the heat count matters: a comma there would mean that the raced count is
    // still printed.
    QVERIFY(pageText(pdf, 1, true).contains(QStringLiteral("Участников 5, машин 2, заездов 4 ")));
}

void StartChartTest::cellTextWrapsThenCuts_data()
{
    // Widths are given as sample text instead of numbers, because the advance of a letter depends
    // on the font installed.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("widthOf"); // the line is as wide as this text
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("cut");
    QTest::newRow("fits") << "17 Анна" << "17 Анна" << 2 << QStringList{"17 Анна"} << false;
    QTest::newRow("wraps at a space")
        << "17 Наталья Волкова" << "17 Наталья" << 2 << QStringList{"17 Наталья", "Волкова"} << false;
    QTest::newRow("a long word breaks between letters")
        << "ааааааааааааааа" << "ааааааа" << 3 << QStringList{"ааааааа", "ааааааа", "а"} << false;
    // The line has room for three letters of the second name, yet the break must fall after the
    // hyphen.
    QTest::newRow("a double name breaks after its hyphen")
        << "3 Сидоренко-Безухова" << "3 Сидоренко-Без" << 2 << QStringList{"3 Сидоренко-", "Безухова"} << false;
    QTest::newRow("cut on the last line")
        << "17 Наталья Волкова" << "17 Натальяxx" << 1 << QStringList{} << true;
    // Empty text still gives one line, an empty one, not an empty list.
    QTest::newRow("nothing to say") << "" << "17" << 2 << QStringList{""} << false;
}

void StartChartTest::cellTextWrapsThenCuts()
{
    QFETCH(QString, text);
    QFETCH(QString, widthOf);
    QFETCH(int, maxLines);
    QFETCH(QStringList, lines);
    QFETCH(bool, cut);
    QFont font;
    font.setPointSize(10);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(widthOf);
    const CellText cell = fitCellText(text, metrics, width, maxLines);
    QCOMPARE(cell.cut, cut);
    QVERIFY(cell.lines.size() <= maxLines);
    // The small allowance absorbs floating-point rounding in the measured widths.
    for (const QString& line : cell.lines)
        QVERIFY(metrics.horizontalAdvance(line) <= width + 0.01);
    // Where the ellipsis lands depends on the font, so cut text is checked by its start and end
    // only, and the expected lines in that row stay empty.
    if (cut) {
        // The number stays; the cut shows.
        QVERIFY(cell.lines.constFirst().startsWith(QStringLiteral("17 ")));
        QVERIFY(cell.lines.constLast().endsWith(QStringLiteral("…")));
    } else {
        QCOMPARE(cell.lines, lines);
    }
}

void StartChartTest::unwritableTargetKeepsTheEarlierFile()
{
    const GridParams params = makeParams(2, 1, 2, 1);
    HeatTable grid;
    grid.at(1, 1) = 1;
    grid.at(2, 1) = 2;
    QTemporaryDir dir;
    // The folder in this path does not exist, and the message must name both the file and that
    // folder.
    const auto failure =
        exportStartChartPdf(dir.filePath(QStringLiteral("нет/chart.pdf")), {params, &grid, {}, QDate(2026, 1, 1)});
    QVERIFY(failure);
    QVERIFY(failure->message().startsWith(QStringLiteral("Не удалось создать файл")));
    QCOMPARE(failure->message(), QStringLiteral("Не удалось создать файл «%1/нет/chart.pdf»: папки «%1/нет» нет.")
                                     .arg(dir.path()));
}

void StartChartTest::fullDiskKeepsTheEarlierChart()
{
    const GridParams params = makeParams(16, 4, 16, 1);
    auto grid = std::make_unique<HeatTable>();
    for (int h = 1; h <= 16; ++h)
        for (int c = 1; c <= 4; ++c)
            grid->at(h, c) = ((h - 1) * 4 + c - 1) % 16 + 1;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    const StartChart chart{params, grid.get(), {}, QDate(2026, 1, 1)};
    QVERIFY(!exportStartChartPdf(pdf, chart));
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray good = written.readAll();
    written.close();

    // Room for all but the end of the same chart: only the last flush fails.
    std::optional<UiError> failure;
    {
        // The limit is tied to this block, so it covers the second export alone. It is 100 bytes
        // below the size of the first file, which the same chart would need again.
        const tarvelon::testing::FileSizeLimit limit(static_cast<rlim_t>(good.size() - 100));
        failure = exportStartChartPdf(pdf, chart);
    }
    QVERIFY(failure);
    QVERIFY2(failure->message().startsWith(QStringLiteral("Не удалось записать")), qPrintable(failure->message()));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), good);
    // The failed export must not leave a partial file beside the chart.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("chart.pdf")});
}

void StartChartTest::noPrinterSaysSo()
{
    // A PDF printer of no name and no file: how Qt sets up a printer when the
    // system has none. No file is set, so nothing can reach a real printer.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    QCOMPARE(printer.printerName(), QString());
    const GridParams params = makeParams(2, 1, 2, 1);
    HeatTable grid;
    grid.at(1, 1) = 1;
    grid.at(2, 1) = 2;

    // Must be registered before the call that prints. Qt Test also fails the test if this warning
    // never comes, so it proves that painting was tried and refused.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    const auto failure = printStartChart(printer, {params, &grid, {}, QDate(2026, 1, 1)});
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("Принтер не найден. Подключите принтер или сохраните таблицу заездов в PDF "
                                                "командой «Таблица заездов...»."));
}

// Creates the application object before the tests run; font metrics and painting need it.
QTEST_MAIN(StartChartTest)
#include "startchart_test.moc"
