/*
 * Pins the exact bytes of the CSV files for heat grids, season tables and standings, and checks
 * how such a file is saved. The layout tests build a small input, turn it into rows and compare
 * the whole output, byte order mark and CRLF line ends included, so a change of column, quoting or
 * number format shows up. The name table does the same for single fields that a spreadsheet could
 * run as formulas. The saving tests write real files in a temporary folder, and replace the save
 * target with a faulty one to see that the earlier file survives.
 */
#include "base/csvfile.h"
#include "engine/day/season.h"
#include "engine/day/standings.h"
#include "tests/base/savefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvelon;

class CsvFileTest : public QObject {
    Q_OBJECT
private slots:
    void bytesOfASmallGridWithAwkwardNames();
    void theSemicolonFormForSpreadsheetsSetToRussian();
    void bytesOfASmallSeason();
    void standingsInBothForms();
    void namesThatLookLikeFormulasStayText_data();
    void namesThatLookLikeFormulasStayText();
    void savesAtomically();
    void failuresLeaveTheEarlierFile_data();
    void failuresLeaveTheEarlierFile();
};

void CsvFileTest::bytesOfASmallGridWithAwkwardNames()
{
    const GridParams params = makeParams(5, 2, 3, 1);
    HeatTable grid;
    // Rows are heats and columns are cars; 0 marks an empty seat. It is written as number 0 with
    // an empty name, as in the last expected row.
    const int rows[3][2] = {{1, 2}, {3, 4}, {5, 0}};
    for (int h = 0; h < 3; ++h)
        for (int c = 0; c < 2; ++c)
            grid.at(h + 1, c + 1) = rows[h][c];
    ParticipantNames names;
    names.setName(1, QString::fromUtf8("Иванов, Пётр"));
    names.setName(2, QStringLiteral("Bob \"Fast\" Lee"));
    names.setName(3, QStringLiteral("line\nbreak"));
    // Number 4 is left without a name on purpose, and its row must end in an empty field.
    names.setName(5, QStringLiteral("plain"));

    // The line break inside the third name stays a bare LF within its quotes, while the rows end
    // in CRLF.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF")
                                + "heat,car,number,name\r\n"
                                  "1,1,1,\"" + QString::fromUtf8("Иванов, Пётр").toUtf8() + "\"\r\n"
                                  "1,2,2,\"Bob \"\"Fast\"\" Lee\"\r\n"
                                  "2,1,3,\"line\nbreak\"\r\n"
                                  "2,2,4,\r\n"
                                  "3,1,5,plain\r\n"
                                  "3,2,0,\r\n";
    QCOMPARE(gridCsvBytes(params, grid, names), expected);
}

// Fields are quoted for the separator in use: a comma in a name is plain
// text in the semicolon form, a semicolon is not; the formula guard holds.
void CsvFileTest::theSemicolonFormForSpreadsheetsSetToRussian()
{
    const GridParams params = makeParams(4, 2, 2, 1);
    HeatTable grid;
    const int rows[2][2] = {{1, 2}, {3, 0}};
    for (int h = 0; h < 2; ++h)
        for (int c = 0; c < 2; ++c)
            grid.at(h + 1, c + 1) = rows[h][c];
    ParticipantNames names;
    names.setName(1, QString::fromUtf8("Иванов, Пётр"));
    names.setName(2, QStringLiteral("A;B"));
    // This name needs both treatments: a single quote before it for the leading "=", and double
    // quotes around it. It comes out as "'=1;2".
    names.setName(3, QStringLiteral("=1;2"));

    const QByteArray expected = QByteArray("\xEF\xBB\xBF")
                                + "heat;car;number;name\r\n"
                                  "1;1;1;" + QString::fromUtf8("Иванов, Пётр").toUtf8() + "\r\n"
                                  "1;2;2;\"A;B\"\r\n"
                                  "2;1;3;\"'=1;2\"\r\n"
                                  "2;2;0;\r\n";
    QCOMPARE(gridCsvBytes(params, grid, names, ';'), expected);
}

// The season's rows through the same writer: a dropped round in square
// brackets, an absent one empty, names of people and rounds quoted and
// guarded as in the grid.
void CsvFileTest::bytesOfASmallSeason()
{
    // The later round is given first, yet the columns must come out by date. With one round
    // dropped, =Bob's 1 point from April is bracketed and his total is the 100 from May. The
    // second person drove only in April, and those 100 points must still count.
    const std::vector<SeasonRound> rounds = {
        {"Кубок, 2 этап", "2026-05-16", {{"=Bob", 1, 100}, {"Анна", 2, 1}}, {}, {}},
        {"Кубок, 1 этап", "2026-04-12", {{"Иванов, Пётр", 1, 100}, {"=Bob", 2, 1}}, {}, {}},
    };
    const QByteArray expected = QByteArray("\xEF\xBB\xBF")
                                + "place,name,\"" + QString::fromUtf8("Кубок, 1 этап").toUtf8() + "\",\""
                                + QString::fromUtf8("Кубок, 2 этап").toUtf8() + "\",total\r\n"
                                  "1,\"'=Bob\",[1],100,100\r\n"
                                  "2,\"" + QString::fromUtf8("Иванов, Пётр").toUtf8() + "\",100,,100\r\n"
                                  "3," + QString::fromUtf8("Анна").toUtf8() + ",,1,1\r\n";
    QCOMPARE(csvBytes(seasonCsvRows(buildSeason(rounds, {1}))), expected);
}

// The standings as a spreadsheet set to Russian reads them: fields at
// semicolons and the average with a decimal comma, left plain; a name is
// quoted only for the separator in use.
void CsvFileTest::standingsInBothForms()
{
    StandingsInput input;
    input.peoples = 3;
    input.cars = 2;
    // Number 1 wins both drives for 2 + 2 = 4 points, number 3 has a second place and a win for 1
    // + 2 = 3, and number 2 has two second places for 1 + 1 = 2. Divided by two drives each, the
    // averages are 2.00, 1.50 and 1.00.
    input.heats = {{1, 2}, {1, 3}, {2, 3}};
    const HeatResult firstCarWins{{{1, Mark::None}, {2, Mark::None}}};
    const HeatResult secondCarWins{{{2, Mark::None}, {1, Mark::None}}};
    input.results = {firstCarWins, firstCarWins, secondCarWins};
    const Standings standings = computeStandings(input);
    const std::vector<std::string> names = {"Иванов, Пётр", "A;B", "Вера"};

    const QByteArray semicolons = QByteArray("\xEF\xBB\xBF")
                                  + "place;number;name;drives;points;meeting_points;decided_by;average;left\r\n"
                                    "1;1;" + QString::fromUtf8("Иванов, Пётр").toUtf8() + ";2;4;100;;2,00;0\r\n"
                                    "2;3;" + QString::fromUtf8("Вера").toUtf8() + ";2;3;51;;1,50;0\r\n"
                                    "3;2;\"A;B\";2;2;1;;1,00;0\r\n";
    // The decimal sign is chosen from the field separator, so both calls must be given the same
    // one. A decimal comma in a comma-separated file would force quotes around each average.
    QCOMPARE(csvBytes(standingsCsvRows(standings, names, decimalSeparatorFor(';')), ';'), semicolons);

    const QByteArray commas = QByteArray("\xEF\xBB\xBF")
                              + "place,number,name,drives,points,meeting_points,decided_by,average,left\r\n"
                                "1,1,\"" + QString::fromUtf8("Иванов, Пётр").toUtf8() + "\",2,4,100,,2.00,0\r\n"
                                "2,3," + QString::fromUtf8("Вера").toUtf8() + ",2,3,51,,1.50,0\r\n"
                                "3,2,A;B,2,2,1,,1.00,0\r\n";
    QCOMPARE(csvBytes(standingsCsvRows(standings, names, decimalSeparatorFor(',')), ','), commas);
}

void CsvFileTest::namesThatLookLikeFormulasStayText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("=") << QStringLiteral("=СУММ(A1)") << QStringLiteral("\"'=СУММ(A1)\"").toUtf8();
    QTest::newRow("-") << QStringLiteral("-=Ace=-") << QByteArray("\"'-=Ace=-\"");
    // A leading plus is guarded even when only digits follow; the exception for plain numbers
    // further down is for negative ones.
    QTest::newRow("+") << QStringLiteral("+79001234567") << QByteArray("\"'+79001234567\"");
    QTest::newRow("@") << QStringLiteral("@home") << QByteArray("\"'@home\"");
    // Guard and quoting together: the single quote goes in front, and the quotes within the name
    // are doubled.
    QTest::newRow("= and a quote") << QStringLiteral("=\"x\",1") << QByteArray("\"'=\"\"x\"\",1\"");
    // A name that already begins with a single quote gets another. Otherwise, dropping one quote
    // to get the name back would turn '=x into =x.
    QTest::newRow("a quote first") << QStringLiteral("'=x") << QByteArray("\"''=x\"");
    QTest::newRow("inside only") << QStringLiteral("Ann-Marie =1") << QByteArray("Ann-Marie =1");
    // A negative number runs nothing and must stay a number.
    QTest::newRow("a negative number") << QStringLiteral("-0.93") << QByteArray("-0.93");
    // Quoted only because the comma is the separator here; there is no single quote, so it still
    // reads as a number.
    QTest::newRow("a negative number, comma") << QStringLiteral("-12,5") << QByteArray("\"-12,5\"");
    // Beginning like a number is not enough: the whole text must be one to go without the guard.
    QTest::newRow("a number then a formula") << QStringLiteral("-1+cmd") << QByteArray("\"'-1+cmd\"");
}

// The common guard against formula injection: such a name is quoted with a
// single quote before it, so a spreadsheet shows it as text; dropping that
// quote gives the name back. The program's own numbers stay plain.
void CsvFileTest::namesThatLookLikeFormulasStayText()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, field);
    const GridParams params = makeParams(2, 2, 1, 1);
    HeatTable grid;
    grid.at(1, 1) = 1;
    grid.at(1, 2) = 2;
    ParticipantNames names;
    // The name under test belongs to the last row, so its field is followed directly by the final
    // line end. Number 1 stays nameless to keep the rest of the output fixed.
    names.setName(2, name);
    QCOMPARE(gridCsvBytes(params, grid, names),
             QByteArray("\xEF\xBB\xBFheat,car,number,name\r\n1,1,1,\r\n1,2,2,") + field + "\r\n");
}

void CsvFileTest::savesAtomically()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("заезды.csv"));
    // An empty result means success; a failure would come back as a value with a message. The
    // second save must replace the first content, not add to it.
    QVERIFY(!saveCsvFile(path, "old\r\n"));
    QVERIFY(!saveCsvFile(path, "new\r\n"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new\r\n"));
    // Finding one file shows that no temporary file was left beside the result.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // A missing folder is reported, not created.
    const auto failure = saveCsvFile(dir.filePath(QStringLiteral("нет/такой/папки.csv")), "x");
    QVERIFY(failure);
    QVERIFY(failure->message().startsWith(QStringLiteral("Cannot create file ")));
}

void CsvFileTest::failuresLeaveTheEarlierFile_data()
{
    using Fault = testing::FaultyTarget::Fault;
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("message");
    // A refused open has its own message, since nothing could be created; the three later stages
    // share the one about writing.
    QTest::newRow("refused") << Fault::RefusedOpen << QStringLiteral("Cannot create file");
    QTest::newRow("short") << Fault::ShortWrite << QStringLiteral("Stream write error");
    QTest::newRow("midway") << Fault::ErrorMidway << QStringLiteral("Stream write error");
    QTest::newRow("commit") << Fault::FailedCommit << QStringLiteral("Stream write error");
}

void CsvFileTest::failuresLeaveTheEarlierFile()
{
    QFETCH(testing::FaultyTarget::Fault, fault);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.csv"));
    // The earlier file is saved through the ordinary target, so only the second save meets the
    // fault.
    QVERIFY(!saveCsvFile(path, "earlier"));
    const auto failure = saveCsvFile(path, "later, and longer", testing::FaultyTarget::factory(fault));
    QVERIFY(failure);
    QVERIFY(failure->message().startsWith(message));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("earlier"));
    // A failed save must clear away its partial file as well as keep the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

QTEST_GUILESS_MAIN(CsvFileTest)
#include "csvfile_test.moc"
