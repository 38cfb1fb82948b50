/*
 * Tests how files are written, checked, identified and locked, using real files in temporary
 * directories and POSIX calls to set up and inspect them. The functions under test mostly hand
 * back an optional failure, so `!` in front of a call means that it succeeded. Many tests compare
 * the exact message shown to the user and then look at the directory itself, to see that the
 * earlier content survived and no stray file was left. The helpers supply a FIFO with a reader on
 * its own thread, and file modes.
 */
#include "base/atomicwrite.h"
#include "base/filefailure.h"
#include "base/meetingfilelock.h"
#include "base/reportfile.h"
#include "tests/base/filecontent.h"
#include "tests/base/savefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvelon;
using tarvelon::testing::contentOf;
using tarvelon::testing::writeFile;

namespace {

// Reads a FIFO on a thread of its own. It holds a write end of its own until
// finish(), so that it reads to the end of what was written, and ends even
// when nothing was.
class FifoReader {
public:
    // The read end has to be opened first: a non-blocking open for writing fails with ENXIO while
    // a FIFO has no reader. This rests on in_ being declared before keeper_, since members are
    // initialized in the order of declaration.
    explicit FifoReader(const QString& path)
        : in_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK))
        , keeper_(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK))
    {
        // O_NONBLOCK was needed only so that open() would not wait for a writer. Cleared, it lets
        // read() sleep until bytes arrive instead of failing with EAGAIN, which would end the
        // loop.
        fcntl(in_, F_SETFL, fcntl(in_, F_GETFL) & ~O_NONBLOCK);
        thread_ = std::thread([this] {
            char buffer[65536];
            // Zero is the end of the data and comes once no write end is open. A read interrupted
            // by a signal is tried again; any other error ends the thread.
            for (ssize_t n; (n = ::read(in_, buffer, sizeof buffer)) != 0;) {
                if (n > 0)
                    bytes_.append(buffer, n);
                else if (errno != EINTR)
                    break;
            }
        });
    }
    // Joins the thread even when a failed check leaves the test early; destroying a joinable
    // std::thread would terminate the program.
    ~FifoReader() { finish(); }
    // What came through, once the writer is done.
    QByteArray finish()
    {
        // Closing the last write end held here is what lets the thread see the end, so it must
        // come before join().
        if (keeper_ >= 0)
            ::close(keeper_);
        keeper_ = -1;
        if (thread_.joinable())
            thread_.join();
        // Closed only after the thread is done with it. The same join makes it right to read
        // bytes_ without a lock. With both descriptors at -1, a second call just returns the bytes
        // again.
        if (in_ >= 0)
            ::close(in_);
        in_ = -1;
        return bytes_;
    }

private:
    int in_;
    int keeper_;
    QByteArray bytes_;
    std::thread thread_;
};

// Makes a FIFO named "fifo" in `dir` and gives its path, or an empty string when mkfifo fails.
QString fifoIn(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("fifo"));
    if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        return {};
    return path;
}

bool isFifo(const QString& path)
{
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a FIFO does not pass for one.
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot ending in _data is no
// test itself: it fills the table whose rows its namesake is run with.
class AtomicWriteTest : public QObject {
    Q_OBJECT
private slots:
    void aFifoIsWrittenInPlaceNeverReplaced_data();
    void aFifoIsWrittenInPlaceNeverReplaced();
    void aSizeLimitNamesItsCauseAndKeepsTheEarlierFile();
    void reasonsAreInTheUsersWords_data();
    void reasonsAreInTheUsersWords();
    void outputsAreCheckedBeforeAnyWork();
    void oneFileHasOneIdentityUnderAnyName();
    void aReplacedFileKeepsItsPermissions();
    void aReadOnlyFileIsRefusedEvenToRoot();
    void aMeetingFileHeldByAnotherProgramIsWaitedFor();
};

void AtomicWriteTest::aFifoIsWrittenInPlaceNeverReplaced_data()
{
    QTest::addColumn<std::function<bool(const QString&, const QByteArray&)>>("save");
    // The type deduced for std::function here must match the column's type, which Qt Test checks
    // for each value. The functor returns true when the save reported no failure.
    QTest::newRow("command line") << std::function([](const QString& path, const QByteArray& bytes) {
        return !writeFileWhole(path, bytes);
    });
    QTest::newRow("window's save") << std::function([](const QString& path, const QByteArray& bytes) {
        return !saveFileBytes(path, bytes);
    });
}

// The rename of an atomic write would put a regular file in place of a FIFO
// (or, as root, of /dev/null): a file that is no regular file takes the
// bytes where it is.
void AtomicWriteTest::aFifoIsWrittenInPlaceNeverReplaced()
{
    QFETCH(std::function<bool(const QString&, const QByteArray&)>, save);
    QTemporaryDir dir;
    const QString path = fifoIn(dir);
    QVERIFY(!path.isEmpty());
    // The reader must be running before the save, because a pipe that is full blocks its writer
    // until somebody reads.
    FifoReader reader(path);
    const QByteArray bytes(200000, 'r'); // more than a pipe holds at once
    QVERIFY(save(path, bytes));
    QCOMPARE(reader.finish(), bytes);
    QVERIFY(isFifo(path));
    // QDir::System is needed for a FIFO to be listed at all. Finding it alone shows that no
    // temporary file was left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{QStringLiteral("fifo")});
}

// Past a size limit (the signal ignored, as the programs do) the write fails
// with EFBIG, which the message names; Qt itself words it "Unknown error".
void AtomicWriteTest::aSizeLimitNamesItsCauseAndKeepsTheEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    writeFile(path, "earlier");
    // Declared outside the braces to outlive them, while `limit` ends with them, before the checks
    // that follow.
    std::optional<UiError> failure;
    {
        tarvelon::testing::FileSizeLimit limit(1024);
        failure = writeFileWhole(path, QByteArray(10000, 'x'));
    }
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("Не удалось записать файл «%1»: файл превысил допустимый размер. "
                                                "Прежний файл, если он был, не изменен.")
                                     .arg(QDir::toNativeSeparators(path)));
    QCOMPARE(contentOf(path), QByteArray("earlier"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.txt")});
}

void AtomicWriteTest::reasonsAreInTheUsersWords_data()
{
    QTest::addColumn<QString>("qtReason");
    QTest::addColumn<int>("lastErrno");
    QTest::addColumn<QString>("reason");
    // The system's own wording is made from the errno here, so the rows do not depend on how the
    // platform phrases it. With lastErrno at 0 the reason must come from the text alone.
    QTest::newRow("no space") << qt_error_string(ENOSPC) << 0 << QStringLiteral("на диске нет места");
    QTest::newRow("too large") << qt_error_string(EFBIG) << 0 << QStringLiteral("файл превысил допустимый размер");
    QTest::newRow("no access") << qt_error_string(EACCES) << 0 << QStringLiteral("нет прав доступа");
    QTest::newRow("read-only") << qt_error_string(EROFS) << 0 << QStringLiteral("файловая система только для чтения");
    QTest::newRow("no folder") << qt_error_string(ENOENT) << 0 << QStringLiteral("такого файла или папки нет");
    // The text says nothing here, so the reason has to come from lastErrno.
    QTest::newRow("short write, disk full") << QStringLiteral("Unknown error") << ENOSPC
                                            << QStringLiteral("на диске нет места");
    // An errno no write stops with is some other call's, never the reason.
    QTest::newRow("short write, stale errno") << QStringLiteral("Unknown error") << ENOENT
                                              << QStringLiteral("сбой файловой системы");
    QTest::newRow("anything else") << QStringLiteral("Stream write error") << 0
                                   << QStringLiteral("сбой файловой системы");
}

void AtomicWriteTest::reasonsAreInTheUsersWords()
{
    QFETCH(QString, qtReason);
    QFETCH(int, lastErrno);
    QFETCH(QString, reason);
    QCOMPARE(systemReasonText(qtReason, lastErrno), reason);
}

void AtomicWriteTest::outputsAreCheckedBeforeAnyWork()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file.txt"));
    writeFile(file, "x");
    const QString fifo = fifoIn(dir);
    const auto refusal = [](const QString& path) {
        // An accepted path gives an empty string, so refusals and acceptances can be compared in
        // the same way.
        const auto failure = checkOutputPath(path);
        return failure ? failure->message() : QString();
    };
    const QString missing = dir.filePath(QStringLiteral("nodir"));
    QCOMPARE(refusal(missing + QStringLiteral("/x.txt")),
             QStringLiteral("Не удалось создать файл «%1/x.txt»: папки «%1» нет.").arg(missing));
    QCOMPARE(refusal(file + QStringLiteral("/x.txt")),
             QStringLiteral("Не удалось создать файл «%1/x.txt»: «%1» - это файл, а не папка.").arg(file));
    QCOMPARE(refusal(dir.path()),
             QStringLiteral("Не удалось создать файл «%1»: по этому пути находится папка.").arg(dir.path()));
    // An existing file, a name not yet taken and a FIFO are all accepted as outputs.
    QCOMPARE(refusal(file), QString());
    QCOMPARE(refusal(dir.filePath(QStringLiteral("new.txt"))), QString());
    QCOMPARE(refusal(fifo), QString());
    QVERIFY(isStreamFile(fifo));
    QVERIFY(!isStreamFile(file));
    // A file that does not exist yet is not a stream either.
    QVERIFY(!isStreamFile(dir.filePath(QStringLiteral("new.txt"))));
}

void AtomicWriteTest::oneFileHasOneIdentityUnderAnyName()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file.txt"));
    writeFile(file, "x");
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    QVERIFY(QFile::link(file, link));
    // The directory is really made, so that "sub/.." in the paths below leads back to `dir` on
    // disk.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QCOMPARE(fileIdentity(link), fileIdentity(file));
    QCOMPARE(fileIdentity(dir.filePath(QStringLiteral("sub/../file.txt"))), fileIdentity(file));
    // Files yet to be written too.
    QCOMPARE(fileIdentity(dir.filePath(QStringLiteral("sub/../new.csv"))),
             fileIdentity(dir.filePath(QStringLiteral("./new.csv"))));
    // Two different files must differ, or a function that gave the same answer for everything
    // would pass the checks above.
    QVERIFY(fileIdentity(dir.filePath(QStringLiteral("new.csv"))) != fileIdentity(file));
}

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    stat(QFile::encodeName(path).constData(), &info);
    // Drops the file type and keeps the permission bits: 0100640 for a regular file becomes 0640.
    // Were stat to fail, the zeroed `info` would give 0.
    return info.st_mode & 07777;
}

} // namespace

void AtomicWriteTest::aReplacedFileKeepsItsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.tarvelon"));
    // The modes are set by chmod, which the umask does not touch. 0664 is the telling one: under a
    // umask of 022 a newly created file would end up as 0644 at most.
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
        writeFile(path, "earlier");
        QCOMPARE(chmod(QFile::encodeName(path).constData(), mode), 0);
        QVERIFY(!writeFileWhole(path, "later"));
        QCOMPARE(contentOf(path), QByteArray("later"));
        QCOMPARE(modeOf(path), mode);
    }
}

// The mode bits decide, not access(): root may write anything.
void AtomicWriteTest::aReadOnlyFileIsRefusedEvenToRoot()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.tarvelon"));
    writeFile(path, "earlier");
    QCOMPARE(chmod(QFile::encodeName(path).constData(), 0444), 0);
    const auto failure = writeFileWhole(path, "later");
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("Не удалось создать файл «%1»: файл защищен от записи.")
                                     .arg(QDir::toNativeSeparators(path)));
    // The check made before any work and the write itself must refuse in the same words.
    QCOMPARE(checkOutputPath(path)->message(), failure->message());
    QCOMPARE(contentOf(path), QByteArray("earlier"));
    QCOMPARE(modeOf(path), mode_t{0444});
    // The refusal must leave no temporary file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("m.tarvelon")});
}

// A lock taken with flock by another program (here another open file,
// which flock treats the same way) is waited for, a bounded time.
void AtomicWriteTest::aMeetingFileHeldByAnotherProgramIsWaitedFor()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.tarvelon"));
    writeFile(path, "{}");
    // flock does not ask for write access, so a read-only descriptor can hold even an exclusive
    // lock. The lock belongs to this open file and conflicts with one taken through another
    // open(), even within one process.
    const int other = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    QVERIFY(other >= 0);
    QCOMPARE(flock(other, LOCK_EX), 0);
    int toldBusy = 0;
    // Waits at most 50 ms, which is 0 in the whole seconds of the message below. The callback must
    // be called once for the whole wait, not once per attempt.
    const Reading<MeetingFileLock> refused =
        MeetingFileLock::acquire(path, std::chrono::milliseconds(50), [&] { ++toldBusy; });
    QVERIFY(std::holds_alternative<UiError>(refused));
    QCOMPARE(std::get<UiError>(refused).message(),
             QStringLiteral("Файл встречи «%1» занят другой программой: она не освободила его за 0 с. "
                            "Ничего не записано; повторите, когда она закончит.")
                 .arg(QDir::toNativeSeparators(path)));
    QCOMPARE(toldBusy, 1);
    ::close(other);

    // Held by this program now, the other one waits in its turn.
    Reading<MeetingFileLock> held = MeetingFileLock::acquire(path, std::chrono::milliseconds(50));
    QVERIFY(std::holds_alternative<MeetingFileLock>(held));
    QVERIFY(std::get<MeetingFileLock>(held).holdsFile());
    const int again = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    // LOCK_NB makes flock return -1 at once while the lock is held; without it the test would hang
    // here.
    QCOMPARE(flock(again, LOCK_EX | LOCK_NB), -1);
    // A writer replaces the file while it holds the lock: the next one locks the new file.
    QVERIFY(!writeFileWhole(path, "{ }"));
    // `held` is still alive at this point, so getting a lock within 50 ms shows that the path now
    // leads to another file than the one locked first. Had the wait run out, std::get would throw.
    QVERIFY(std::get<MeetingFileLock>(MeetingFileLock::acquire(path, std::chrono::milliseconds(50))).holdsFile());
    ::close(again);
    // Nothing there yet: nothing to lock and nothing to wait for.
    QVERIFY(!std::get<MeetingFileLock>(MeetingFileLock::acquire(dir.filePath(QStringLiteral("new.tarvelon"))))
                 .holdsFile());
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(AtomicWriteTest)
#include "atomicwrite_test.moc"
