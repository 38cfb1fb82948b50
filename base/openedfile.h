#pragma once

#include "base/reading.h"
#include "base/reportreading.h"
#include "engine/day/meeting.h"

#include <QString>

#include <variant>

namespace tarvelon {

// What "Открыть..." and the command line's meeting options read: a meeting
// file, or a report saved by the program.
using MeetingOrReport = std::variant<Meeting, ReadReport>;

// Reads `path` as a meeting file when it looks like one, else as a report.
// A broken meeting file fails with its path before the reason; a file far
// larger than either can be is refused unread.
Reading<MeetingOrReport> readMeetingOrReport(const QString& path);

} // namespace tarvelon
