#include "cli/meetingfollower.h"

#include "base/meetingfile.h"
#include "base/nativepath.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace tarvelon;

namespace {

// A writer makes a few changes in a row (a temporary file, its bytes, the
// rename): one look after the burst is enough.
constexpr int SettleMs = 50;
// Within a second on a shared folder, where no change is reported.
constexpr int SlowLookMs = 1000;

} // namespace

MeetingFollower::MeetingFollower(QString path, OnMeeting onMeeting, OnTrouble onTrouble)
    : path_(std::move(path)),
      folder_(QFileInfo(path_).absolutePath()),
      onMeeting_(std::move(onMeeting)),
      onTrouble_(std::move(onTrouble))
{
    settle_.setSingleShot(true);
    settle_.setInterval(SettleMs);
    QObject::connect(&settle_, &QTimer::timeout, [this] { look(); });
    slowLook_.setInterval(SlowLookMs);
    QObject::connect(&slowLook_, &QTimer::timeout, [this] { look(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, [this] { soon(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, [this] { soon(); });
}

std::optional<UiError> MeetingFollower::start()
{
    shown_ = stampOf(path_);
    Reading<Meeting> first = readMeetingFile(path_);
    if (const UiError* failure = failureOf(first))
        return *failure;
    onMeeting_(std::get<Meeting>(first));
    watchAgain();
    slowLook_.start();
    return std::nullopt;
}

MeetingFollower::Stamp MeetingFollower::stampOf(const QString& path)
{
    Stamp stamp;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = static_cast<qint64>(info.st_dev);
    stamp.inode = static_cast<qint64>(info.st_ino);
    stamp.size = static_cast<qint64>(info.st_size);
    stamp.modifiedNs = qint64{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.changedNs = qint64{info.st_ctim.tv_sec} * 1'000'000'000 + info.st_ctim.tv_nsec;
    return stamp;
}

void MeetingFollower::soon()
{
    settle_.start();
}

void MeetingFollower::watchAgain()
{
    // The watch on a file goes with the file that a rename replaced, and the
    // one on the folder with a folder that went away (an unmounted share).
    if (!watcher_.directories().contains(folder_) && QFileInfo(folder_).isDir())
        watcher_.addPath(folder_);
    if (!watcher_.files().contains(path_) && QFileInfo(path_).isFile())
        watcher_.addPath(path_);
}

void MeetingFollower::look()
{
    watchAgain();
    const Stamp now = stampOf(path_);
    // A version that did not read is tried again on each look: a writer that
    // writes in place may finish within the same stamp on a coarse clock.
    if (now == shown_ && trouble_.isEmpty())
        return;
    const auto say = [this](const QString& message) {
        if (message != trouble_)
            onTrouble_(message);
        trouble_ = message;
    };
    if (!now.exists) {
        shown_ = now;
        say(QStringLiteral("файла встречи «%1» больше нет; табло показывает последнюю прочитанную версию "
                           "и ждет, когда файл появится снова")
                .arg(nativeFullPath(path_)));
        return;
    }
    // The stamp is taken before reading: a version that replaces this one
    // meanwhile has another stamp and is read on the next look.
    Reading<Meeting> read = readMeetingFile(path_);
    shown_ = now;
    if (const UiError* failure = failureOf(read)) {
        say(QStringLiteral("новую версию файла встречи прочитать не удалось, табло показывает последнюю "
                           "прочитанную: %1")
                .arg(failure->message()));
        return;
    }
    trouble_.clear();
    onMeeting_(std::get<Meeting>(read));
}
