/*
 * Checks the conversion of text to Windows-1251 in two ways. A table pins chosen texts to their
 * exact bytes, with "?" for what the code page lacks, and a sweep then compares single characters
 * of the Basic Multilingual Plane with the C library's own converter. The sweep is skipped where
 * the library has no such converter, so the table has to stand alone there.
 */
#include "base/cp1251.h"

#include <QTest>

#include <iconv.h>

#include <array>

using namespace tarvelon;

class Cp1251Test : public QObject {
    Q_OBJECT
private slots:
    void knownTexts_data();
    void knownTexts();
    void everyBmpCharacterMatchesTheSystemCodec();
};

void Cp1251Test::knownTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << "Heat 1. 5" << QByteArray("Heat 1. 5");
    QTest::newRow("cyrillic") << QString::fromUtf8("Повтор") << QByteArray("\xCF\xEE\xE2\xF2\xEE\xF0");
    QTest::newRow("first and last of the alphabet") << QString::fromUtf8("Ая") << QByteArray("\xC0\xFF");
    QTest::newRow("yo") << QString::fromUtf8("Ёё") << QByteArray("\xA8\xB8");
    QTest::newRow("numero, euro, dash") << QString::fromUtf8("№€—") << QByteArray("\xB9\x88\x97");
    QTest::newRow("no-break space") << QString(QChar(0x00A0)) << QByteArray("\xA0");
    QTest::newRow("latin letter the page lacks") << QString::fromUtf8("café") << QByteArray("caf?");
    // The flag is two UTF-16 units but one character, so it must give one "?" and not two.
    QTest::newRow("character beyond the BMP is one") << QString::fromUtf8("a\xF0\x9F\x8F\x81z") << QByteArray("a?z");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
}

void Cp1251Test::knownTexts()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toWindows1251(text), bytes);
}

// glibc's converter is an independent copy of the code page: every character
// it can encode must give the same byte here, every other one "?".
void Cp1251Test::everyBmpCharacterMatchesTheSystemCodec()
{
    iconv_t codec = iconv_open("CP1251", "UTF-16LE");
    if (codec == reinterpret_cast<iconv_t>(-1))
        QSKIP("the C library has no CP1251 converter");
    int mismatches = 0;
    for (char32_t code = 1; code <= 0xFFFF; ++code) {
        // Surrogates are no characters by themselves; the table has a row for a lone one.
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        // Low byte first, to match the UTF-16LE the codec was opened with.
        std::array<char, 2> in = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
        std::array<char, 4> out{};
        char* inPtr = in.data();
        char* outPtr = out.data();
        std::size_t inLeft = in.size();
        std::size_t outLeft = out.size();
        // Puts the converter back in its initial state, so a character that failed cannot affect
        // the next one.
        iconv(codec, nullptr, nullptr, nullptr, nullptr);
        // Encodable means that the call succeeded and wrote exactly one byte: three of the four
        // output bytes are left.
        const bool encodable = iconv(codec, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)
                               && outLeft == out.size() - 1;
        const QByteArray expected = encodable ? QByteArray(out.data(), 1) : QByteArray("?");
        const QByteArray actual = toWindows1251(QString(QChar(static_cast<char16_t>(code))));
        // The count goes up for each mismatch, but only the first ten are printed.
        if (actual != expected && ++mismatches <= 10)
            qWarning("U+%04X: expected %s, got %s", static_cast<unsigned>(code), expected.toHex().constData(),
                     actual.toHex().constData());
    }
    // Closed before the comparison, because a failing QCOMPARE returns from the function at once.
    iconv_close(codec);
    QCOMPARE(mismatches, 0);
}

QTEST_APPLESS_MAIN(Cp1251Test)
#include "cp1251_test.moc"
