/*
 * Checks how participants' names are cleaned, read from pasted text or a file, and kept in
 * settings. Both readers give a NamesText: pairs of number and name, with counts of the names cut
 * and the lines ignored, from which namesNotice words its message. ParticipantNames holds the
 * names by number and the meeting's title, and goes through an INI file and back.
 */
#include "base/participantnames.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tarvelon;

class ParticipantNamesTest : public QObject {
    Q_OBJECT
private slots:
    void cleaning_data();
    void cleaning();
    void pastedText();
    void namesFile();
    void namesFileInAnyEncodingAndLineEnds();
    void rememberedAndFollowingN();
};

void ParticipantNamesTest::cleaning_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("clean");
    QTest::addColumn<bool>("cut");
    QTest::newRow("plain") << QString::fromUtf8("Пётр") << QString::fromUtf8("Пётр") << false;
    // The literals are split because a hex escape swallows the hex digits after it: \x01b would be
    // one character. The control characters and the left-to-right mark vanish without leaving a
    // space.
    QTest::newRow("controls") << QStringLiteral("A\x01" "b\x1b\x7f" "c\u200e") << QStringLiteral("Abc") << false;
    QTest::newRow("blanks") << QStringLiteral("  Ann\tLee \r\n") << QStringLiteral("Ann Lee") << false;
    QTest::newRow("100") << QString(100, u'я') << QString(100, u'я') << false;
    // The flag tells of the length limit alone: 100 characters pass whole, 101 lose the last, and
    // controls or blanks taken out do not raise it.
    QTest::newRow("101") << QString(101, u'я') << QString(100, u'я') << true;
    // A character outside the basic plane is never split at the cut.
    QTest::newRow("pair") << QString(99, u'a') + QString::fromUtf8("😀") << QString(99, u'a') << true;
}

void ParticipantNamesTest::cleaning()
{
    QFETCH(QString, raw);
    QFETCH(QString, clean);
    QFETCH(bool, cut);
    bool wasCut = false;
    QCOMPARE(cleanName(raw, &wasCut), clean);
    QCOMPARE(wasCut, cut);
}

void ParticipantNamesTest::pastedText()
{
    // Plain lines fill from the first number given; "number<Tab>name" goes to that number.
    const NamesText plain = readNamesText(QStringLiteral("Ann\r\nBob\r\n\r\nDan\r\nEve\r\n"), 4, 2);
    // The blank line uses up number 4 with an empty name. Dan and Eve would be 5 and 6, past the 4
    // participants, so they are ignored.
    QCOMPARE(plain.names, (QList<std::pair<int, QString>>{{2, "Ann"}, {3, "Bob"}, {4, ""}}));
    QCOMPARE(plain.ignoredLines, 2);
    QCOMPARE(namesNotice(plain), QString::fromUtf8("Строки сверх числа участников пропущены: 2."));

    const NamesText numbered = readNamesText(QStringLiteral("3\tCid\n1\tAl\tx\n") + QString(120, u'z') + QStringLiteral("\n9\tNone"), 4);
    // The line without a number follows number 1 and lands on 2, cut from 120 characters to 100.
    // Number 9 is past the 4 participants, and the second tab in Al's line turns into a space.
    QCOMPARE(numbered.names, (QList<std::pair<int, QString>>{{3, "Cid"}, {1, "Al x"}, {2, QString(100, u'z')}}));
    QCOMPARE(numbered.cutNames, 1);
    QCOMPARE(numbered.ignoredLines, 1);
    QCOMPARE(namesNotice(numbered), QString::fromUtf8("Имена длиннее 100 знаков обрезаны: 1. "
                                                      "Строки сверх числа участников пропущены: 1."));
    QCOMPARE(namesNotice(readNamesText(QStringLiteral("a\nb"), 2)), QString());
}

void ParticipantNamesTest::namesFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF" + QString::fromUtf8("Пётр\r\n2\tTab\r\n\r\nЛишний\r\n").toUtf8());
    file.close();
    const Reading<NamesText> read = readNamesFile(path, 3);
    QVERIFY(!failureOf(read));
    // The tab does not make 2 a number here: the line is second, so it goes to participant 2 with
    // its digit as part of the name.
    QCOMPARE(std::get<NamesText>(read).names,
             (QList<std::pair<int, QString>>{{1, QString::fromUtf8("Пётр")}, {2, "2 Tab"}, {3, ""}}));
    QCOMPARE(std::get<NamesText>(read).ignoredLines, 1);

    const Reading<NamesText> missing = readNamesFile(dir.filePath(QStringLiteral("none.txt")), 3);
    QVERIFY(failureOf(missing));
    QCOMPARE(failureOf(missing)->message(), QStringLiteral("Не удалось открыть файл %1: такого файла нет.")
                                             .arg(dir.filePath(QStringLiteral("none.txt"))));
}

// Names as other editors save them: Windows-1251 from a Windows editor,
// CR alone from an old Mac one, line ends mixed; and never a device.
void ParticipantNamesTest::namesFileInAnyEncodingAndLineEnds()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // CR LF has to count as one line end, or an empty name would come between the second and the
    // third. The CR at the end adds no empty fifth name, though there is room for 5.
    file.write("\xC0\xED\xFF\r\xC1\xEE\xF0\xE8\xF1\r\n\xC2\xE5\xF0\xE0\n\xD1\xB8\xEC\xE0\r"); // Аня Борис Вера Сёма
    file.close();
    const Reading<NamesText> read = readNamesFile(path, 5);
    QVERIFY(!failureOf(read));
    QCOMPARE(std::get<NamesText>(read).names, (QList<std::pair<int, QString>>{{1, QStringLiteral("Аня")},
                                                               {2, QStringLiteral("Борис")},
                                                               {3, QStringLiteral("Вера")},
                                                               {4, QStringLiteral("Сёма")}}));

    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Nobody writes to the pipe, so a plain open for reading would hang the test.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const Reading<NamesText> device = readNamesFile(fifo, 5);
    QVERIFY(failureOf(device));
    QVERIFY(failureOf(device)->message().endsWith(QStringLiteral("это не обычный файл, а устройство или канал.")));
}

void ParticipantNamesTest::rememberedAndFollowingN()
{
    QTemporaryDir dir;
    const QString iniPath = dir.filePath(QStringLiteral("tarvelon.ini"));
    ParticipantNames names;
    names.setName(1, QStringLiteral("Ann"));
    names.setName(16, QStringLiteral("Pat"));
    // The meeting's title is kept with the names, cleaned as a name is.
    names.setTitle(QStringLiteral("  Кубок клуба,\t3 этап "));
    QCOMPARE(names.title(), QStringLiteral("Кубок клуба, 3 этап"));
    QCOMPARE(names.shownAs(2), QStringLiteral("2"));
    QCOMPARE(names.shownAs(16), QStringLiteral("Pat"));
    {
        // The block closes the first QSettings, whose destructor writes out what is pending,
        // before the second one reads the file.
        QSettings settings(iniPath, QSettings::IniFormat);
        storeNames(settings, names);
    }
    QSettings settings(iniPath, QSettings::IniFormat);
    const ParticipantNames loaded = loadNames(settings);
    QCOMPARE(loaded, names);
    // Fewer participants: the numbers that are left keep their names, and
    // the others come back with a larger N.
    QCOMPARE(loaded.nameOf(1), QStringLiteral("Ann"));
    QCOMPARE(loaded.nameOf(16), QStringLiteral("Pat"));
    names.setName(16, QString());
    // No empty entries are kept for 2 to 16 once the last name is gone.
    QCOMPARE(names.all(), QStringList{QStringLiteral("Ann")});
}

QTEST_GUILESS_MAIN(ParticipantNamesTest)
#include "participantnames_test.moc"
