#pragma once

#include "base/meetingfilelock.h"

#include <QString>

#include <variant>

// Locks the meeting file at `path` for a command that changes it (see
// MeetingFileLock), saying on standard error that it waits while another
// program holds it. The message of a lock not given in time.
std::variant<tarvelon::MeetingFileLock, QString> lockMeetingFile(const QString& path);
