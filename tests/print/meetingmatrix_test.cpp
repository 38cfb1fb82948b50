/*
 * Checks the matrix that shows how often each pair of participants meets, first as a chart and
 * then as the last page of the printed report. Both tests take a seeded random grid, count its
 * meetings with pairMeetings() and use those counts as the truth. The chart is laid out at the
 * size of a page body, then its numbers, coloured squares and texts are compared with the counts
 * and with the borders of the cells. The report is exported to PDF and read back through
 * pdftotext. A table of its own covers the Russian plural forms, since the same wording names the
 * chart's series.
 */
#include "engine/planning/pairmeetings.h"
#include "engine/planning/random.h"
#include "engine/planning/report.h"
#include "engine/search/fill.h"
#include "print/chartpage.h"
#include "print/meetingmatrixchart.h"
#include "print/reportprinter.h"
#include "tests/print/charttext.h"

#include <QFile>
#include <QGraphicsScene>
#include <QProcess>
#include <QScatterSeries>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarvelon;
using tarvelon::testing::firstOverlap;
using tarvelon::testing::textsOf;

namespace {

// The unique_ptr makes a Grid movable but not copyable, so pass it by reference.
struct Grid {
    GridParams params;
    std::unique_ptr<HeatTable> table = std::make_unique<HeatTable>();
};

Grid randomGrid(int peoples, int cars, int heats, std::uint64_t seed)
{
    Grid grid;
    grid.params = makeParams(peoples, cars, heats, 1);
    Random random(seed);
    fillRandom(grid.params, *grid.table, random);
    return grid;
}

} // namespace

class MeetingMatrixTest : public QObject {
    Q_OBJECT
private slots:
    // The last digit picks the form: 1 and 21 take "встреча", 2 and 23 take "встречи". 11 and 12
    // break that rule and take "встреч", like 0 and 5.
    void namesTheCountsInRussian_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QStringLiteral("0 встреч");
        QTest::newRow("1") << 1 << QStringLiteral("1 встреча");
        QTest::newRow("2") << 2 << QStringLiteral("2 встречи");
        QTest::newRow("5") << 5 << QStringLiteral("5 встреч");
        QTest::newRow("11") << 11 << QStringLiteral("11 встреч");
        QTest::newRow("12") << 12 << QStringLiteral("12 встреч");
        QTest::newRow("21") << 21 << QStringLiteral("21 встреча");
        QTest::newRow("23") << 23 << QStringLiteral("23 встречи");
    }
    void namesTheCountsInRussian()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(meetingsText(count), text);
    }

    // Each cell says its pair's count, in number and in shade, inside its own
    // square; at 60 participants on the width of an A4 page nothing the chart
    // writes covers anything else.
    void everyPairIsInItsCellWithoutOverlap_data()
    {
        QTest::addColumn<int>("peoples");
        QTest::addColumn<int>("cars");
        QTest::addColumn<int>("heats");
        QTest::newRow("8/4/14") << 8 << 4 << 14;
        QTest::newRow("60/5/48") << 60 << 5 << 48;
    }
    void everyPairIsInItsCellWithoutOverlap()
    {
        QFETCH(int, peoples);
        QFETCH(int, cars);
        QFETCH(int, heats);
        const Grid grid = randomGrid(peoples, cars, heats, 7);
        const PairMeetings meetings = pairMeetings(grid.params, *grid.table);
        QGraphicsScene scene;
        auto* chart = new MeetingMatrixChart(meetings);
        scene.addItem(chart);
        // 180 mm by 200 mm at 96 dpi: the body of a report page.
        layOutChart(*chart, QSizeF(680, 756));

        // A pair has two cells, one on each side of the diagonal, and the diagonal has none: 8 * 7
        // = 56 numbers for 8 participants, 60 * 59 = 3540 for 60.
        QCOMPARE(chart->numbers().size(), qsizetype(peoples) * (peoples - 1));
        // mapToPosition() needs a series to know which axes to use; the first one serves for all
        // the cells.
        QAbstractSeries* anySeries = chart->series().front();
        const qreal cellWidth = chart->plotArea().width() / peoples;
        qsizetype i = 0;
        for (int p1 = 1; p1 <= peoples; ++p1)
            for (int p2 = 1; p2 <= peoples; ++p2) {
                // numbers() runs row by row without the diagonal, so i must not advance here or
                // each later number would be compared with the wrong pair.
                if (p1 == p2)
                    continue;
                const QGraphicsSimpleTextItem* number = chart->numbers()[i++];
                QCOMPARE(number->text(), QString::number(meetings.at(p1, p2)));
                // A cell is centred on whole coordinates, column p2 and row p1, and reaches half a
                // unit each way. normalized() keeps the rectangle valid if the vertical axis runs
                // the other way on the screen.
                const QRectF cell = QRectF(chart->mapToPosition(QPointF(p2 - 0.5, p1 - 0.5), anySeries),
                                           chart->mapToPosition(QPointF(p2 + 0.5, p1 + 0.5), anySeries))
                                        .normalized();
                const QRectF placed = chart->mapRectFromItem(number, number->boundingRect());
                QVERIFY2(cell.contains(placed), qPrintable(QStringLiteral("%1+%2").arg(p1).arg(p2)));
            }
        // The square of each pair is drawn in the shade of its count.
        for (QAbstractSeries* series : chart->series()) {
            // The static_cast holds only while the chart has nothing but scatter series; a series
            // of another kind would need a check here.
            const auto* cells = static_cast<QScatterSeries*>(series);
            QVERIFY(cells->markerSize() <= cellWidth + 0.01);
            // There is a series for a count, named by it: a pair that met twice must have its
            // point in the series "2 встречи". The point's x is the column and its y the row,
            // hence at(y, x).
            for (const QPointF& point : cells->points())
                QCOMPARE(meetingsText(meetings.at(int(point.y()), int(point.x()))), cells->name());
        }
        const auto texts = textsOf(*chart);
        // The numbers, a label per participant on each side, the title and the legend.
        QVERIFY(texts.size() >= chart->numbers().size() + 2 * peoples + 2);
        QCOMPARE(firstOverlap(texts), QString());
        // firstOverlap() compares the texts only with each other, so a label running off the page
        // would pass it. This loop catches that.
        for (const auto& text : texts)
            QVERIFY2(QRectF(0, 0, 680, 756).contains(text.rect), qPrintable(text.text));
    }

    // The report's PDF ends with the matrix on a page of its own.
    void theReportPdfEndsWithTheMatrixPage()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        const Grid grid = randomGrid(60, 5, 48, 3);
        QStringList lines;
        for (const std::string& line : buildReport(grid.params, *grid.table))
            lines << QString::fromStdString(line);
        const PairMeetings meetings = pairMeetings(grid.params, *grid.table);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        PrintHeading heading;
        heading.date = QDate(2026, 12, 18);
        // An empty optional means the export succeeded. The function passed in draws the matrix on
        // the page added after the report's lines.
        QCOMPARE(exportReportPdf(path, lines, heading,
                                 {[&](QPainter& painter, const QRectF& body) {
                                     paintMeetingMatrix(painter, meetings, body);
                                 }})
                     .has_value(),
                 false);
        // Kept for a look at the page, as the board's screenshots are.
        if (const QString keep = qEnvironmentVariable("TARVELON_SCREENSHOT_DIR"); !keep.isEmpty())
            QFile::copy(path, keep + QStringLiteral("/meeting-matrix.pdf"));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                 QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
        // At least two pages are needed for the first and the last to differ; the checks below
        // expect the title on the last and not on the first.
        QVERIFY(pages.size() >= 2);
        const QString last = pages.back();
        QVERIFY(last.contains(meetingMatrixTitle(meetings)));
        // The legend should have this entry: 48 heats of 5 make 48 * 10 = 480 meetings among 1770
        // pairs, so pairs that meet exactly once are to be expected.
        QVERIFY(last.contains(QStringLiteral("1 встреча")));
        // The page's own number in the footer counts the matrix in.
        QVERIFY(last.contains(QStringLiteral("%1").arg(pages.size())));
        QVERIFY(!pages.front().contains(meetingMatrixTitle(meetings)));
    }
};

// QTEST_MAIN supplies main(). The .moc file is included after it because a Q_OBJECT class defined
// in a .cpp file needs its generated code in the same file, below the class.
QTEST_MAIN(MeetingMatrixTest)
#include "meetingmatrix_test.moc"
