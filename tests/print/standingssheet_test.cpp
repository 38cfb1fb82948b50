/*
 * Checks the text lines and the PDF of a meeting's standings sheet. Each test builds its own
 * Meeting in memory, gives it heats as lists of participants in car order, and stores results
 * through the engine, except the last, which stores none. The line tests look for a heading or row
 * and compare what follows it with the exact Russian text. The PDF tests export to a temporary
 * folder and read the file back, by its first bytes or with pdfinfo.
 */
#include "print/standingssheet.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvelon;

class StandingsSheetTest : public QObject {
    Q_OBJECT
private slots:
    // The sheet is the standings, then every raced heat car by car with its points.
    void showsTheStandingsThenEachHeat()
    {
        Meeting m;
        m.peoples = 4;
        m.cars = 4;
        m.heats = {{1, 2, 3, 4}, {4, 3, 2, 1}};
        m.names = {"Анна"};
        m.title = "Кубок";
        // Car 2 first, car 1 second, car 3 out, car 4 disqualified.
        QVERIFY(!storeResult(m, 1, HeatResult{{{2, Mark::None}, {1, Mark::None}, {0, Mark::DidNotFinish},
                                               {0, Mark::Disqualified}}}));
        // Entries stand in car order, so the first one, place 2, belongs to car 1. With four cars
        // the places earn 4, 3, 2 and so on: car 2 gets 4, car 1 gets 3, the retired car 3 still
        // takes place 3 for 2 points, and the disqualified car 4 gets 0.
        const QStringList lines = standingsSheetLines(m);
        const qsizetype results = lines.indexOf(QStringLiteral("Результаты по заездам:"));
        QVERIFY(results > 0);
        // The step of 2 passes the heading and the one line under it. Taking all the rest also
        // proves that nothing follows the only raced heat.
        QCOMPARE(lines.mid(results + 2),
                 (QStringList{QStringLiteral("Заезд 1: 2 1 3сх 4дск"),
                              QStringLiteral("  машина 1: 1 Анна — место 2, очков 3"),
                              QStringLiteral("  машина 2: 2 — место 1, очков 4"),
                              QStringLiteral("  машина 3: 3 — место 3 (сход), очков 2"),
                              QStringLiteral("  машина 4: 4 — дисквалифицирован, очков 0")}));
        // Heat 2 has no result: it is not listed.
        QVERIFY(!lines.join(u'\n').contains(QStringLiteral("Заезд 2:")));
        QVERIFY(!lines.join(u'\n').contains(QStringLiteral("Исправления")));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Итоги.pdf"));
        QVERIFY(!exportStandingsSheetPdf(path, m, QDate(2026, 12, 16)));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF"));
    }

    // Corrections close the sheet; a first result is no correction, and a re-run is named.
    void listsCorrectionsAtItsEnd()
    {
        Meeting m;
        m.peoples = 4;
        m.cars = 2;
        m.heats = {{1, 2}, {3, 4}, {1, 3}, {2, 4}};
        // The time ends in the history length before this call, so the three records below get
        // 10:00, 10:01 and 10:02. That holds one digit only, up to nine entries. A typed line that
        // does not parse makes std::get throw.
        const auto record = [&m](int heat, const char* typed) {
            return recordResult(m, heat, std::get<ParsedResult>(parseResult(typed, heatSeatsOf(m, heat))).result,
                                "2026-12-18 10:0" + std::to_string(m.resultHistory.size()));
        };
        QVERIFY(!record(1, "1 2"));
        QVERIFY(!record(2, "1 2"));
        QVERIFY(!record(2, "2 1"));
        // Heats 1 and 2 have been raced, so the re-run of heat 1 comes next, as heat 3. The 10:03
        // continues the sequence by hand.
        QCOMPARE(std::get<std::int32_t>(clearResultForRerun(m, 1, "2026-12-18 10:03")), 3);
        QVERIFY(!record(3, "2 1"));
        const QStringList lines = standingsSheetLines(m);
        QVERIFY(lines.contains(QStringLiteral("Заезд 3 (повтор заезда 1): 2 1")));
        // Runs to the end of the list, so the corrections must be the last thing on the sheet. The
        // first results of heats 1, 2 and 3 must not appear among them.
        QCOMPARE(lines.mid(lines.indexOf(QStringLiteral("Исправления результатов:"))),
                 (QStringList{QStringLiteral("Исправления результатов:"),
                              QStringLiteral("  2026-12-18 10:02 — заезд 2: исправлен результат «1 2» → «2 1»"),
                              QStringLiteral("  2026-12-18 10:03 — заезд 1: результат «1 2» снят для повтора, "
                                             "повтор — заезд 3")}));
    }

    // A viewer's title bar and a PDF list name the sheet, not the grid.
    void thePdfIsTitledAsTheStandings_data()
    {
        QTest::addColumn<QString>("meetingTitle");
        QTest::addColumn<QString>("documentTitle");
        QTest::newRow("titled") << QStringLiteral("Кубок клуба") << QStringLiteral("Кубок клуба — Итоги");
        QTest::newRow("untitled") << QString() << QStringLiteral("Итоги");
    }

    void thePdfIsTitledAsTheStandings()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo is not installed");
        QFETCH(QString, meetingTitle);
        QFETCH(QString, documentTitle);
        Meeting m;
        m.peoples = 2;
        m.cars = 2;
        m.heats = {{1, 2}};
        m.title = meetingTitle.toStdString();
        QVERIFY(!storeResult(m, 1, HeatResult{{{1, Mark::None}, {2, Mark::None}}}));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.pdf"));
        QVERIFY(!exportStandingsSheetPdf(path, m, QDate(2026, 12, 16)));
        QCOMPARE(standingsSheetTitle(m), documentTitle);

        QProcess info;
        // The titles are Cyrillic, so pdfinfo is told to write UTF-8, which is how its output is
        // decoded below.
        info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path});
        QVERIFY(info.waitForFinished());
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        const QStringList lines = text.split(u'\n').filter(QRegularExpression(QStringLiteral("^Title:")));
        QCOMPARE(lines.size(), 1);
        // Six characters are the length of "Title:"; trimming then removes the padding pdfinfo
        // puts before the value.
        QCOMPARE(lines.front().mid(6).trimmed(), documentTitle);
    }

    // Before any result nobody has a place, points or a shared place to run off.
    void ranksNobodyBeforeAnyResult()
    {
        Meeting m;
        m.peoples = 3;
        m.cars = 3;
        m.heats = {{1, 2, 3}};
        const QStringList lines = standingsSheetLines(m);
        // The exact column heading locates the table, and the three rows under it are the three
        // participants. With no result they stay in number order, with 0 heats and dashes for
        // place and points.
        const qsizetype head = lines.indexOf(QStringLiteral("Место  №  Имя  Заездов  Очки  Очки за гонку  Решило  Заезд:место/очки"));
        QVERIFY2(head > 0, qPrintable(lines.join(u'\n')));
        QCOMPARE(lines.mid(head + 1, 3), (QStringList{QStringLiteral("—      1       0        —     —"),
                                                      QStringLiteral("—      2       0        —     —"),
                                                      QStringLiteral("—      3       0        —     —")}));
        QVERIFY(!lines.join(u'\n').contains(QStringLiteral("перезаезд")));
    }
};

QTEST_MAIN(StandingsSheetTest)
#include "standingssheet_test.moc"
