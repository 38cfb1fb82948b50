#pragma once

#include "base/uierror.h"
#include "engine/day/meeting.h"

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// Keeps up with a meeting file that other programs change: the window saving
// it, possibly over a shared folder, and `--result` at the finish line. They
// replace it whole under the same name, so the file is looked at again when
// the system reports a change to it or to its folder, and at a slow pace
// besides, since a network file system does not report other computers'
// changes. A version is read only when the file's stamp differs from the last
// one read, and only a version read whole reaches `onMeeting`. Never writes.
class MeetingFollower {
public:
    using OnMeeting = std::function<void(const tarvelon::Meeting&)>;
    // Why the file at hand is not shown: unreadable, or no longer there.
    // Said once for each version, not on every look.
    using OnTrouble = std::function<void(const QString& message)>;

    MeetingFollower(QString path, OnMeeting onMeeting, OnTrouble onTrouble);

    // Reads the file and starts watching it; the reader's failure when this
    // first version cannot be read (then nothing is watched).
    std::optional<tarvelon::UiError> start();

private:
    struct Stamp {
        bool exists = false;
        qint64 device = 0;
        qint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);

    void soon();
    void look();
    void watchAgain();

    QString path_;
    QString folder_;
    OnMeeting onMeeting_;
    OnTrouble onTrouble_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QTimer slowLook_;
    Stamp shown_;
    QString trouble_; // what was said last about the file at hand; empty while it reads
};
