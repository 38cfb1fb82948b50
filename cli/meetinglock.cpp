/*
 * Takes the locks that a command needs to change a meeting file, and reads the meeting under them.
 * A source and a target are locked one after the other, each with a limited wait; then the files
 * are checked and the source is read. The locks are returned together with the meeting, so they
 * last as long as the caller keeps the result.
 */
#include "cli/meetinglock.h"

#include "base/filefailure.h"
#include "base/meetingfile.h"
#include "base/nativepath.h"
#include "cli/clicommon.h"
#include "cli/filechecks.h"

using namespace tarvelon;

Reading<MeetingFileLock> lockMeetingFile(const QString& path)
{
    return MeetingFileLock::acquire(path, MeetingLockWait, [&] {
        printError(QStringLiteral("файл встречи «%1» занят другой программой, жду до %2 с")
                       .arg(nativeFullPath(path))
                       .arg(MeetingLockWait.count()));
    });
}

Reading<std::vector<MeetingFileLock>> lockMeetingFiles(const QString& source, const QString& target)
{
    std::vector<MeetingFileLock> locks;
    for (const QString& path : {source, target}) {
        // The list is empty on the first turn, so the source is always locked. A target that is
        // the same file is skipped: one lock covers it.
        if (!locks.empty() && fileIdentity(path) == fileIdentity(source))
            continue;
        auto lock = lockMeetingFile(path);
        if (const UiError* failure = failureOf(lock))
            return notWritten(*failure);
        locks.push_back(std::move(std::get<MeetingFileLock>(lock)));
    }
    return locks;
}

Reading<MeetingToChange> readMeetingToChange(const QString& path, const QString& target, const QString& option,
                                             bool lock)
{
    MeetingToChange change;
    if (lock) {
        Reading<std::vector<MeetingFileLock>> locks = lockMeetingFiles(path, target);
        if (const UiError* failure = failureOf(locks))
            return *failure;
        change.locks = std::get<std::vector<MeetingFileLock>>(std::move(locks));
    }
    // The meeting file is written back over itself: read whole first, replaced whole.
    std::vector<NamedFile> outputs;
    if (fileIdentity(target) != fileIdentity(path))
        outputs.push_back({QStringLiteral("-m"), target});
    if (auto refusal = checkRunFiles({{option, path}}, outputs))
        return *refusal;
    // Read only after the locking, so the meeting is not one that another lock holder is about to
    // replace.
    Reading<Meeting> read = readMeetingFile(path);
    if (const UiError* failure = failureOf(read))
        return *failure;
    change.meeting = std::get<Meeting>(std::move(read));
    return change;
}
