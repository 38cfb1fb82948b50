#pragma once

#include "base/reading.h"
#include "base/uierror.h"
#include "engine/day/meeting.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvelon {

// The latest format this program writes; files of a later one are refused,
// not guessed at. Format 2 added the finals, format 3 the results' history
// and the edits of unraced heats.
inline constexpr int MeetingFormatVersion = 3;

// The format a meeting is written in: the oldest that holds all of it, so a
// meeting without finals still opens in a program that reads format 1 only,
// and one with finals is refused there rather than read without them.
int meetingFormatVersionOf(const Meeting& meeting);
inline constexpr const char* MeetingFileExtension = "tarvelon";

// The meeting as JSON in UTF-8, indented so that a person can read it.
QByteArray meetingFileBytes(const Meeting& meeting);

// Reads a meeting file: the failure names the line of broken JSON or the
// field that is wrong, and a meeting that checkMeeting refuses fails with its reason.
Reading<Meeting> readMeeting(const QByteArray& bytes);
Reading<Meeting> readMeetingFile(const QString& path);

// Whether the bytes are meant as a meeting file (JSON) rather than a report.
bool looksLikeMeetingFile(const QByteArray& bytes);

// Writes the meeting whole or not at all; the earlier file stays on failure.
[[nodiscard]] std::optional<UiError> saveMeetingFile(const QString& path, const Meeting& meeting);

} // namespace tarvelon
