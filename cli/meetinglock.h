#pragma once

#include "base/meetingfilelock.h"
#include "base/reading.h"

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
