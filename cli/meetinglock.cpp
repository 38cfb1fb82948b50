#include "cli/meetinglock.h"

#include "base/filefailure.h"
#include "base/nativepath.h"
#include "cli/clicommon.h"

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
        if (!locks.empty() && fileIdentity(path) == fileIdentity(source))
            continue;
        auto lock = lockMeetingFile(path);
        if (const UiError* failure = failureOf(lock))
            return notWritten(*failure);
        locks.push_back(std::move(std::get<MeetingFileLock>(lock)));
    }
    return locks;
}
