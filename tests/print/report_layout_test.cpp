/*
 * Checks how report lines become printed pages, with strings going in and strings coming out.
 * Table rows pin down three steps: cleaning a line, wrapping it to a width in columns, and dealing
 * the resulting rows into pages. A last test lays out one longer report at page heights from 8 to
 * 50 and checks that no row gets lost and that a break inside a block leaves at least three rows
 * on both sides.
 */
#include "print/reportlayout.h"

#include <QTest>

using tarvelon::paginate;
using tarvelon::printableText;
using tarvelon::wrapLine;

class ReportLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void printableTextExpandsTabsAndDropsTrailingSpaces_data();
    void printableTextExpandsTabsAndDropsTrailingSpaces();
    void wrapLine_data();
    void wrapLine();
    void paginate_data();
    void paginate();
    void pageBreaksKeepThreeLinesOfABlockTogether();
};

void ReportLayoutTest::printableTextExpandsTabsAndDropsTrailingSpaces_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("printable");
    QTest::newRow("heat line") << "1.   5   12  3   7   " << "1.   5   12  3   7";
    // Tab stops lie eight columns apart: after two letters the tab fills columns 3 to 8, and c
    // lands in column 9.
    QTest::newRow("tab to the next stop") << "ab\tc" << "ab      c";
    // A tab met on a stop still advances, by a full eight columns.
    QTest::newRow("tab on a stop") << "12345678\tc" << "12345678        c";
    QTest::newRow("only white space") << " \t  " << "";
    QTest::newRow("leading spaces kept") << "  x" << "  x";
}

void ReportLayoutTest::printableTextExpandsTabsAndDropsTrailingSpaces()
{
    QFETCH(QString, line);
    QFETCH(QString, printable);
    QCOMPARE(printableText(line), printable);
}

void ReportLayoutTest::wrapLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("rows");
    // The text is exactly 14 characters long, so the limit is inclusive.
    QTest::newRow("fits exactly") << "1.   5   12  3" << 14 << QStringList{"1.   5   12  3"};
    QTest::newRow("empty line") << "" << 14 << QStringList{""};
    // The next row starts with a number, under the first car.
    QTest::newRow("heat line breaks between numbers")
        << "1.   5   12  3   7" << 13 << QStringList{"1.   5   12", "     3   7"};
    // Continuation rows are indented by five columns, and the indent counts towards the width: 5 +
    // 9 characters of numbers make 14.
    QTest::newRow("heat line over three rows")
        << "10.  1   2   3   4   5   6   7" << 14 << QStringList{"10.  1   2   3", "     4   5   6", "     7"};
    QTest::newRow("word ends right at the edge") << "abcde fghij klm" << 11 << QStringList{"abcde fghij", "     klm"};
    // The indent leaves six columns for text, so the 17 letters are cut into 6, 6 and 5. The word
    // is not begun beside x on the first row.
    QTest::newRow("word longer than a row is cut")
        << "x abcdefghijklmnopq" << 11 << QStringList{"x", "     abcdef", "     ghijkl", "     mnopq"};
    // An indent of five would leave no room on a row of four columns.
    QTest::newRow("narrow page gets no indent") << "abcdefghij" << 4 << QStringList{"abcd", "efgh", "ij"};
    QTest::newRow("one column") << "abc" << 1 << QStringList{"a", "b", "c"};
    QTest::newRow("no columns at all still makes progress") << "ab" << 0 << QStringList{"a", "b"};
}

void ReportLayoutTest::wrapLine()
{
    QFETCH(QString, line);
    QFETCH(int, columns);
    QFETCH(QStringList, rows);
    // The qualified name is needed: inside this class a plain wrapLine finds the test slot, not
    // the function under test.
    QCOMPARE(tarvelon::wrapLine(line, columns), rows);
}

using Pages = QList<QStringList>;

void ReportLayoutTest::paginate_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rowsPerPage");
    QTest::addColumn<Pages>("pages");
    QTest::newRow("short lines fill the pages in order")
        << QStringList{"a", "b", "c", "d", "e"} << 10 << 2 << Pages{{"a", "b"}, {"c", "d"}, {"e"}};
    // cccccc takes two rows and only one is left, so that row stays unused.
    QTest::newRow("a wrapped line that does not fit moves whole to the next page")
        << QStringList{"aaa", "bbb", "cccccc"} << 3 << 3 << Pages{{"aaa", "bbb"}, {"ccc", "ccc"}};
    QTest::newRow("a wrapped line that fits stays")
        << QStringList{"aaa", "cccccc", "b"} << 3 << 3 << Pages{{"aaa", "ccc", "ccc"}, {"b"}};
    // Seven letters at two columns take four rows, one more than a page has. The line starts on a
    // fresh page, fills it, and its last row shares the next page with b.
    QTest::newRow("only a line taller than a page is split")
        << QStringList{"a", "xxxxxxx", "b"} << 2 << 3 << Pages{{"a"}, {"xx", "xx", "xx"}, {"x", "b"}};
    QTest::newRow("blank lines inside kept, at the end dropped")
        << QStringList{"", "a", "", "b", "", "  \t"} << 10 << 10 << Pages{{"", "a", "", "b"}};
    QTest::newRow("a blank report has no pages") << QStringList{"", "   ", "\t"} << 10 << 10 << Pages{};
    QTest::newRow("no lines") << QStringList{} << 10 << 10 << Pages{};
    QTest::newRow("trailing spaces do not force a wrap")
        << QStringList{"1.   5   12  3   "} << 14 << 5 << Pages{{"1.   5   12  3"}};
    // Six filled rows would leave 3 alone on the next page. Four lines cannot be split with three
    // on both sides, so they move together.
    QTest::newRow("the last line of a table is not left alone: the table moves on")
        << QStringList{"a", "b", "", "T", "1", "2", "3"} << 10 << 6 << Pages{{"a", "b", ""}, {"T", "1", "2", "3"}};
    // Only T and 1 would fit on the first page, so the table moves. The second page could hold it
    // up to 6, but 7 would then stand alone; handing over 5 and 6 as well makes three.
    QTest::newRow("nor its first lines at the foot of a page, nor its last two at the head of one")
        << QStringList{"a", "b", "c", "d", "", "T", "1", "2", "3", "4", "5", "6", "7"} << 10 << 7
        << Pages{{"a", "b", "c", "d", ""}, {"T", "1", "2", "3", "4"}, {"5", "6", "7"}};
    QTest::newRow("a break between blocks moves nothing")
        << QStringList{"a", "b", "c", "", "d", "e", "f"} << 10 << 4 << Pages{{"a", "b", "c", ""}, {"d", "e", "f"}};
    // The nine letters fill three rows, enough for the head of a page by themselves. Moving a, b
    // and c along would need 3 + 3 = 6 rows on a page of five.
    QTest::newRow("lines carried over leave room for the wrapped line that broke the page")
        << QStringList{"x", "", "a", "b", "c", "eeeeeeeee"} << 3 << 5
        << Pages{{"x", "", "a", "b", "c"}, {"eee", "eee", "eee"}};
}

void ReportLayoutTest::paginate()
{
    QFETCH(QStringList, lines);
    QFETCH(int, columns);
    QFETCH(int, rowsPerPage);
    QFETCH(Pages, pages);
    QCOMPARE(tarvelon::paginate(lines, columns, rowsPerPage), pages);
}

// The report has 45 lines, none near 80 columns, so one line is one row. Heights from 45 up take a
// single page and have no break to check.
void ReportLayoutTest::pageBreaksKeepThreeLinesOfABlockTogether()
{
    // A report's shape: the grid with its repeats and misses, then the points table.
    QStringList report{"", "Heats:"};
    for (int h = 1; h <= 16; ++h)
        report << QString("%1.   1   2   3   4   ").arg(h);
    for (int r = 1; r <= 7; ++r)
        report << QString("Repeat %1").arg(r);
    report << "Repeats - 7." << "Misses - 0." << "" << "Points:";
    for (int p = 1; p <= 16; ++p)
        report << QString("%1. %2").arg(p).arg(100 - 6 * p);

    // Non-blank rows at the foot and at the head of a page.
    const auto runAtEnd = [](const QStringList& page) {
        // The size is tested before the index is used, so a page without blank rows gives its full
        // size.
        qsizetype n = 0;
        while (n < page.size() && !page[page.size() - 1 - n].isEmpty())
            ++n;
        return n;
    };
    const auto runAtStart = [](const QStringList& page) {
        qsizetype n = 0;
        while (n < page.size() && !page[n].isEmpty())
            ++n;
        return n;
    };
    for (int rowsPerPage = 8; rowsPerPage <= 50; ++rowsPerPage) {
        const Pages pages = tarvelon::paginate(report, 80, rowsPerPage);
        QStringList all;
        for (const QStringList& page : pages) {
            QVERIFY(page.size() <= rowsPerPage);
            all << page;
        }
        QStringList expected;
        for (const QString& line : report)
            expected << printableText(line);
        while (expected.constLast().isEmpty())
            expected.removeLast();
        // The joined pages must also give back the blank rows that fall at a page break.
        QCOMPARE(all, expected);
        for (qsizetype p = 0; p + 1 < pages.size(); ++p) {
            // A blank row on either side puts the break between two blocks, where the rule of
            // three does not apply.
            if (pages[p].constLast().isEmpty() || pages[p + 1].constFirst().isEmpty())
                continue;
            QVERIFY2(runAtEnd(pages[p]) >= 3 && runAtStart(pages[p + 1]) >= 3,
                     qPrintable(QString("%1 rows a page, break after page %2").arg(rowsPerPage).arg(p + 1)));
        }
    }
}

QTEST_APPLESS_MAIN(ReportLayoutTest)
#include "report_layout_test.moc"
