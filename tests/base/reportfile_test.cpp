/*
 * Checks the bytes of a saved report and that a failed save leaves the old file as it was. Lines
 * become Windows-1251 text with CR LF, which saveReportFile writes to a target made by a factory;
 * a test can swap that factory to bring about a fault. After a failed write both the old content
 * and the list of files in the folder are compared.
 */
#include "base/reportfile.h"
#include "base/uierror.h"
#include "tests/base/filecontent.h"
#include "tests/base/savefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvelon;
using tarvelon::testing::contentOf;
using tarvelon::testing::FaultyTarget;
using tarvelon::testing::FileSizeLimit;
using tarvelon::testing::writeFile;

namespace {

// An empty string means the save succeeded, so one comparison tells both whether it failed and
// with what message.
QString messageOfSave(const QString& path, const QStringList& lines,
                      const ReportTargetFactory& makeTarget = atomicFileTarget)
{
    if (const auto failure = saveReportFile(path, lines, makeTarget))
        return failure->message();
    return {};
}

} // namespace

class ReportFileTest : public QObject {
    Q_OBJECT
private slots:
    void bytesOfLines_data();
    void bytesOfLines();
    void replacesAnExistingLongerFile();
    void folderThatDoesNotExist();
    void pathThatIsAFolder();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void fileSizeLimitMidwayKeepsTheOldFile();
};

void ReportFileTest::bytesOfLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");
    // The line end closes a line and does not separate two: no lines give 0 bytes, one empty line
    // gives 2.
    QTest::newRow("no lines, no bytes") << QStringList() << QByteArray();
    QTest::newRow("one empty line") << QStringList{QString()} << QByteArray("\r\n");
    QTest::newRow("every line ends, the last too")
        << QStringList{QString(), QString::fromUtf8("Очки за гонку:"), "1. 100"}
        << QByteArray("\r\n\xCE\xF7\xEA\xE8 \xE7\xE0 \xE3\xEE\xED\xEA\xF3:\r\n1. 100\r\n");
    QTest::newRow("trailing spaces kept") << QStringList{"1.   5   "} << QByteArray("1.   5   \r\n");
    // A character with no place in Windows-1251 turns into a single question mark.
    QTest::newRow("character the code page lacks") << QStringList{QString::fromUtf8("ü")} << QByteArray("?\r\n");
}

void ReportFileTest::bytesOfLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    QCOMPARE(reportFileBytes(lines), bytes);
}

void ReportFileTest::replacesAnExistingLongerFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt");
    // The new report takes 6 bytes, four letters and CR LF. Written over 1000 bytes without
    // cutting the file, it would leave 994 old ones behind.
    writeFile(path, QByteArray(1000, 'x'));

    QCOMPARE(messageOfSave(path, {QString::fromUtf8("Пуск")}), QString());
    QCOMPARE(contentOf(path), QByteArray("\xCF\xF3\xF1\xEA\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"report.txt"});
}

void ReportFileTest::folderThatDoesNotExist()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/report.txt");

    QCOMPARE(messageOfSave(path, {"a"}), "Cannot create file " + QDir::toNativeSeparators(path));
    // The missing folder must not be created on the way, nor a stray file left; hidden entries are
    // counted too.
    QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void ReportFileTest::pathThatIsAFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("taken"));
    const QString path = dir.filePath("taken");

    QCOMPARE(messageOfSave(path, {"a"}), "Cannot create file " + QDir::toNativeSeparators(path));
}

void ReportFileTest::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<FaultyTarget::Fault>("fault");
    QTest::newRow("disk full midway") << FaultyTarget::Fault::ShortWrite;
    QTest::newRow("device fails midway") << FaultyTarget::Fault::ErrorMidway;
    QTest::newRow("bytes not flushed on commit") << FaultyTarget::Fault::FailedCommit;
}

void ReportFileTest::failedWriteKeepsTheOldFile()
{
    QFETCH(FaultyTarget::Fault, fault);
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt");
    writeFile(path, "the good report\r\n");

    // The faulty target stands in for a full disk or a failing device, which a test cannot bring
    // about at will.
    const QString message = messageOfSave(path, {"a new report", "of two lines"}, FaultyTarget::factory(fault));

    QCOMPARE(message, "Stream write error");
    QCOMPARE(contentOf(path), QByteArray("the good report\r\n"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.txt"});
}

void ReportFileTest::fileSizeLimitMidwayKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt");
    writeFile(path, "the good report\r\n");

    // Declared outside the block so that the comparisons run after the limit object is gone.
    QString message;
    {
        // The bytes sit in the file's buffer until commit, and only fail there.
        const FileSizeLimit limit(100);
        // 400 characters and CR LF make 402 bytes, well past the limit of 100.
        message = messageOfSave(path, {QString(400, u'7')});
    }

    QCOMPARE(message, "Stream write error");
    QCOMPARE(contentOf(path), QByteArray("the good report\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.txt"});
}

QTEST_GUILESS_MAIN(ReportFileTest)
#include "reportfile_test.moc"
