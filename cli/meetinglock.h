#pragma once

#include "base/meetingfilelock.h"
#include "base/reading.h"
#include "engine/day/meeting.h"

#include <QString>

#include <vector>

// Locks the meeting file at `path` for a command that changes it (see
// MeetingFileLock), saying on standard error that it waits while another
// program holds it; or the lock not given in time.
tarvelon::Reading<tarvelon::MeetingFileLock> lockMeetingFile(const QString& path);

// Locks the meeting read and the one written (`target`; the same file counts
// once), in that order, for a command that reads one and writes the other.
// A lock not given in time is a failure of the writing (exit status 1).
tarvelon::Reading<std::vector<tarvelon::MeetingFileLock>> lockMeetingFiles(const QString& source,
                                                                           const QString& target);

// A meeting to be changed and written to `target`: the locks, held until it
// is written, and the meeting, read once every file of the command is checked.
struct MeetingToChange {
    std::vector<tarvelon::MeetingFileLock> locks;
    tarvelon::Meeting meeting;
};
// `option` names the meeting read in the messages ("--finals"); without
// `lock` (a change only shown, never written) nothing is locked.
tarvelon::Reading<MeetingToChange> readMeetingToChange(const QString& path, const QString& target,
                                                      const QString& option, bool lock = true);
