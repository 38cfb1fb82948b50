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
};

void ReportLayoutTest::printableTextExpandsTabsAndDropsTrailingSpaces_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("printable");
    QTest::newRow("heat line") << "1.   5   12  3   7   " << "1.   5   12  3   7";
    QTest::newRow("tab to the next stop") << "ab\tc" << "ab      c";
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
    QTest::newRow("fits exactly") << "1.   5   12  3" << 14 << QStringList{"1.   5   12  3"};
    QTest::newRow("empty line") << "" << 14 << QStringList{""};
    // The next row starts with a number, under the first car.
    QTest::newRow("heat line breaks between numbers")
        << "1.   5   12  3   7" << 13 << QStringList{"1.   5   12", "     3   7"};
    QTest::newRow("heat line over three rows")
        << "10.  1   2   3   4   5   6   7" << 14 << QStringList{"10.  1   2   3", "     4   5   6", "     7"};
    QTest::newRow("word ends right at the edge") << "abcde fghij klm" << 11 << QStringList{"abcde fghij", "     klm"};
    QTest::newRow("word longer than a row is cut")
        << "x abcdefghijklmnopq" << 11 << QStringList{"x", "     abcdef", "     ghijkl", "     mnopq"};
    QTest::newRow("narrow page gets no indent") << "abcdefghij" << 4 << QStringList{"abcd", "efgh", "ij"};
    QTest::newRow("one column") << "abc" << 1 << QStringList{"a", "b", "c"};
    QTest::newRow("no columns at all still makes progress") << "ab" << 0 << QStringList{"a", "b"};
}

void ReportLayoutTest::wrapLine()
{
    QFETCH(QString, line);
    QFETCH(int, columns);
    QFETCH(QStringList, rows);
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
    QTest::newRow("a wrapped line that does not fit moves whole to the next page")
        << QStringList{"aaa", "bbb", "cccccc"} << 3 << 3 << Pages{{"aaa", "bbb"}, {"ccc", "ccc"}};
    QTest::newRow("a wrapped line that fits stays")
        << QStringList{"aaa", "cccccc", "b"} << 3 << 3 << Pages{{"aaa", "ccc", "ccc"}, {"b"}};
    QTest::newRow("only a line taller than a page is split")
        << QStringList{"a", "xxxxxxx", "b"} << 2 << 3 << Pages{{"a"}, {"xx", "xx", "xx"}, {"x", "b"}};
    QTest::newRow("blank lines inside kept, at the end dropped")
        << QStringList{"", "a", "", "b", "", "  \t"} << 10 << 10 << Pages{{"", "a", "", "b"}};
    QTest::newRow("a blank report has no pages") << QStringList{"", "   ", "\t"} << 10 << 10 << Pages{};
    QTest::newRow("no lines") << QStringList{} << 10 << 10 << Pages{};
    QTest::newRow("trailing spaces do not force a wrap")
        << QStringList{"1.   5   12  3   "} << 14 << 5 << Pages{{"1.   5   12  3"}};
}

void ReportLayoutTest::paginate()
{
    QFETCH(QStringList, lines);
    QFETCH(int, columns);
    QFETCH(int, rowsPerPage);
    QFETCH(Pages, pages);
    QCOMPARE(tarvelon::paginate(lines, columns, rowsPerPage), pages);
}

QTEST_APPLESS_MAIN(ReportLayoutTest)
#include "report_layout_test.moc"
