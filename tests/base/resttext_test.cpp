/*
 * Checks the Russian wording of four counting texts, whose noun endings change with the number.
 * Each check is a pair of slots: QTest calls the `_data` slot first to fill a table, then runs the
 * plain slot once per row, fetching the columns by the names they were added with. The rows sit
 * where the endings switch, so a rule that looks at the last digit alone fails some of them.
 */
#include "base/resttext.h"

#include <QTest>

using namespace tarvelon;

class RestTextTest : public QObject {
    Q_OBJECT
private slots:
    void times_data();
    void times();
    void backToBack_data();
    void backToBack();
    void twins_data();
    void twins();
    void meetingsRange_data();
    void meetingsRange();
};

void RestTextTest::times_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << qint64{1} << "1 раз";
    QTest::newRow("two") << qint64{2} << "2 раза";
    QTest::newRow("four") << qint64{4} << "4 раза";
    QTest::newRow("five") << qint64{5} << "5 раз";
    // 11 ends in 1 and 12 in 2, yet both take «раз»: numbers whose last two digits are 11 to 14
    // leave the last-digit rule, and 112 checks that again past a hundred.
    QTest::newRow("eleven") << qint64{11} << "11 раз";
    QTest::newRow("twelve") << qint64{12} << "12 раз";
    QTest::newRow("fourteen") << qint64{14} << "14 раз";
    QTest::newRow("twenty-one") << qint64{21} << "21 раз";
    QTest::newRow("twenty-three") << qint64{23} << "23 раза";
    QTest::newRow("hundred twelve") << qint64{112} << "112 раз";
    QTest::newRow("hundred two") << qint64{102} << "102 раза";
}

void RestTextTest::times()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(timesText(count), text);
}

void RestTextTest::backToBack_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("impossible");
    QTest::addColumn<QString>("text");
    QTest::newRow("without rest") << qint64{23} << false << false << "подряд ездят: 23 раза";
    QTest::newRow("none") << qint64{0} << false << false << "подряд не ездит никто";
    // Zero gives the same words with `asked` set or not. The part after the dash appears for a
    // positive count with `asked` set, and `impossible` picks which of the two endings it is.
    QTest::newRow("kept") << qint64{0} << true << false << "подряд не ездит никто";
    QTest::newRow("impossible") << qint64{22} << true << true << "подряд ездят: 22 раза — без этого при этих числах не обойтись";
    QTest::newRow("not found") << qint64{3} << true << false << "подряд ездят: 3 раза — порядка без этого не нашлось";
}

void RestTextTest::backToBack()
{
    QFETCH(qint64, count);
    QFETCH(bool, asked);
    QFETCH(bool, impossible);
    QFETCH(QString, text);
    QCOMPARE(backToBackText(count, asked, impossible), text);
}

void RestTextTest::twins_data()
{
    QTest::addColumn<qint64>("pairs");
    QTest::addColumn<QString>("text");
    // No pairs gives an empty text, not a sentence about zero.
    QTest::newRow("none") << qint64{0} << "";
    QTest::newRow("one") << qint64{1} << "у 1 пары участников одни и те же заезды";
    QTest::newRow("three") << qint64{3} << "у 3 пар участников одни и те же заезды";
    QTest::newRow("eleven") << qint64{11} << "у 11 пар участников одни и те же заезды";
    QTest::newRow("twenty-one") << qint64{21} << "у 21 пары участников одни и те же заезды";
}

void RestTextTest::twins()
{
    QFETCH(qint64, pairs);
    QFETCH(QString, text);
    QCOMPARE(twinsText(pairs), text);
}

void RestTextTest::meetingsRange_data()
{
    QTest::addColumn<int>("fewest");
    QTest::addColumn<int>("most");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << 0 << 1 << "пары встречаются от 0 до 1 раза";
    // After «до» the noun follows the upper number alone: 1 and 21 take «раза», while 2 and 11
    // take «раз».
    QTest::newRow("two") << 1 << 2 << "пары встречаются от 1 до 2 раз";
    QTest::newRow("eleven") << 1 << 11 << "пары встречаются от 1 до 11 раз";
    QTest::newRow("twenty-one") << 2 << 21 << "пары встречаются от 2 до 21 раза";
}

void RestTextTest::meetingsRange()
{
    QFETCH(int, fewest);
    QFETCH(int, most);
    QFETCH(QString, text);
    QCOMPARE(meetingsRangeText(fewest, most), text);
}

QTEST_GUILESS_MAIN(RestTextTest)
#include "resttext_test.moc"
