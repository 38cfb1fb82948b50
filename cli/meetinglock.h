#pragma once

#include "base/meetingfilelock.h"
#include "base/reading.h"

#include <QString>

// Locks the meeting file at `path` for a command that changes it (see
// MeetingFileLock), saying on standard error that it waits while another
// program holds it; or the lock not given in time.
tarvelon::Reading<tarvelon::MeetingFileLock> lockMeetingFile(const QString& path);
