#include "cli/meetinglock.h"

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
