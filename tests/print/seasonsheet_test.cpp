/*
 * Builds championship tables, writes them as PDF sheets and reads the pages back through
 * pdftotext. A small season is compared line by line; large ones are taken apart field by field
 * and put together again from the pages and column bands they were spread over. Further tests
 * cover printing a choice of pages and the messages for a range past the end, a missing table and
 * a missing printer. Tests that read a PDF first look for pdftotext and are skipped without it,
 * because the reading helpers do not report its failure.
 */
#include "print/seasonsheet.h"

#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numeric>

using namespace tarvelon;

namespace {

// Reads a single page by giving its number as both first and last. The result is empty if the page
// does not exist or the program fails.
QString pageText(const QString& pdf, int page)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                QString::number(page), QStringLiteral("-layout"), pdf,
                                                QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Asks for one page after another until nothing comes back, so a sheet of four pages takes five
// runs. A page without text would still count, as pdftotext ends it with a form feed.
int pageCount(const QString& pdf)
{
    int pages = 0;
    while (!pageText(pdf, pages + 1).isEmpty())
        ++pages;
    return pages;
}

// Gives the four forms a cell can have: 100, (1), — and (—). The brackets mark a dropped round,
// whether it was attended or not.
QString cellText(const SeasonCell& cell)
{
    const QString value = cell.attended ? QString::number(cell.points) : QStringLiteral("—");
    return cell.dropped ? QStringLiteral("(%1)").arg(value) : value;
}

// A season of `rounds` meetings a day apart; participant p misses the rounds
// where (p + r) % 7 == 0; the finishing order is shuffled by a fixed rule.
SeasonTable largeSeason(int peoples, int rounds)
{
    std::vector<SeasonRound> list;
    // Each round is dated seven days after the one before: 2026-03-01, 2026-03-08 and so on. The
    // dates thus rise with the numbers in the names, which the reading test relies on.
    for (int r = 0; r < rounds; ++r) {
        SeasonRound round{QStringLiteral("Этап %1").arg(r + 1).toStdString(),
                          QDate(2026, 3, 1).addDays(7 * r).toString(Qt::ISODate).toStdString(), {}, {}, {}};
        std::vector<int> present;
        // In the first round 7, 14, 21 and so on are missing, in the second 6, 13, 20, so the
        // absences move through the table.
        for (int p = 1; p <= peoples; ++p)
            if ((p + r) % 7 != 0)
                present.push_back(p);
        // In the first round participants 1, 2 and 3 have the keys 37, 74 and 10, so 3 finishes
        // before 1. With more than 101 people keys repeat, for example for 1 and 102; the stable
        // sort keeps those in number order, which makes the season the same on each run.
        std::stable_sort(present.begin(), present.end(),
                         [r](int a, int b) { return (a * 37 + r * 13) % 101 < (b * 37 + r * 13) % 101; });
        const int n = static_cast<int>(present.size());
        // Points fall evenly from 100 for the winner to 1 for the last: five finishers get 100,
        // 75, 51, 26 and 1. At least two must be present, as n - 1 is the divisor. The number in
        // the name is padded to three digits, and the name is two words, which the reading test
        // counts on.
        for (int i = 0; i < n; ++i)
            round.entries.push_back({QStringLiteral("Гонщик %1").arg(present[i], 3, 10, QLatin1Char('0')).toStdString(),
                                     i + 1, static_cast<int>(std::nearbyint((n - 1 - i) * 99.0 / (n - 1))) + 1});
        list.push_back(std::move(round));
    }
    return buildSeason(list, {2});
}

} // namespace

class SeasonSheetTest : public QObject {
    Q_OBJECT
private slots:
    void smallSeasonReadBack();
    void roundsGoByTheirNamesAndUnfinishedOnesAreMarked();
    void largeSeasonsPaginate_data();
    void largeSeasonsPaginate();
    void printingKeepsToTheChosenPages();
    void noChosenPageSaysSo();
    void noPrinterSaysSo();
};

// The header of the other prints, each row whole on its line, the rounds listed under the table.
void SeasonSheetTest::smallSeasonReadBack()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    // The rounds are given out of order, May before April, while the sheet has to number them by
    // date. Bob and Bobb are two people although one name begins with the other. One worst round
    // is dropped for each participant.
    const SeasonTable table = buildSeason(
        {{"Кубок клуба, 2 этап", "2026-05-16", {{"Пётр Иванов", 1, 100}, {"Анна", 2, 1}, {"Bobb", 3, 1}}, {}, {}},
         {"Кубок клуба, 1 этап", "2026-04-12", {{"Анна", 1, 100}, {"Пётр Иванов", 2, 50}, {"Bob", 3, 1}}, {}, {}},
         {"Финал", "2026-06-20", {{"Bob", 1, 100}, {"Анна", 2, 50}}, {}, {}}},
        {1});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("season.pdf"));
    // The export returns an error or nothing, so the negation means success.
    QVERIFY(!exportSeasonSheetPdf(pdf, {&table, QStringLiteral("Кубок клуба 2026"), QDate(2026, 6, 21)}));

    QCOMPARE(pageCount(pdf), 1);
    // Blank lines go and runs of spaces shrink to one, so the comparison covers the text and its
    // order but not the column widths.
    QStringList lines;
    for (const QString& line : pageText(pdf, 1).split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    // Анна drops 1 point and Пётр Иванов his absence, so both reach 150 with one win each. Her two
    // second places against his one decide, the dropped round included. Bobb missed two rounds,
    // and just one of the absences is in brackets.
    const QStringList expected = {
        QStringLiteral("Кубок клуба 2026 — Чемпионат Этапов 3, участников 4, не в зачете худших этапов: 1 21.06.2026"),
        QStringLiteral("Место Имя 1 2 3 Итого Решило"),
        QStringLiteral("12.04.26 16.05.26 20.06.26"),
        QStringLiteral("1 Анна 100 (1) 50 150 больше высоких мест"),
        QStringLiteral("2 Пётр Иванов 50 100 (—) 150 больше высоких мест"),
        QStringLiteral("3 Bob 1 (—) 100 101"),
        QStringLiteral("4 Bobb (—) 1 — 1"),
        QStringLiteral("Этапы:"),
        QStringLiteral("1. 12.04.2026 — Кубок клуба, 1 этап"),
        QStringLiteral("2. 16.05.2026 — Кубок клуба, 2 этап"),
        QStringLiteral("3. 20.06.2026 — Финал"),
        QStringLiteral("В скобках — этапы не в зачете; «—» — не участвовал."),
        QStringLiteral("Страница 1 из 1"),
    };
    QCOMPARE(lines, expected);
}

// A season document's rounds: named, one unfinished and counted, one
// unfinished and left out, each said so under the table.
void SeasonSheetTest::roundsGoByTheirNamesAndUnfinishedOnesAreMarked()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    // Two participants are seated but the single heat result is empty, which makes the round count
    // as unfinished. The round is taken by value and changed as a copy.
    const auto unfinished = [](SeasonRound round) {
        round.seats = {{"анна"}, {"борис"}};
        round.results = {HeatResult{}};
        return round;
    };
    SeasonRound opening{"Кубок", "2026-04-12", {{"Анна", 1, 100}, {"Борис", 2, 50}}, {}, {}};
    // The sheet has to show this later name and not the one the round was built with.
    opening.name = "Открытие";
    const SeasonRound may = unfinished({"Май", "2026-05-16", {{"Борис", 1, 100}}, {}, {}});
    const SeasonRound june = unfinished({"Июнь", "2026-06-20", {{"Анна", 1, 100}}, {}, {}});
    // With this option the unfinished May round stays in the table and is marked in the list. The
    // default options used for June leave the round out and name it in a separate line.
    SeasonOptions options;
    options.countUnfinished = true;
    const SeasonTable counted = buildSeason({opening, may}, options);
    const SeasonTable table = buildSeason({opening, june}, {});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("season.pdf"));
    // Both sheets go to the same path, so the second export also has to replace the first file.
    for (const auto& [season, expected] :
         {std::pair{&counted, QStringList{"1. 12.04.2026 — Открытие", "2. 16.05.2026 — Май (не окончен)"}},
          std::pair{&table, QStringList{"1. 12.04.2026 — Открытие", "Не окончены и не в зачете: «Июнь»."}}}) {
        QVERIFY(!exportSeasonSheetPdf(pdf, {season, {}, QDate(2026, 6, 21)}));
        const QString text = pageText(pdf, 1).simplified();
        for (const QString& line : expected)
            QVERIFY2(text.contains(line), qPrintable(text));
    }
}

void SeasonSheetTest::largeSeasonsPaginate_data()
{
    QTest::addColumn<int>("peoples");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<bool>("inBands");
    // Six rounds fit side by side, so this table grows only downwards.
    QTest::newRow("150 people, 6 rounds: down the pages") << 150 << 6 << false;
    // Forty rounds are too many for one page width. The columns are split into bands, and each
    // participant has a row in each band.
    QTest::newRow("60 people, 40 rounds: in bands") << 60 << 40 << true;
}

// Read back page by page: every page numbered, the header row on each, and
// every participant's place, total and cell of every round found exactly once
// per band and equal to the table's.
void SeasonSheetTest::largeSeasonsPaginate()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QFETCH(int, peoples);
    QFETCH(int, rounds);
    QFETCH(bool, inBands);
    const SeasonTable table = largeSeason(peoples, rounds);
    QCOMPARE(static_cast<int>(table.rows.size()), peoples);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("season.pdf"));
    QVERIFY(!exportSeasonSheetPdf(pdf, {&table, {}, QDate(2026, 12, 1)}));

    const int pages = pageCount(pdf);
    QVERIFY(pages >= 3);
    QMap<QString, QMap<int, QString>> cells; // name → round → cell
    QMap<QString, int> rowsRead;
    int bandPages = 0;
    QList<int> listed; // the rounds under the table
    // Matches a line such as "3. 15.03.2026 — Этап 3". Number and name must agree, because the
    // rounds were created in date order.
    static const QRegularExpression roundLine(QStringLiteral(R"(^(\d+)\. (\d\d\.\d\d\.\d{4}) — Этап (\d+)$)"));
    for (int page = 1; page <= pages; ++page) {
        const QString layout = pageText(pdf, page);
        QVERIFY(layout.contains(QStringLiteral("Tarvelon — Чемпионат")));
        QVERIFY(layout.contains(QStringLiteral("Этапов %1, участников %2, не в зачете худших этапов: 2").arg(rounds).arg(peoples)));
        QVERIFY(layout.contains(QStringLiteral("Страница %1 из %2").arg(page).arg(pages)));
        // Round numbers of the columns on this page, taken from its header row. They start empty
        // for each page, since another page may show another band.
        QList<int> band;
        for (const QString& line : layout.split(u'\n')) {
            if (const auto match = roundLine.match(line.simplified()); match.hasMatch()) {
                const int r = match.captured(1).toInt();
                QCOMPARE(match.captured(3).toInt(), r);
                QCOMPARE(match.captured(2), QDate::fromString(QString::fromStdString(table.rounds[r - 1].date), Qt::ISODate)
                                                .toString(QStringLiteral("dd.MM.yyyy")));
                listed << r;
                continue;
            }
            const QStringList fields = line.simplified().split(u' ');
            if (fields.value(0) == QStringLiteral("Место")) {
                QCOMPARE(fields.value(1), QStringLiteral("Имя"));
                QCOMPARE(fields.value(fields.size() - 2), QStringLiteral("Итого"));
                // The round numbers stand between the two leading and the two closing titles: with
                // six rounds, fields 2 to 7 of ten.
                for (int i = 2; i < fields.size() - 2; ++i)
                    band << fields[i].toInt();
                ++bandPages;
                continue;
            }
            // A participant's row has the place, two words of name, one field for each round of
            // the band and the total, so at least 4 + band.size() fields. Shorter lines and lines
            // with other text are passed over.
            if (fields.size() < 4 + band.size() || fields.value(1) != QStringLiteral("Гонщик"))
                continue;
            const QString name = fields[1] + u' ' + fields[2];
            const auto row = std::find_if(table.rows.begin(), table.rows.end(),
                                          [&](const SeasonRow& r) { return QString::fromStdString(r.name) == name; });
            QVERIFY2(row != table.rows.end(), qPrintable(line));
            QCOMPARE(fields[0], QString::number(row->place));
            // With a band of six rounds the cells are fields 3 to 8 and the total is field 9. A
            // text that explains the place may follow it.
            QCOMPARE(fields[3 + band.size()], QString::number(row->total));
            for (int i = 0; i < band.size(); ++i) {
                // A round already stored for this name would mean that a row was printed twice or
                // that two bands overlap.
                QVERIFY2(!cells[name].contains(band[i]), qPrintable(line));
                cells[name][band[i]] = fields[3 + i];
            }
            ++rowsRead[name];
        }
    }
    // Only the list of rounds may run on past the table, onto one more page.
    QVERIFY(bandPages == pages || bandPages == pages - 1);
    // Parentheses create a list with that many elements, which iota fills with 1, 2, 3 and so on.
    // The comparison demands each round once and in order.
    QList<int> allRounds(rounds);
    std::iota(allRounds.begin(), allRounds.end(), 1);
    QCOMPARE(listed, allRounds);
    // The first participant's number of rows sets the number of bands; the loop below holds the
    // others to the same number.
    const int bands = rowsRead.value(QString::fromStdString(table.rows.front().name));
    QCOMPARE(bands > 1, inBands);
    QCOMPARE(rowsRead.size(), peoples);
    for (const SeasonRow& row : table.rows) {
        const QString name = QString::fromStdString(row.name);
        QCOMPARE(rowsRead.value(name), bands);
        QStringList read;
        QStringList expected;
        for (int r = 1; r <= rounds; ++r) {
            // A cell that was never read becomes "?", a text no real cell has, so a gap shows up
            // in the comparison.
            read << cells[name].value(r, QStringLiteral("?"));
            expected << cellText(row.rounds[static_cast<std::size_t>(r - 1)]);
        }
        QCOMPARE(read.join(u' '), expected.join(u' '));
    }
}

// A printer that writes a file stands for a real one: pages 2-3 of four,
// numbered as in the whole sheet.
void SeasonSheetTest::printingKeepsToTheChosenPages()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    const SeasonTable table = largeSeason(150, 6);
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    QVERIFY(!exportSeasonSheetPdf(whole, {&table, {}, QDate(2026, 12, 1)}));
    // Four pages leave one out on either side of the chosen 2 and 3.
    QCOMPARE(pageCount(whole), 4);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printed);
    // The page is set up for the same six rounds that the table has; the printed pages are
    // compared with the exported ones below.
    useSeasonPage(printer, 6);
    QPageRanges chosen;
    chosen.addRange(2, 3);
    printer.setPageRanges(chosen);
    QVERIFY(!printSeasonSheet(printer, {&table, {}, QDate(2026, 12, 1)}));
    QCOMPARE(pageCount(printed), 2);
    // The full text with its layout is compared, so printing and export must divide the table in
    // the same way.
    QCOMPARE(pageText(printed, 1), pageText(whole, 2));
    QCOMPARE(pageText(printed, 2), pageText(whole, 3));
    QVERIFY(pageText(printed, 2).contains(QStringLiteral("Страница 3 из 4")));
}

void SeasonSheetTest::noChosenPageSaysSo()
{
    const SeasonTable table = largeSeason(5, 2);
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("season.pdf")));
    useSeasonPage(writer, 2);
    // The sheet has a single page, so pages 3 and 4 lie wholly behind its end.
    QPageRanges pastTheEnd;
    pastTheEnd.addRange(3, 4);
    const auto failure = paintSeasonSheet(writer, {&table, {}, QDate(2026, 12, 1)}, pastTheEnd);
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("В таблице чемпионата 1 стр.: выбранных для печати страниц в ней нет."));
    // A null table is answered with a message of its own, here without any choice of pages.
    QCOMPARE(paintSeasonSheet(writer, {nullptr, {}, {}})->message(),
             QStringLiteral("Нет таблицы чемпионата: печатать нечего."));
}

void SeasonSheetTest::noPrinterSaysSo()
{
    // How Qt sets up a printer when the system has none; no file is set, so
    // nothing can reach a real printer.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Makes sure that the format above left the printer without a name, the state this test is
    // about.
    QCOMPARE(printer.printerName(), QString());
    const SeasonTable table = largeSeason(5, 2);
    // Qt's own warning is expected here and must be announced before printing starts; the message
    // for the user is checked separately.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    const auto failure = printSeasonSheet(printer, {&table, {}, QDate(2026, 12, 1)});
    QVERIFY(failure);
    QCOMPARE(failure->message(),
             QStringLiteral("Принтер не найден. Подключите принтер или сохраните таблицу чемпионата в PDF."));
}

QTEST_MAIN(SeasonSheetTest)
#include "seasonsheet_test.moc"
