/*
 * Exports and prints reports into temporary folders and reads the PDF files back with pdftotext.
 * The helpers build a report from a regular grid, turn page text into words so that column spacing
 * does not matter, and look for lines that are missing, out of order, broken over rows or outside
 * the margins. The failure tests compare the exact message and take a snapshot of the folder
 * before and after, so that a failed export must leave it as it was. Tests that print use a
 * QPrinter in PDF format. The pdftotext program has to be installed, since its failure ends the
 * whole run.
 */
#include "engine/planning/report.h"
#include "print/reportprinter.h"
#include "tests/base/savefaults.h"
#include "tests/print/foldersnapshot.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QPageRanges>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using tarvelon::PrintHeading;

using tarvelon::testing::snapshot;

namespace {

// A fixed day, so that the export test can look for 05.03.2026 on the pages.
const QDate PrintDate(2026, 3, 5);

// The report of a grid that seats participants in turn, each heat starting
// one further on, as the report box holds it.
QStringList reportOf(int peoples, int cars, int heats)
{
    const tarvelon::GridParams params = tarvelon::makeParams(peoples, cars, heats, 1);
    auto grid = std::make_unique<tarvelon::HeatTable>();
    for (int h = 1; h <= heats; ++h) {
        // Participants are numbered from 1, and each heat starts cars + 1 places after the
        // previous one. With 4 participants and 2 cars the heats are 1 2, 4 1, 3 4 and 2 3. Nobody
        // sits twice in a heat as long as there are no more cars than participants.
        for (int c = 1; c <= cars; ++c)
            grid->at(h, c) = ((h - 1) * (cars + 1) + c - 1) % peoples + 1;
    }
    QStringList lines;
    for (const std::string& line : tarvelon::buildReport(params, *grid))
        lines.append(QString::fromStdString(line));
    return lines;
}

PrintHeading headingOf(int peoples, int cars, int heats)
{
    return PrintHeading{PrintHeading::Counts{peoples, cars, heats}, PrintDate, {}};
}

// Turns a result into something QCOMPARE can match in one step: nullopt for success, otherwise the
// text of the message.
std::optional<QString> messageOf(const std::optional<tarvelon::UiError>& failure)
{
    if (!failure)
        return std::nullopt;
    return failure->message();
}

// Returns what pdftotext writes to standard output, which is why the callers pass "-" as the
// output file. A failure here stops the test program instead of failing one case, because no check
// on the PDF means anything without this text.
QString runPdftotext(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    // The wait comes first, as the exit status and code say nothing until the process has ended.
    // It also returns false when the program could not be started at all.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("pdftotext failed: %s", process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of every page, as pdftotext reads it in reading order.
QStringList pageTexts(const QString& pdf)
{
    // pdftotext closes each page with a form feed, so three pages split into four pieces, the last
    // one empty. Just that one piece is removed; a blank page before it stays in the list and
    // counts as a page.
    QStringList pages = runPdftotext({QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Any run of white space separates words, so "1.   5   12" and "1. 5 12" give the same list.
QStringList wordsOf(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

QList<QStringList> pageWords(const QString& pdf)
{
    QList<QStringList> words;
    for (const QString& page : pageTexts(pdf))
        words.append(wordsOf(page));
    return words;
}

// Non-blank lines that do not stand on a printed row of their own.
QStringList linesNotOnOneRow(const QStringList& lines, const QString& pdf)
{
    // Rows are stored with single spaces between their words, which makes them independent of the
    // spacing that -layout produces. A wrapped line leaves two or more shorter rows here, and none
    // of them equals the whole line. The set does not know order or repeats; firstLineOutOfPlace
    // covers those.
    QSet<QString> rows;
    for (const QString& page : pageTexts(pdf)) {
        for (const QString& row : page.split(QLatin1Char('\n')))
            rows.insert(wordsOf(row).join(QLatin1Char(' ')));
    }
    QStringList broken;
    for (const QString& line : lines) {
        const QString words = wordsOf(line).join(QLatin1Char(' '));
        if (!words.isEmpty() && !rows.contains(words))
            broken.append(line);
    }
    return broken;
}

bool containsRun(const QStringList& words, const QStringList& run)
{
    // The bound keeps the window inside the list, so a run longer than the list is simply not
    // found.
    for (qsizetype i = 0; i + run.size() <= words.size(); ++i) {
        if (words.mid(i, run.size()) == run)
            return true;
    }
    return false;
}

// Every non-blank line, in order, whole on one page: its words follow one
// another on the page where the previous line was found or a later one.
// Returns the first line that breaks that, or nothing.
std::optional<QString> firstLineOutOfPlace(const QStringList& lines, const QList<QStringList>& pages)
{
    // Together these two are a cursor that moves forward only: the page, and the first word on it
    // not yet used by an earlier line.
    qsizetype page = 0;
    qsizetype from = 0;
    for (const QString& line : lines) {
        const QStringList run = wordsOf(line);
        if (run.isEmpty())
            continue;
        bool found = false;
        // Going on to another page resets the start to its first word; the first page tried is
        // searched from behind the previous line.
        for (; page < pages.size() && !found; ++page, from = 0) {
            const QStringList& words = pages[page];
            for (qsizetype i = from; i + run.size() <= words.size(); ++i) {
                if (words.mid(i, run.size()) == run) {
                    // Continue behind the match, so that two equal lines need two separate places
                    // on the pages.
                    from = i + run.size();
                    found = true;
                    break;
                }
            }
            // Leave before the loop's step runs. Otherwise the cursor would jump to the next page,
            // and the following line, which may stand on this same page, would be reported as
            // missing.
            if (found)
                break;
        }
        if (!found)
            return line;
    }
    return std::nullopt;
}

// Words that reach outside the page less its 15 mm margins, as pdftotext
// places them.
QStringList wordsOutsideMargins(const QString& pdf)
{
    const QString boxes = runPdftotext({QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // One pattern matches both kinds of tag, so the matches come in document order. Groups 1 and 2
    // are filled for a page, groups 3 to 6 hold the box of a word, and group 7 its text.
    const QRegularExpression tag(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"
                                                "|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                                "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // pdftotext measures in points, 72 to the inch: 15 mm are 42.52 points. Half a point is
    // allowed for rounding, which leaves a limit of 42.02.
    const double margin = 15.0 / 25.4 * 72.0 - 0.5;
    QStringList outside;
    double width = 0;
    double height = 0;
    for (auto it = tag.globalMatch(boxes); it.hasNext();) {
        const auto match = it.next();
        // A page tag comes before its words, so the size kept here applies to the words up to the
        // next page tag. On a page 595 points wide a word has to end by about 553.
        if (match.hasCaptured(1)) {
            width = match.captured(1).toDouble();
            height = match.captured(2).toDouble();
        } else if (match.captured(3).toDouble() < margin || match.captured(4).toDouble() < margin
                   || match.captured(5).toDouble() > width - margin || match.captured(6).toDouble() > height - margin) {
            outside.append(match.captured(7));
        }
    }
    return outside;
}


// Creates the file or overwrites it, and closes it on return, so the content is in place before
// the code under test looks at it.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot prepare %s", qPrintable(path));
}

} // namespace

class ReportPrintTest : public QObject {
    Q_OBJECT

private slots:
    void exportsEveryLineInOrderWithinTheMargins_data();
    void exportsEveryLineInOrderWithinTheMargins();
    void emptyReportWritesNothing_data();
    void emptyReportWritesNothing();
    void placeThatCannotBeWrittenGivesTheErrorAndLeavesNothing_data();
    void placeThatCannotBeWrittenGivesTheErrorAndLeavesNothing();
    void diskThatFillsUpKeepsTheEarlierPdf_data();
    void diskThatFillsUpKeepsTheEarlierPdf();
    void printerKeepsToTheChosenPages();
    void printerThatCannotStartSaysWhy_data();
    void printerThatCannotStartSaysWhy();
};

void ReportPrintTest::exportsEveryLineInOrderWithinTheMargins_data()
{
    // The page limits are exact where one page is expected and wide elsewhere, so small changes in
    // font or spacing do not break the rows. The last column tells whether heat lines are expected
    // to break over several rows.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<PrintHeading>("heading");
    QTest::addColumn<int>("minPages");
    QTest::addColumn<int>("maxPages");
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("short report on one page") << reportOf(4, 2, 4) << headingOf(4, 2, 4) << 1 << 1 << false;
    QTest::newRow("1000 heats over many pages")
        << reportOf(16, 4, 1000) << headingOf(16, 4, 1000) << 2 << 1000 << false;
    // 105 characters a heat line: too wide for the usual size, not for a smaller one.
    QTest::newRow("25 cars, font shrunk to fit")
        << reportOf(50, 25, 60).first(62) << headingOf(50, 25, 60) << 1 << 1 << false;
    // 165 characters a heat line: too wide even for the smallest size, so every heat line wraps.
    QTest::newRow("40 cars, wrapped heat lines")
        << reportOf(80, 40, 100).first(102) << headingOf(80, 40, 100) << 2 << 1000 << true;
    // No counts in the heading, a tab inside a line and spaces around another one.
    QTest::newRow("typed text without a run") << QStringList{"Заезд\tпервый", "  второй  "}
                                              << PrintHeading{std::nullopt, PrintDate, {}} << 1 << 1 << false;
}

// Checks one export from several sides: the folder, the order of the lines, the heading and footer
// of each page, the margins, and the rows.
void ReportPrintTest::exportsEveryLineInOrderWithinTheMargins()
{
    QFETCH(QStringList, lines);
    QFETCH(PrintHeading, heading);
    QFETCH(int, minPages);
    QFETCH(int, maxPages);
    QFETCH(bool, wrapped);
    QTemporaryDir folder;
    // The name has Cyrillic letters and a space, so the path is tested along with the content.
    const QString pdf = folder.filePath(QStringLiteral("Стартовая решетка.pdf"));
    writeFile(pdf, "an older file that the export replaces");

    QCOMPARE(messageOf(tarvelon::exportReportPdf(pdf, lines, heading)), std::nullopt);

    // The target is the only file left, so nothing temporary stays beside it.
    QCOMPARE(snapshot(folder.path()).keys(), QStringList{pdf});
    const QList<QStringList> pages = pageWords(pdf);
    QVERIFY2(pages.size() >= minPages && pages.size() <= maxPages, qPrintable(QString::number(pages.size())));
    QStringList expanded = lines;
    expanded.replaceInStrings(QStringLiteral("\t"), QStringLiteral(" "));
    const auto misplaced = firstLineOutOfPlace(expanded, pages);
    QVERIFY2(!misplaced, qPrintable(misplaced.value_or(QString())));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QStringList& words = pages[i];
        QCOMPARE(words.first(), QStringLiteral("Tarvelon"));
        QVERIFY(words.contains(QStringLiteral("05.03.2026")));
        if (heading.counts) {
            const QString counts = QStringLiteral("Участников %1, машин %2, заездов %3")
                                       .arg(heading.counts->peoples)
                                       .arg(heading.counts->cars)
                                       .arg(heading.counts->heats);
            // The words have to follow one another; the separate numbers could also turn up among
            // the heats.
            QVERIFY(containsRun(words, counts.split(QLatin1Char(' '))));
        } else {
            QVERIFY(!words.contains(QStringLiteral("Участников")));
        }
        // The footer is the last text on the page and has four words, such as "Страница 1 из 3".
        // The total is compared with the pages actually read back.
        QCOMPARE(words.mid(words.size() - 4).join(QLatin1Char(' ')),
                 QStringLiteral("Страница %1 из %2").arg(i + 1).arg(pages.size()));
    }
    QCOMPARE(wordsOutsideMargins(pdf), QStringList{});
    // With wrapping expected, at least 100 lines must be broken, as many as that row has heats.
    // Without it no line may be, which also shows that the smaller font was enough for 25 cars.
    const QStringList broken = linesNotOnOneRow(expanded, pdf);
    if (wrapped)
        QVERIFY(broken.size() >= 100);
    else
        QCOMPARE(broken, QStringList{});
}

void ReportPrintTest::emptyReportWritesNothing_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no lines") << QStringList{};
    QTest::newRow("blank lines") << QStringList{"", "   ", "\t"};
}

// Export and printing refuse an empty report with the same message, and lines of mere white space
// count as empty.
void ReportPrintTest::emptyReportWritesNothing()
{
    QFETCH(QStringList, lines);
    QTemporaryDir folder;
    const QString message =
        QStringLiteral("Отчет пуст, печатать нечего. Сначала расставьте участников кнопкой «Расставить».");
    QVERIFY(tarvelon::reportIsEmpty(lines));

    QCOMPARE(messageOf(tarvelon::exportReportPdf(folder.filePath(QStringLiteral("report.pdf")), lines,
                                                 headingOf(4, 2, 4))),
             message);
    // PDF format and a file in the temporary folder keep this printer away from real devices, and
    // the snapshot below would show the file if one were made.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("printed.pdf")));
    QCOMPARE(messageOf(tarvelon::printReport(printer, lines, headingOf(4, 2, 4))), message);

    // The outer parentheses are needed: the preprocessor would take the comma between the template
    // arguments as the end of a macro argument.
    QCOMPARE(snapshot(folder.path()), (QMap<QString, QByteArray>{}));
}

void ReportPrintTest::placeThatCannotBeWrittenGivesTheErrorAndLeavesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    // %1 stands for the temporary folder.
    QTest::newRow("missing folder") << "%1/absent/report.pdf" << "папки «%1/absent» нет";
    QTest::newRow("folder is a file") << "%1/plain.txt/report.pdf" << "«%1/plain.txt» - это файл, а не папка";
    QTest::newRow("path of a folder") << "%1/sub" << "по этому пути находится папка";
    QTest::newRow("read-only folder") << "%1/locked/report.pdf" << "нет права записи в папку «%1/locked»";
}

// The whole set of obstacles is built for each row, and the row's target picks the one that is
// met.
void ReportPrintTest::placeThatCannotBeWrittenGivesTheErrorAndLeavesNothing()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString root = folder.path();
    writeFile(root + QStringLiteral("/plain.txt"), "a plain file");
    QVERIFY(QDir(root).mkdir(QStringLiteral("sub")));
    QVERIFY(QDir(root).mkdir(QStringLiteral("locked")));
    // The earlier report has to be written while the folder still accepts files.
    writeFile(root + QStringLiteral("/locked/report.pdf"), "the report saved before");
    // Reading and entering the folder stay allowed, but no entry can be created, replaced or
    // removed.
    QFile::setPermissions(root + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Gives the write permission back so that the temporary folder can be deleted. The guard is
    // declared after the folder and therefore runs before its destructor, also when a check or the
    // skip leaves the function early.
    const auto unlock = qScopeGuard([&] {
        QFile::setPermissions(root + QStringLiteral("/locked"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    // Permission bits do not stop the superuser, so this row alone would fail there; the other
    // three still run.
    if (QTest::currentDataTag() == QByteArray("read-only folder") && geteuid() == 0)
        QSKIP("the superuser writes into a read-only folder");
    const auto before = snapshot(root);

    const QString path = target.arg(root);
    const auto failure = messageOf(tarvelon::exportReportPdf(path, reportOf(4, 2, 4), headingOf(4, 2, 4)));

    // The reason is filled in with replace because not every row has a %1 in it, and arg would
    // warn about a missing marker.
    QCOMPARE(failure, QStringLiteral("Не удалось создать файл «%1»: %2.").arg(path, QString(reason).replace(QStringLiteral("%1"), root)));
    QCOMPARE(snapshot(root), before);
}

void ReportPrintTest::diskThatFillsUpKeepsTheEarlierPdf_data()
{
    // How many bytes the second export is short of what the first one needed.
    QTest::addColumn<qint64>("shortBy");
    // The last bytes (the cross-reference table and "%%EOF") are only flushed when the file is put in place.
    QTest::newRow("last flush fails") << qint64{100};
    QTest::newRow("fails while painting") << qint64{60000};
}

// Exports once to learn the size of the finished PDF, then exports the same report to the same
// path with less room than that. The first file must survive the failed second attempt.
void ReportPrintTest::diskThatFillsUpKeepsTheEarlierPdf()
{
    QFETCH(qint64, shortBy);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    const QStringList lines = reportOf(16, 4, 1000);
    QCOMPARE(messageOf(tarvelon::exportReportPdf(path, lines, headingOf(16, 4, 1000))), std::nullopt);
    const auto before = snapshot(folder.path());
    const qint64 size = QFileInfo(path).size();
    // Makes sure that the limit below is a sensible size: with 60000 bytes missing, more than 1000
    // are still left to write.
    QVERIFY(size > shortBy + 1000);

    std::optional<QString> failure;
    {
        // The limit object goes away at the closing brace, before the checks read the folder and
        // report their results.
        const tarvelon::testing::FileSizeLimit limit(static_cast<rlim_t>(size - shortBy));
        failure = messageOf(tarvelon::exportReportPdf(path, lines, headingOf(16, 4, 1000)));
    }

    // Between the two: the system's reason, in the system's language.
    QVERIFY2(failure && failure->startsWith(QStringLiteral("Не удалось записать файл «%1»: ").arg(path))
                 && failure->endsWith(QStringLiteral(". Прежний файл, если он был, не изменен.")),
             qPrintable(failure.value_or(QStringLiteral("<no failure>"))));
    QCOMPARE(snapshot(folder.path()), before);
}

// Prints pages 2, 4 and 5 of a long report, then asks for pages that it does not have.
void ReportPrintTest::printerKeepsToTheChosenPages()
{
    const QStringList lines = reportOf(16, 4, 1000);
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("printed.pdf")));
    tarvelon::useReportPage(printer);
    // The gap at page 3 tells a real choice of pages from a plain span between the first and the
    // last.
    QPageRanges chosen;
    chosen.addPage(2);
    chosen.addRange(4, 5);
    printer.setPageRanges(chosen);

    QCOMPARE(messageOf(tarvelon::printReport(printer, lines, headingOf(16, 4, 1000))), std::nullopt);

    const QList<QStringList> pages = pageWords(printer.outputFileName());
    QCOMPARE(pages.size(), 3);
    // The footer ends with the total, so this is the page count of the whole report and not of the
    // three printed pages.
    const QString total = pages[0].last();
    // More than five pages means that pages are left out behind the chosen ones too.
    QVERIFY(total.toInt() > 5);
    const int numbers[] = {2, 4, 5};
    for (int i = 0; i < 3; ++i) {
        // The printed pages keep their numbers from the full report: 2, 4 and 5, not 1, 2 and 3.
        QCOMPARE(pages[i].mid(pages[i].size() - 4).join(QLatin1Char(' ')),
                 QStringLiteral("Страница %1 из %2").arg(numbers[i]).arg(total));
    }

    // A range past the last page prints nothing and says why.
    QPageRanges beyond;
    beyond.addRange(900, 901);
    printer.setPageRanges(beyond);
    // A new name, since the file from the first print would still exist and spoil the check at the
    // end.
    printer.setOutputFileName(folder.filePath(QStringLiteral("beyond.pdf")));
    QCOMPARE(messageOf(tarvelon::printReport(printer, lines, headingOf(16, 4, 1000))),
             QStringLiteral("В отчете %1 стр.: выбранных для печати страниц в нем нет.").arg(total));
    QVERIFY(!QFile::exists(printer.outputFileName()));
}

void ReportPrintTest::printerThatCannotStartSaysWhy_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // A PDF printer of no name and no file: how Qt sets up a printer when the
    // system has none, built the same on a system that has some.
    QTest::newRow("no printer") << ""
                                << "Принтер не найден. Подключите принтер или сохраните отчет командой «Экспорт в PDF...».";
    QTest::newRow("printing to a file in a missing folder") << "%1/absent/printed.pdf"
                                                             << "Не удалось создать файл «%1/absent/printed.pdf».";
}

void ReportPrintTest::printerThatCannotStartSaysWhy()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Setting no file at all: an empty name would hand the printer back to the
    // system's default printer, which would print for real.
    if (!file.isEmpty())
        printer.setOutputFileName(QString(file).replace(QStringLiteral("%1"), folder.path()));
    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    // Confirms the setup: without this the row could be run against a named printer.
    QCOMPARE(printer.printerName(), QString());

    // The warning is part of the expected course. It has to be announced before the call, and the
    // test fails if it does not come.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QCOMPARE(messageOf(tarvelon::printReport(printer, reportOf(4, 2, 4), headingOf(4, 2, 4))),
             QString(message).replace(QStringLiteral("%1"), folder.path()));
    QCOMPARE(snapshot(folder.path()), (QMap<QString, QByteArray>{}));
}

// Creates the application object that printing and fonts rely on.
QTEST_MAIN(ReportPrintTest)
#include "report_print_test.moc"
