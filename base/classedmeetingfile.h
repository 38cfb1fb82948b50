#pragma once

#include "base/reading.h"
#include "base/uierror.h"
#include "engine/day/meetingclasses.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvelon {

// A meeting of classes is a meeting file of its own format version, so that
// a program that reads one class only refuses it with its clear message
// instead of opening one class and losing the others on its next save. Each
// class is kept whole as a meeting file's object (its own version inside), and
// a meeting of one class is written as a plain meeting file, unchanged.
inline constexpr int ClassedMeetingFormatVersion = 4;

// The meeting of classes as JSON in UTF-8: {"format", "version", "classes":
// [{"name", "meeting": {…}}], "running": [[class, heat], …]}, classes and
// heats numbered from 1.
QByteArray classedMeetingFileBytes(const ClassedMeeting& meeting);

// Whether the bytes hold a meeting of classes (a meeting file with "classes").
bool holdsClasses(const QByteArray& bytes);

// Reads a meeting of classes: a class's failure is named by the class, and a
// meeting that checkClassedMeeting refuses fails with its reason.
Reading<ClassedMeeting> readClassedMeeting(const QByteArray& bytes);
Reading<ClassedMeeting> readClassedMeetingFile(const QString& path);

// Writes the meeting whole or not at all; the earlier file stays on failure.
[[nodiscard]] std::optional<UiError> saveClassedMeetingFile(const QString& path, const ClassedMeeting& meeting);

} // namespace tarvelon
