// Both conversions against a small model of their rules, written here from
// the rules and not from the conversion code, over many generated texts.

#include "base/numbertexts.h"
#include "base/uierror.h"

#include <QTest>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string>

using namespace tarvelon;

namespace {

// A value or the message that must be shown instead.
struct Outcome {
    // When a value is present the message is left empty and plays no part in the comparison.
    std::optional<double> value;
    QString message;

    bool operator==(const Outcome& other) const
    {
        // Bit for bit, so that -0 and 0 or a last-place rounding differ too.
        if (value.has_value() != other.value.has_value())
            return false;
        // Both sides agree here on whether there is a value, so looking at one of them is enough.
        if (value)
            return std::bit_cast<std::uint64_t>(*value) == std::bit_cast<std::uint64_t>(*other.value);
        return message == other.message;
    }
};

// Fixed, so that every run tries the same texts; splitmix64 is fully defined
// everywhere, unlike the standard distributions.
class TextRandom {
public:
    // Each test and each data row makes its own generator from its own seed, so the texts of one
    // do not depend on how many draws another took.
    explicit TextRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        // The state only moves on by a constant; the mixing below works on a copy and never feeds
        // back. Unsigned overflow wraps by definition, so the sums and products are well defined.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be positive, since a remainder by zero is undefined.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // Takes one draw whatever the answer, so adding or removing a call shifts all the texts that
    // follow.
    bool chance(int percent) { return below(100) < percent; }
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N])
    {
        // Each place in the array is equally likely, so the tables below give a choice more weight
        // by repeating it.
        return items[below(static_cast<int>(N))];
    }

private:
    std::uint64_t state_;
};

// QChar::isDigit would also accept digits of other scripts, which strayCharacter puts into the
// texts and the rules refuse.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// True for an empty string. Callers that need at least one digit check for that themselves; the
// float model relies on it for an empty whole part, fraction or exponent.
bool allOf(const QString& s, bool (*test)(QChar))
{
    for (QChar c : s)
        if (!test(c))
            return false;
    return true;
}

// A run of nothing but zeros comes back empty, so callers read an empty result as 0.
QString withoutLeadingZeros(const QString& digits)
{
    qsizetype i = 0;
    while (i < digits.size() && digits[i] == u'0')
        ++i;
    return digits.mid(i);
}

// ---- The integer rules -------------------------------------------------

Outcome integerModel(const QString& text)
{
    // Quotes the text as it was given, with its leading spaces, not the trimmed rest.
    const Outcome invalid{std::nullopt, "'" + text + "' is not a valid integer value"};
    qsizetype start = 0;
    // Only plain spaces, and only in front, are skipped. A trailing space stays in the rest and
    // fails the digit test, so "5 " is invalid.
    while (start < text.size() && text[start] == u' ')
        ++start;
    const QString rest = text.mid(start);
    if (rest.isEmpty())
        return invalid;

    QString hex;
    bool isHex = true;
    // A prefix counts only at the very start: "-$10" falls through to the decimal rules and fails
    // there at the dollar sign, while "$-10" fails the hex digit test.
    if (rest.startsWith(QStringLiteral("0x")) || rest.startsWith(QStringLiteral("0X")))
        hex = rest.mid(2);
    else if (rest[0] == u'$' || rest[0] == u'x' || rest[0] == u'X')
        hex = rest.mid(1);
    else
        isHex = false;
    if (isHex) {
        if (hex.isEmpty() || !allOf(hex, isHexDigit))
            return invalid;
        const QString significant = withoutLeadingZeros(hex);
        // Eight hex digits fill 32 bits. Leading zeros do not count towards the eight, so
        // "$00000000FF" is still 255.
        if (significant.size() > 8)
            return invalid;
        // The bits are then read as a signed number: FFFFFFFF gives -1 and 80000000 gives
        // -2147483648.
        const std::uint32_t bits = significant.isEmpty() ? 0u : significant.toUInt(nullptr, 16);
        return {static_cast<double>(static_cast<std::int32_t>(bits)), {}};
    }

    const bool negative = rest[0] == u'-';
    const QString digits = rest[0] == u'+' || negative ? rest.mid(1) : rest;
    if (digits.isEmpty() || !allOf(digits, isAsciiDigit))
        return invalid;
    const QString significant = withoutLeadingZeros(digits);
    // More than ten significant digits are out of 32-bit range in any case, and ten always fit in
    // 64 bits, so the conversion below cannot overflow.
    if (significant.size() > 10)
        return invalid;
    const std::int64_t magnitude = significant.isEmpty() ? 0 : significant.toLongLong();
    const std::int64_t value = negative ? -magnitude : magnitude;
    // The sign is applied before the range check because the two ends differ: "-2147483648" is
    // valid, "2147483648" is not.
    if (value < INT32_MIN || value > INT32_MAX)
        return invalid;
    // A double holds every 32-bit integer exactly, so Outcome loses nothing. "-0" passes through
    // an integer and comes out as plain 0, unlike in the float model.
    return {static_cast<double>(value), {}};
}

// Brings the result of the real conversion into the same form as the model's, so that one
// comparison covers both values and messages.
Outcome integerConversion(const QString& text)
{
    const Reading<std::int32_t> converted = toInteger(text);
    if (const UiError* failure = failureOf(converted))
        return {std::nullopt, failure->message()};
    return {static_cast<double>(std::get<std::int32_t>(converted)), {}};
}

// ---- The floating-point rules ------------------------------------------

// Exponent digits are read while the exponent so far is below 500: past the
// leading zeros that reads every run of up to three digits, and a fourth only
// after three that are still below 500.
std::optional<int> exponentDigits(const QString& digits)
{
    const QString significant = withoutLeadingZeros(digits);
    // "4999" passes because its first three digits, 499, are below 500; "5000" is refused, and so
    // is anything with five significant digits. "00012" is 12, and no digits at all mean 0.
    if (significant.size() <= 3 || (significant.size() == 4 && significant.left(3).toInt() < 500))
        return significant.isEmpty() ? 0 : significant.toInt();
    return std::nullopt;
}

// strtold in the "C" locale, whatever locale the application set.
long double extendedValue(const std::string& text)
{
    // Created once and kept for the life of the process. Under a locale with a decimal comma,
    // plain strtold would stop at the point that floatModel writes.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtold_l(text.c_str(), nullptr, c);
}

Outcome floatModel(const QString& text, QChar separator)
{
    const Outcome invalid{std::nullopt, "'" + text + "' is not a valid floating point value"};
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    // Unlike integers, floats may have spaces at the end too. The bound keeps a text of spaces
    // alone from running past its start; it becomes an empty body, which is refused below as an
    // empty mantissa.
    while (last > first && text[last - 1] == u' ')
        --last;
    QString body = text.mid(first, last - first);

    QString sign;
    // Takes off one sign at most. In "--1" the second minus stays in the whole part and fails the
    // digit test.
    if (body.startsWith(u'+') || body.startsWith(u'-')) {
        sign = body.left(1);
        body.remove(0, 1);
    }
    qsizetype e = 0;
    while (e < body.size() && body[e] != u'e' && body[e] != u'E')
        ++e;
    const QString mantissa = body.left(e);
    // A lone separator is enough of a mantissa: with both parts empty it reads as 0. "e5" has no
    // mantissa at all and is invalid.
    if (mantissa.isEmpty() || mantissa.count(separator) > 1)
        return invalid;
    const qsizetype point = mantissa.indexOf(separator);
    const QString whole = point < 0 ? mantissa : mantissa.left(point);
    const QString fraction = point < 0 ? QString() : mantissa.mid(point + 1);
    // This also refuses a point when the separator is a comma, since the point is then left inside
    // one of the parts.
    if (!allOf(whole, isAsciiDigit) || !allOf(fraction, isAsciiDigit))
        return invalid;

    int exponent = 0;
    if (e < body.size()) {
        QString exponentText = body.mid(e + 1);
        const bool negativeExponent = exponentText.startsWith(u'-');
        if (negativeExponent || exponentText.startsWith(u'+'))
            exponentText.remove(0, 1);
        // An "e" with nothing after it passes and means exponent 0, so "1e" is 1.
        if (!allOf(exponentText, isAsciiDigit))
            return invalid;
        const std::optional<int> read = exponentDigits(exponentText);
        // The cap holds for negative exponents too: "1e-5000" is invalid, not a very small number
        // rounded to 0.
        if (!read)
            return invalid;
        exponent = negativeExponent ? -*read : *read;
    }

    // Rebuilds the number in one form that strtold reads in full: with a comma as separator,
    // "-,5e3" becomes "-0.5e3". The minus stays in the text, so "-0" yields a negative zero.
    std::string normalised = sign == u"-" ? "-" : "";
    normalised += whole.isEmpty() ? std::string("0") : whole.toStdString();
    normalised += '.';
    normalised += fraction.isEmpty() ? std::string("0") : fraction.toStdString();
    normalised += 'e';
    normalised += std::to_string(exponent);
    const long double extended = extendedValue(normalised);
    // Two limits give two different messages. Where long double has a wider exponent range than
    // double, "1e400" is finite here and overflows only on narrowing, while a number too big even
    // for long double is reported as not valid.
    if (std::isinf(extended))
        return invalid;
    // Rounding to long double first and to double after it can differ in the last bit from
    // rounding once. Outcomes are compared bit for bit, so this must not be shortened to strtod.
    const auto value = static_cast<double>(extended);
    if (std::isinf(value))
        return {std::nullopt, QStringLiteral("Floating point overflow")};
    return {value, {}};
}

// Takes the separator as an argument, so that the conversion and the model split the text at the
// same character.
Outcome floatConversion(const QString& text, QChar separator)
{
    const Reading<double> converted = toFloat(text, separator);
    if (const UiError* failure = failureOf(converted))
        return {std::nullopt, failure->message()};
    return {std::get<double>(converted), {}};
}

// ---- Texts -------------------------------------------------------------

QString digitRun(TextRandom& random, const char* alphabet, int alphabetSize)
{
    // Short runs are repeated to make them common. The lengths 8 to 11 lie around the limits of
    // eight hex and ten decimal digits.
    static const int lengths[] = {1, 1, 1, 2, 2, 3, 4, 5, 8, 9, 10, 11, 19, 20, 40};
    int length = random.pick(lengths);
    if (random.chance(2))
        length = 300 + random.below(5000); // past every range, and past strtold's usual buffers
    QString run;
    for (int i = 0; i < length; ++i)
        run += QChar(alphabet[random.below(alphabetSize)]);
    // Leading zeros can push a run past a digit limit without changing its value, and such a text
    // must still be accepted.
    if (random.chance(15))
        run.prepend(QString(1 + random.below(12), u'0'));
    return run;
}

QString decimalDigits(TextRandom& random)
{
    // Numbers at the edges of 32 and 64 bits and of the exponent cap, give or take one.
    static const long long edges[] = {0, 1, 9, 10, 499, 500, 4932, 4999, 2147483647, 2147483648LL,
                                      4294967295LL, 4294967296LL, 9999999999LL, 999999999999999999LL};
    if (random.chance(30)) {
        const long long edge = random.pick(edges);
        // Gives the edge itself or a neighbour: 2147483647 yields 2147483646 to 2147483648. The
        // maximum turns the -1 below edge 0 back into 0, since this function must return digits
        // only.
        const long long value = std::max(0LL, edge + random.below(3) - 1);
        QString text = QString::number(value);
        if (random.chance(20))
            text.prepend(QString(1 + random.below(12), u'0'));
        return text;
    }
    return digitRun(random, "0123456789", 10);
}

QString hexDigits(TextRandom& random)
{
    // 7FFFFFFF and 80000000 lie on both sides of the change of sign; 100000000 and 123456789 have
    // one digit too many.
    static const char* const edges[] = {"0", "7FFFFFFF", "80000000", "FFFFFFFF", "ffffffff", "100000000", "12345678",
                                        "123456789", "aBcDeF"};
    if (random.chance(30)) {
        QString text = QString::fromLatin1(random.pick(edges));
        if (random.chance(20))
            text.prepend(QString(1 + random.below(12), u'0'));
        return text;
    }
    // 22 is the length of the alphabet: ten digits and six letters in each case. It must change
    // along with the string, as digitRun indexes by it.
    return digitRun(random, "0123456789abcdefABCDEF", 22);
}

// Characters that look like parts of a number but are not, or that parts of
// a number could be mistaken for, and a few that test the message itself.
QString strayCharacter(TextRandom& random)
{
    static const char16_t strays[] = {
        u' ', u'\t', u'\n', u'\u00A0', u'\u2007', u'\u3000',                // spaces that do not count
        u'+', u'-', u'\u2212', u'.', u',', u'\u066B', u'\'', u'%', u'$',     // signs, separators, quote
        u'e', u'E', u'x', u'X', u'g', u'G', u'\u0435', u'\u0445', u'\u0417', // Cyrillic е, х, З
        u'\u0663', u'\u0966', u'\uFF11', u'\u00B2', u'\u00BD', u'\u2160',    // digits of other scripts
        u'\0', u'\uFEFF', u'\uFFFD', u'\u200B', u'\xD83C', u'\xDFC1',        // NUL, invisibles, lone surrogates
    };
    // This character takes two UTF-16 units, so it cannot come from the table, whose entries are
    // single units.
    if (random.chance(5))
        return QString::fromUtf8("\xF0\x9F\x8F\x81"); // a pair of surrogates: 🏁
    return QString(QChar(random.pick(strays)));
}

QString spaces(TextRandom& random)
{
    // Half of the entries are zero, so that many texts have no spaces.
    static const int counts[] = {0, 0, 0, 1, 2, 7};
    return QString(random.pick(counts), u' ');
}

QString sign(TextRandom& random)
{
    // The double signs are there to be refused, in front of a number as well as in an exponent.
    static const char* const signs[] = {"", "", "", "+", "-", "--", "+-"};
    return QString::fromLatin1(random.pick(signs));
}

// Mostly well-formed texts with now and then a fault put in: a character
// replaced, dropped, doubled or inserted.
QString withFault(TextRandom& random, QString text)
{
    // About seven texts in ten are returned as they were built.
    if (!random.chance(30))
        return text;
    // Always the index of an existing character unless the text is empty. An empty text can only
    // gain a character; the other faults leave it alone.
    const int at = text.isEmpty() ? 0 : random.below(static_cast<int>(text.size()));
    switch (random.below(4)) {
    case 0:
        if (!text.isEmpty())
            text.replace(at, 1, strayCharacter(random));
        break;
    case 1:
        if (!text.isEmpty())
            text.remove(at, 1);
        break;
    case 2:
        if (!text.isEmpty())
            text.insert(at, text[at]);
        break;
    default:
        text.insert(at, strayCharacter(random));
    }
    return text;
}

// Any run of number-like pieces and stray characters, in any order.
QString jumble(TextRandom& random, QChar separator)
{
    QString text;
    // May be zero, which makes the empty text one of the cases.
    const int pieces = random.below(7);
    for (int i = 0; i < pieces; ++i) {
        switch (random.below(6)) {
        case 0: text += decimalDigits(random); break;
        case 1: text += hexDigits(random); break;
        case 2: text += sign(random); break;
        case 3: text += separator; break;
        case 4: text += spaces(random); break;
        default: text += strayCharacter(random);
        }
    }
    return text;
}

QString integerText(TextRandom& random)
{
    // No integer form takes a separator, so the point serves here only as another wrong character.
    if (random.chance(20))
        return jumble(random, u'.');
    static const char* const prefixes[] = {"$", "x", "X", "0x", "0X"};
    QString text = spaces(random);
    if (random.chance(30)) {
        // A sign before a prefix makes the text invalid, so it is kept rare. The same goes for the
        // trailing spaces further down.
        if (random.chance(10))
            text += sign(random);
        text += QString::fromLatin1(random.pick(prefixes)) + hexDigits(random);
    } else {
        text += sign(random) + decimalDigits(random);
    }
    if (random.chance(5))
        text += spaces(random);
    return withFault(random, text);
}

QString floatText(TextRandom& random, QChar separator)
{
    if (random.chance(20))
        return jumble(random, separator);
    QString text = spaces(random) + sign(random);
    const bool whole = random.chance(80);
    const bool fraction = random.chance(50);
    if (whole)
        text += decimalDigits(random);
    // Without a whole part the separator is always written, so the mantissa is never empty before
    // faults are put in. The last chance produces forms such as "5.", and with neither part there
    // is a lone separator.
    if (fraction || !whole || random.chance(10))
        text += separator;
    if (fraction)
        text += decimalDigits(random);
    if (random.chance(45)) {
        text += random.chance(50) ? u'e' : u'E';
        text += sign(random);
        // The remaining cases end in a bare "e" or in an exponent sign without digits.
        if (random.chance(85))
            text += decimalDigits(random);
    }
    text += spaces(random);
    return withFault(random, text);
}

// Control characters and surrogates written out, so that a failure names the text readably.
QString printable(const QString& text)
{
    QString shown;
    for (QChar c : text) {
        // Everything outside printable ASCII is escaped, so a Cyrillic letter in a failure message
        // cannot be mistaken for the Latin one it looks like.
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            shown += QStringLiteral("\\u%1").arg(uint{c.unicode()}, 4, 16, QChar(u'0'));
        else
            shown += c;
    }
    // The cut is made after escaping, but the count shown is the length of the original text.
    return shown.size() > 200 ? shown.left(200) + QStringLiteral("...(%1 chars)").arg(text.size()) : shown;
}

QString describe(const Outcome& outcome)
{
    // Messages quote the text they refuse, so they need the same escaping. For values, 17
    // significant digits are enough to tell any two different doubles apart.
    if (!outcome.value)
        return printable(outcome.message);
    // QString::number shows -0 as "0".
    return *outcome.value == 0 && std::signbit(*outcome.value) ? QStringLiteral("-0")
                                                                : QString::number(*outcome.value, 'g', 17);
}

constexpr int TextsPerRun = 30000;

} // namespace

class NumberTextsPropertyTest : public QObject {
    Q_OBJECT
private slots:
    void integerConversionFollowsTheRules();
    void floatConversionFollowsTheRules_data();
    void floatConversionFollowsTheRules();
};

void NumberTextsPropertyTest::integerConversionFollowsTheRules()
{
    TextRandom random(20240601);
    int values = 0;
    for (int i = 0; i < TextsPerRun; ++i) {
        const QString text = integerText(random);
        const Outcome expected = integerModel(text);
        const Outcome actual = integerConversion(text);
        // Stops at the first difference, because QFAIL returns from the test.
        if (!(actual == expected))
            QFAIL(qPrintable(QStringLiteral("'%1': got %2, expected %3")
                                 .arg(printable(text), describe(actual), describe(expected))));
        // Counts what the model accepts, so the check after the loop judges the mix of generated
        // texts and not the conversion: of 30000, more than 6000 and fewer than 24000 must be
        // valid.
        values += expected.value.has_value();
    }
    // The texts must try both sides of the rules, not mostly one.
    QVERIFY2(values > TextsPerRun / 5 && values < TextsPerRun * 4 / 5, qPrintable(QString::number(values)));
}

void NumberTextsPropertyTest::floatConversionFollowsTheRules_data()
{
    // The column types must match the types named in QFETCH. Each row has its own seed, so the
    // separators are tried with different texts.
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<quint64>("seed");
    QTest::newRow("point") << QChar(u'.') << quint64{1};
    QTest::newRow("comma") << QChar(u',') << quint64{2};
    QTest::newRow("Arabic separator") << QChar(u'\u066B') << quint64{3};
}

void NumberTextsPropertyTest::floatConversionFollowsTheRules()
{
    QFETCH(QChar, separator);
    QFETCH(quint64, seed);
    TextRandom random(seed);
    int values = 0;
    int overflows = 0;
    for (int i = 0; i < TextsPerRun; ++i) {
        const QString text = floatText(random, separator);
        const Outcome expected = floatModel(text, separator);
        const Outcome actual = floatConversion(text, separator);
        if (!(actual == expected))
            QFAIL(qPrintable(QStringLiteral("'%1': got %2, expected %3")
                                 .arg(printable(text), describe(actual), describe(expected))));
        values += expected.value.has_value();
        // The messages for invalid text begin with a quote and the overflow message does not,
        // which is how the two failures are told apart.
        overflows += !expected.value && !expected.message.startsWith(u'\'');
    }
    QVERIFY2(values > TextsPerRun / 5 && values < TextsPerRun * 4 / 5, qPrintable(QString::number(values)));
    // The share of valid texts says nothing about which failure occurred, so without this check
    // the overflow rule could go untried unnoticed.
    QVERIFY2(overflows > 0, "no text overflowed a double");
}

QTEST_GUILESS_MAIN(NumberTextsPropertyTest)
#include "numbertexts_property_test.moc"
