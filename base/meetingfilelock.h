#pragma once

#include "base/reading.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>

namespace tarvelon {

// How long a writer waits for another program to let go of a meeting file.
inline constexpr std::chrono::seconds MeetingLockWait{5};

// An advisory lock (flock) on a meeting file, held by every writer of this
// program from reading the file to replacing it, so that two writers never
// change one version each and keep only one change. Another program that
// takes `flock` on the file is waited for the same way.
//
// The lock is on the file itself, not on a file beside it: the atomic
// replace puts a new file at the path, and whoever waited on the old one
// then finds that the path names another file and locks that one instead.
// A writer must therefore replace the file while it still holds the lock.
// A path with no regular file yet (a new meeting) has nothing to lock.
class MeetingFileLock {
public:
    MeetingFileLock() = default;
    MeetingFileLock(MeetingFileLock&& other) noexcept;
    MeetingFileLock& operator=(MeetingFileLock&& other) noexcept;
    MeetingFileLock(const MeetingFileLock&) = delete;
    MeetingFileLock& operator=(const MeetingFileLock&) = delete;
    ~MeetingFileLock();

    // Locks the file at `path`, waiting up to `wait`; `onBusy` is called
    // once when the file turns out to be held. Fails when it is still held
    // after that: "Файл встречи «…» занят другой программой…".
    static Reading<MeetingFileLock> acquire(const QString& path,
                                            std::chrono::milliseconds wait = MeetingLockWait,
                                            const std::function<void()>& onBusy = {});

    bool holdsFile() const { return fd_ >= 0; }

private:
    explicit MeetingFileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// What a file on disk was when it was read or written: when any of it
// differs, another program has changed it since.
struct FileFingerprint {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QByteArray hash;
    bool operator==(const FileFingerprint&) const = default;
};
FileFingerprint fileFingerprint(const QString& path);

} // namespace tarvelon
