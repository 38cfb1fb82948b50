#include "base/meetingfilelock.h"

#include "base/nativepath.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelon {
namespace {

// Whether `fd` is still the file that `path` names: a writer may have put
// a new file in its place while this one waited.
bool stillAtPath(int fd, const QString& path)
{
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) != 0 || stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

MeetingFileLock::MeetingFileLock(MeetingFileLock&& other) noexcept : fd_(other.fd_)
{
    other.fd_ = -1;
}

MeetingFileLock& MeetingFileLock::operator=(MeetingFileLock&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

MeetingFileLock::~MeetingFileLock()
{
    // Closing lets go of the lock.
    if (fd_ >= 0)
        ::close(fd_);
}

Reading<MeetingFileLock> MeetingFileLock::acquire(const QString& path, std::chrono::milliseconds wait,
                                                  const std::function<void()>& onBusy)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + wait;
    const QByteArray name = QFile::encodeName(path);
    bool told = false;
    for (;;) {
        // Read-only is enough for flock and opens a write-protected file too;
        // O_NONBLOCK keeps a FIFO from waiting for a writer.
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return MeetingFileLock(); // no file yet, or one that the reading will refuse
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return MeetingFileLock();
        }
        for (;;) {
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                if (stillAtPath(fd, path))
                    return MeetingFileLock(fd);
                break; // replaced meanwhile: lock the file now at the path
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                // A file system without locks: nothing to wait for.
                ::close(fd);
                return MeetingFileLock();
            }
            if (!told && onBusy)
                onBusy();
            told = true;
            if (Clock::now() >= deadline) {
                ::close(fd);
                return UiError(QStringLiteral("Файл встречи «%1» занят другой программой: она не освободила его "
                                              "за %2 с. Ничего не записано; повторите, когда она закончит.")
                                   .arg(nativeFullPath(path))
                                   .arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count()),
                               UiError::Kind::NotDone);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(fd);
    }
}

FileFingerprint fileFingerprint(const QString& path)
{
    FileFingerprint print;
    // Only a regular file has contents to compare; opening a FIFO would wait for a writer.
    const QFileInfo info(path);
    if (!info.isFile())
        return print;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return print;
    print.exists = true;
    print.size = info.size();
    print.modified = info.lastModified().toUTC();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    print.hash = hash.result();
    return print;
}

} // namespace tarvelon
