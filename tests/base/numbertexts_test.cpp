/*
 * Checks the conversion of typed text to 32-bit integers and doubles, with the exact message
 * expected for a text that is refused. The slots ending in _data fill tables, and Qt Test runs the
 * slot of the same name without that ending once per row. Accepted texts are compared by value;
 * refused ones have to give a Reading that holds a failure. The last test stands apart: the
 * decimal separator is remembered, and asked for again once the application gets a locale change
 * event.
 */
#include "base/decimalseparator.h"
#include "base/numbertexts.h"
#include "base/uierror.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace tarvelon;

class NumberTextsTest : public QObject {
    Q_OBJECT
private slots:
    void integerTexts_data();
    void integerTexts();
    void invalidIntegerTexts_data();
    void invalidIntegerTexts();
    void floatTexts_data();
    void floatTexts();
    void invalidFloatTexts_data();
    void invalidFloatTexts();
    void separatorIsReadAgainWhenTheLocaleChanges();
};

void NumberTextsTest::integerTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "16" << 16;
    QTest::newRow("leading spaces") << "   16" << 16;
    QTest::newRow("plus") << "+16" << 16;
    QTest::newRow("minus") << "-16" << -16;
    QTest::newRow("leading zero") << "016" << 16;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("minus zero") << "-0" << 0;
    QTest::newRow("largest") << "2147483647" << std::numeric_limits<std::int32_t>::max();
    QTest::newRow("smallest") << "-2147483648" << std::numeric_limits<std::int32_t>::min();
    // Three prefixes mean hexadecimal: $, x and 0x, the letter in either case. $10 is 1 * 16 + 0 =
    // 16, and 0X1a is 1 * 16 + 10 = 26.
    QTest::newRow("dollar") << "$10" << 16;
    QTest::newRow("x") << "x10" << 16;
    QTest::newRow("X, mixed case digits") << "XfF" << 255;
    QTest::newRow("0x") << "0x10" << 16;
    QTest::newRow("0X after spaces") << "  0X1a" << 26;
    QTest::newRow("hex zero") << "$0" << 0;
    // Ten digits pass here because eight of them are leading zeros, while nine significant digits
    // are refused in the invalid table.
    QTest::newRow("hex leading zeros do not count") << "$0000000010" << 16;
    QTest::newRow("hex largest positive") << "$7FFFFFFF" << std::numeric_limits<std::int32_t>::max();
    // Eight hex digits fill all 32 bits and are taken as two's complement: $80000000 is 2147483648
    // - 4294967296 = -2147483648, and $FFFFFFFF is -1.
    QTest::newRow("hex top bit reads negative") << "$80000000" << std::numeric_limits<std::int32_t>::min();
    QTest::newRow("hex all bits") << "$FFFFFFFF" << -1;
}

void NumberTextsTest::integerTexts()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(valueOrThrow(toInteger(text)), value);
}

void NumberTextsTest::invalidIntegerTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "'' is not a valid integer value";
    QTest::newRow("spaces only") << "   " << "'   ' is not a valid integer value";
    QTest::newRow("letters") << "abc" << "'abc' is not a valid integer value";
    // Spaces are skipped in front but not behind; toFloat differs here and takes them on both
    // sides.
    QTest::newRow("trailing space") << "16 " << "'16 ' is not a valid integer value";
    QTest::newRow("inner space") << "1 6" << "'1 6' is not a valid integer value";
    QTest::newRow("comma") << "1,6" << "'1,6' is not a valid integer value";
    QTest::newRow("point") << "1.0" << "'1.0' is not a valid integer value";
    QTest::newRow("leading tab") << "\t16" << "'\t16' is not a valid integer value";
    QTest::newRow("sign alone") << "-" << "'-' is not a valid integer value";
    QTest::newRow("two signs") << "+-1" << "'+-1' is not a valid integer value";
    // A sign and a hex prefix exclude each other, so a negative hex value has to come from the top
    // bit.
    QTest::newRow("sign before hex") << "-$10" << "'-$10' is not a valid integer value";
    QTest::newRow("plus before 0x") << "+0x10" << "'+0x10' is not a valid integer value";
    QTest::newRow("prefix alone") << "$" << "'$' is not a valid integer value";
    QTest::newRow("0x alone") << "0x" << "'0x' is not a valid integer value";
    QTest::newRow("not a hex digit") << "$1G" << "'$1G' is not a valid integer value";
    QTest::newRow("nine hex digits") << "$123456789" << "'$123456789' is not a valid integer value";
    // The range is lopsided: 2147483648 is refused here, yet passes with a minus in front.
    // Checking the digits against the largest positive value before the sign is applied would lose
    // the smallest integer.
    QTest::newRow("one above the largest") << "2147483648" << "'2147483648' is not a valid integer value";
    QTest::newRow("one below the smallest") << "-2147483649" << "'-2147483649' is not a valid integer value";
    QTest::newRow("far too large") << "99999999999999999999"
                                   << "'99999999999999999999' is not a valid integer value";
    QTest::newRow("leading spaces kept in the message") << "  x" << "'  x' is not a valid integer value";
    // The NUL is joined on as a QChar because a plain C string would end at it. The text is three
    // characters long, and the message has to quote all three.
    const QString withNul = QStringLiteral("1") + QChar(u'\0') + QStringLiteral("2");
    QTest::newRow("NUL inside, kept with what follows") << withNul << "'" + withNul + "' is not a valid integer value";
    QTest::newRow("fullwidth digits") << QString::fromUtf8("１６") << QString::fromUtf8("'１６' is not a valid integer value");
}

void NumberTextsTest::invalidIntegerTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    const Reading<std::int32_t> converted = toInteger(text);
    // An unexpected value ends the test here and is shown in the log. Going on would dereference a
    // failure that the reading does not hold.
    if (const auto value = valueOf(converted))
        QFAIL(qPrintable(QStringLiteral("converted to %1").arg(*value)));
    QCOMPARE(failureOf(converted)->message(), message);
}

void NumberTextsTest::floatTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<double>("value");
    const QChar point(u'.');
    const QChar comma(u',');
    QTest::newRow("integer") << "100000" << point << 100000.0;
    QTest::newRow("point under a point locale") << "1.5" << point << 1.5;
    QTest::newRow("comma under a comma locale") << "1,5" << comma << 1.5;
    QTest::newRow("spaces around") << "  1.5  " << point << 1.5;
    QTest::newRow("plus") << "+2" << point << 2.0;
    QTest::newRow("minus with exponent") << "-2.5e-1" << point << -0.25;
    QTest::newRow("capital E with sign") << "1E+3" << point << 1000.0;
    // An exponent mark with no digits after it, signed or not, is accepted and counts as exponent
    // 0.
    QTest::newRow("exponent without digits") << "1e" << point << 1.0;
    QTest::newRow("exponent sign without digits") << "1e-" << point << 1.0;
    QTest::newRow("separator alone") << "." << point << 0.0;
    QTest::newRow("comma alone under comma") << "," << comma << 0.0;
    QTest::newRow("no digits before the separator") << ".5" << point << 0.5;
    QTest::newRow("no fraction") << "5." << point << 5.0;
    QTest::newRow("many leading zeros") << "0000.0001" << point << 0.0001;
    QTest::newRow("a billion") << "1000000000" << point << 1e9;
    QTest::newRow("near the double limit") << "1.7976931348623157e308" << point
                                           << std::numeric_limits<double>::max();
    // Too small a number becomes 0 without a failure, while too large a one is refused: 1e-400 is
    // under the smallest double, about 4.9e-324.
    QTest::newRow("too small for a double") << "1e-400" << point << 0.0;
    QTest::newRow("exponent with leading zero") << "1e0300" << point << 1e300;
}

void NumberTextsTest::floatTexts()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(double, value);
    // QCOMPARE allows doubles a relative difference of about 1e-12, so the last bits may differ;
    // where 0.0 is expected the result has to be exactly zero.
    QCOMPARE(valueOrThrow(toFloat(text, separator)), value);
}

void NumberTextsTest::invalidFloatTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("message");
    const QChar point(u'.');
    const QChar comma(u',');
    QTest::newRow("empty") << "" << point << "'' is not a valid floating point value";
    QTest::newRow("spaces only") << "  " << point << "'  ' is not a valid floating point value";
    QTest::newRow("letters") << "abc" << point << "'abc' is not a valid floating point value";
    QTest::newRow("point under a comma locale") << "1.5" << comma << "'1.5' is not a valid floating point value";
    QTest::newRow("comma under a point locale") << "1,5" << point << "'1,5' is not a valid floating point value";
    QTest::newRow("two separators") << "1.2.3" << point << "'1.2.3' is not a valid floating point value";
    QTest::newRow("sign alone") << "-" << point << "'-' is not a valid floating point value";
    QTest::newRow("exponent alone") << "e5" << point << "'e5' is not a valid floating point value";
    QTest::newRow("trailing letter") << "1e5x" << point << "'1e5x' is not a valid floating point value";
    QTest::newRow("inner space") << "1 000" << point << "'1 000' is not a valid floating point value";
    QTest::newRow("leading tab") << "\t1" << point << "'\t1' is not a valid floating point value";
    QTest::newRow("hexadecimal") << "$10" << point << "'$10' is not a valid floating point value";
    // Reported as malformed, not as an overflow. The number of digits is not the reason: 1e0300
    // has four as well and is read as 1e300.
    QTest::newRow("digit left over after the exponent cap") << "1e5000" << point
                                                           << "'1e5000' is not a valid floating point value";
    // An 80-bit extended number ends near 1.19e4932. 2e4932 is above that and counts as malformed,
    // while 1e4932 is above the double range alone and is reported as an overflow.
    QTest::newRow("beyond the extended range") << "2e4932" << point
                                               << "'2e4932' is not a valid floating point value";
    QTest::newRow("beyond the double range") << "1e400" << point << "Floating point overflow";
    QTest::newRow("exponent of 500") << "1e500" << point << "Floating point overflow";
    QTest::newRow("within extended, beyond double") << "1e4932" << point << "Floating point overflow";
    QTest::newRow("negative overflow") << "-1e309" << point << "Floating point overflow";
    QTest::newRow("long mantissa") << QString(400, u'9') << point << "Floating point overflow";
}

void NumberTextsTest::invalidFloatTexts()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(QString, message);
    const Reading<double> converted = toFloat(text, separator);
    if (const auto value = valueOf(converted))
        QFAIL(qPrintable(QStringLiteral("converted to %1").arg(*value)));
    QCOMPARE(failureOf(converted)->message(), message);
}

void NumberTextsTest::separatorIsReadAgainWhenTheLocaleChanges()
{
    QChar localeSeparator(u',');
    const DecimalSeparator separator([&] { return localeSeparator; });
    QCOMPARE(separator.value(), QChar(u','));

    localeSeparator = u'.';
    // The source has changed but nothing has announced it, so the remembered comma is still given.
    QCOMPARE(separator.value(), QChar(u','));
    QEvent change(QEvent::LocaleChange);
    // sendEvent delivers before it returns, so the new separator can be checked on the next line;
    // it also does not delete the event, which lets it live on the stack.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    QCOMPARE(separator.value(), QChar(u'.'));
}

QTEST_GUILESS_MAIN(NumberTextsTest)
#include "numbertexts_test.moc"
