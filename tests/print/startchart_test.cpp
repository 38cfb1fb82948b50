#include "print/startchart.h"

#include "engine/chartdata.h"
#include "engine/order.h"
#include "engine/search/fill.h"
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
    QProcess process;
    QStringList args{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)};
    if (layout)
        args << QStringLiteral("-layout");
    if (width > 0)
        args << QStringLiteral("-x") << QString::number(qRound(left)) << QStringLiteral("-y") << QStringLiteral("0")
             << QStringLiteral("-W") << QString::number(qRound(width)) << QStringLiteral("-H") << QStringLiteral("2000");
    args << pdf << QStringLiteral("-");
    process.start(QStringLiteral("pdftotext"), args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCount(const QString& pdf)
{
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
    void unwritableTargetKeepsTheEarlierFile();
    void fullDiskKeepsTheEarlierChart();
    void noPrinterSaysSo();
};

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
    Random random(7);
    QVERIFY(fillRandom(params, *grid, random));
    orderHeats(params, *grid);
    ParticipantNames names;
    for (int p = 1; p <= peoples; p += 2)
        names.setName(p, QStringLiteral("N%1x").arg(p)); // odd ones named, even ones by number
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    QVERIFY(!exportStartChartPdf(pdf, {params, grid.get(), names, QDate(2026, 5, 9)}));

    const int pages = pageCount(pdf);
    QVERIFY(pages >= 2);
    QList<int> rowsFound(heats + 1, 0);
    QMap<int, QStringList> cards;
    int cardOwner = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString layout = pageText(pdf, page, true);
        QVERIFY(layout.contains(QStringLiteral("Участников %1, машин %2, заездов %3").arg(peoples).arg(cars).arg(heats)));
        QVERIFY(layout.contains(QStringLiteral("09.05.2026")));
        QVERIFY(layout.contains(QStringLiteral("Страница %1 из %2").arg(page).arg(pages)));
        for (const QString& line : layout.split(u'\n')) {
            const QStringList fields = line.simplified().split(u' ');
            bool isHeat = false;
            const int h = fields.value(0).toInt(&isHeat);
            if (!isHeat || h < 1 || h > heats || fields.size() != cars + 1)
                continue;
            QStringList expected{QString::number(h)};
            for (int c = 1; c <= cars; ++c)
                expected << names.shownAs(grid->at(h, c));
            if (fields == expected)
                ++rowsFound[h];
        }
        // Cards stand in columns, 3 across a portrait page and 4 across a
        // landscape one; each column read down, a title, then its drives.
        const bool landscape = cars > 6;
        const int columns = landscape ? 4 : 3;
        const qreal margin = 12 / 25.4 * 72;
        const qreal usable = (landscape ? 842 : 595) - 2 * margin;
        static const QRegularExpression title(QStringLiteral(R"(^(?:N(\d+)x \(№ (\d+)\)|Участник (\d+))$)"));
        static const QRegularExpression drive(QStringLiteral(R"(^Заезд \d+ — машина \d+$)"));
        for (int column = 0; column < columns; ++column) {
            const QString strip = pageText(pdf, page, false, margin + column * usable / columns, usable / columns);
            for (const QString& raw : strip.split(u'\n')) {
                const QString line = raw.trimmed();
                if (const auto match = title.match(line); match.hasMatch())
                    cardOwner = (match.captured(2).isEmpty() ? match.captured(3) : match.captured(2)).toInt();
                else if (drive.match(line).hasMatch() && cardOwner > 0)
                    cards[cardOwner] << line;
            }
        }
    }
    for (int h = 1; h <= heats; ++h)
        QVERIFY2(rowsFound[h] == 1, qPrintable(QStringLiteral("heat %1 found whole %2 times").arg(h).arg(rowsFound[h])));
    for (const DriverCard& card : driverCards(params, *grid)) {
        QStringList expected;
        for (const Drive& d : card.drives)
            expected << QStringLiteral("Заезд %1 — машина %2").arg(d.heat).arg(d.car);
        QCOMPARE(cards.value(card.participant), expected);
    }
}

void StartChartTest::unwritableTargetKeepsTheEarlierFile()
{
    const GridParams params = makeParams(2, 1, 2, 1);
    HeatTable grid;
    grid.at(1, 1) = 1;
    grid.at(2, 1) = 2;
    QTemporaryDir dir;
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
        const tarvelon::testing::FileSizeLimit limit(static_cast<rlim_t>(good.size() - 100));
        failure = exportStartChartPdf(pdf, chart);
    }
    QVERIFY(failure);
    QVERIFY2(failure->message().startsWith(QStringLiteral("Не удалось записать")), qPrintable(failure->message()));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), good);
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

    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    const auto failure = printStartChart(printer, {params, &grid, {}, QDate(2026, 1, 1)});
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("Принтер не найден. Подключите принтер или сохраните таблицу заездов в PDF "
                                                "командой «Таблица заездов...»."));
}

QTEST_MAIN(StartChartTest)
#include "startchart_test.moc"
