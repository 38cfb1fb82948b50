/*
 * Turns number texts into 32-bit integers and doubles, or into a UiError. Both readers move one
 * position through the text from left to right, and text left unread at the end is a failure that
 * quotes the whole input. Integers are summed digit by digit, while floating point input is first
 * rewritten without a decimal point, so that strtold does not depend on the C locale.
 */
#include "base/numbertexts.h"

#include "base/uierror.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace tarvelon {
namespace {

UiError invalidInteger(const QString& text)
{
    return UiError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

UiError invalidFloat(const QString& text)
{
    return UiError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

// Only ASCII digits count: QChar::isDigit would let other scripts' digits in.
int decimalDigit(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9' ? u - u'0' : -1;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Moves `pos` past the prefix only on a match, and needs `pos` inside the text. A lone "0" is no
// prefix and is read as decimal; "0x" is consumed whole, which leaves no digits and makes
// toInteger fail.
bool isHexPrefix(const QString& text, qsizetype& pos)
{
    const QChar c = text[pos];
    if (c == u'$' || c == u'x' || c == u'X') {
        pos += 1;
        return true;
    }
    if (c == u'0' && pos + 1 < text.size() && (text[pos + 1] == u'x' || text[pos + 1] == u'X')) {
        pos += 2;
        return true;
    }
    return false;
}

// Bounds the exponent while it is read: digits are taken only while it is below 500, so it ends at
// 4999 at most and cannot overflow.
constexpr int MaxExponent = 500;

} // namespace

Reading<std::int32_t> toInteger(const QString& text)
{
    const qsizetype end = text.size();
    qsizetype pos = 0;
    while (pos < end && text[pos] == u' ')
        ++pos;
    if (pos == end)
        return invalidInteger(text);

    if (isHexPrefix(text, pos)) {
        if (pos == end)
            return invalidInteger(text);
        std::uint32_t value = 0;
        int significant = 0;
        for (; pos < end; ++pos) {
            const int digit = hexDigit(text[pos]);
            if (digit < 0)
                return invalidInteger(text);
            if (value == 0 && digit == 0)
                continue; // leading zeros do not count towards the 8 digits
            if (++significant > 8)
                return invalidInteger(text);
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        // Eight digits fill all 32 bits, so "$FFFFFFFF" gives -1.
        return static_cast<std::int32_t>(value);
    }

    // The sign is looked for only after the hexadecimal prefix, so "-$10" fails at the "$".
    const bool negative = text[pos] == u'-';
    if (text[pos] == u'+' || negative)
        ++pos;
    if (pos == end)
        return invalidInteger(text);
    // One past the largest magnitude keeps -2147483648 readable.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; pos < end; ++pos) {
        const int digit = decimalDigit(text[pos]);
        if (digit < 0)
            return invalidInteger(text);
        value = value * 10 + digit;
        // Checked after each digit, so that the next multiplication by ten stays far within 64
        // bits however long the text is.
        if (value > limit)
            return invalidInteger(text);
    }
    if (negative)
        value = -value;
    // "2147483648" passes the loop's limit and is refused here; with a minus it is in range.
    if (value > std::numeric_limits<std::int32_t>::max())
        return invalidInteger(text);
    return static_cast<std::int32_t>(value);
}

Reading<double> toFloat(const QString& text, QChar decimalSeparator)
{
    const qsizetype end = text.size();
    qsizetype pos = 0;
    while (pos < end && text[pos] == u' ')
        ++pos;

    std::string number; // "[-]<digits>e<exponent>" for strtold, free of any locale
    if (pos < end && (text[pos] == u'+' || text[pos] == u'-')) {
        if (text[pos] == u'-')
            number += '-';
        ++pos;
    }

    bool seenDigitOrSeparator = false;
    std::int64_t fractionDigits = 0;
    bool inFraction = false;
    std::string digits;
    for (; pos < end; ++pos) {
        const int digit = decimalDigit(text[pos]);
        if (digit >= 0) {
            // Leading zeros are dropped but still counted as fraction digits: "0.05" leaves "5"
            // with two of them, hence "5e-2".
            if (!digits.empty() || digit != 0)
                digits += static_cast<char>('0' + digit);
            if (inFraction)
                ++fractionDigits;
        } else if (text[pos] == decimalSeparator && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
        seenDigitOrSeparator = true;
    }
    if (!seenDigitOrSeparator)
        return invalidFloat(text);

    std::int64_t exponent = 0;
    if (pos < end && (text[pos] == u'e' || text[pos] == u'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < end && (text[pos] == u'+' || text[pos] == u'-')) {
            negativeExponent = text[pos] == u'-';
            ++pos;
        }
        // A digit left over after the cap fails below as trailing text.
        while (pos < end && exponent < MaxExponent && decimalDigit(text[pos]) >= 0) {
            exponent = exponent * 10 + decimalDigit(text[pos]);
            ++pos;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    while (pos < end && text[pos] == u' ')
        ++pos;
    if (pos != end)
        return invalidFloat(text);

    // Only zeros or a lone separator were read, so strtold would have no digits to parse; a minus
    // in `number` keeps the zero negative.
    if (digits.empty())
        return number.empty() ? 0.0 : -0.0;
    number += digits;
    number += 'e';
    // The fraction digits move into the exponent: "12.5e3" becomes "125e2".
    number += std::to_string(exponent - fractionDigits);

    const long double extended = std::strtold(number.c_str(), nullptr);
    if (std::isinf(extended))
        return invalidFloat(text);
    const auto value = static_cast<double>(extended);
    // Reached by values that fit long double but not double, such as "1e400" where long double is
    // wider; those beyond both have already failed as invalid.
    if (std::isinf(value))
        return UiError(QStringLiteral("Floating point overflow"));
    return value;
}

QChar systemDecimalSeparator()
{
    const QString separator = QLocale::system().decimalPoint();
    return separator.isEmpty() ? QChar(u'.') : separator.front();
}

} // namespace tarvelon
