#include "cli/meetinglock.h"

#include "base/nativepath.h"
#include "cli/clicommon.h"

using namespace tarvelon;

std::variant<MeetingFileLock, QString> lockMeetingFile(const QString& path)
{
    Reading<MeetingFileLock> lock = MeetingFileLock::acquire(path, MeetingLockWait, [&] {
        printError(QStringLiteral("файл встречи «%1» занят другой программой, жду до %2 с")
                       .arg(nativeFullPath(path))
                       .arg(MeetingLockWait.count()));
    });
    if (auto* failure = std::get_if<UiError>(&lock))
        return failure->message();
    return std::move(std::get<MeetingFileLock>(lock));
}
