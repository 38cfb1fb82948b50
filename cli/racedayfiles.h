#pragma once

#include "base/meetingfilelock.h"
#include "base/participantnames.h"
#include "base/reading.h"
#include "base/reportreading.h"
#include "cli/racedayoptions.h"
#include "engine/planning/grid.h"
#include "engine/day/meeting.h"
#include "engine/planning/planner.h"

#include <optional>

// The names of the options' names file for `peoples` participants, over
// `start` (a meeting's own names): a name in the file replaces that number's.
// The title is the option's, or else `start`'s. What did not fit is said on
// standard error. Or why the file cannot be read.
tarvelon::Reading<tarvelon::ParticipantNames> readRaceDayNames(const RaceDayOptions& options, int peoples,
                                                               tarvelon::ParticipantNames start = {});

// Writes the files the options ask for from the meeting (its raced heats
// marked as run on the chart, the meeting file if asked for, under its
// lock); the first failure, a notWritten one, or nothing.
// `meetingAsRead`: the meeting file is the one the meeting was read from, as
// it was then; when another program has changed it since, nothing is written.
std::optional<tarvelon::UiError> writeRaceDayFiles(const RaceDayOptions& options, const tarvelon::Meeting& meeting,
                                         const std::optional<tarvelon::FileFingerprint>& meetingAsRead = {});

// Checks every file before any work (checkRunFiles): `inputs` that the
// command reads itself, the names file, then the race-day files, the PDF
// and the report it writes. The first refusal.
std::optional<tarvelon::UiError> checkGridFiles(std::vector<NamedFile> inputs, const RaceDayOptions& options,
                                      const QString& pdfPath, const QString& outputPath);

// Writes what a command asks for from the meeting: the race-day files, the
// report as PDF, and the report as text to `outputPath`, or to standard
// output when that is empty and `toStandardOutput`. The first failure, a
// notWritten one, or nothing.
std::optional<tarvelon::UiError> writeGridFiles(const RaceDayOptions& options, const QString& pdfPath, const QString& outputPath,
                                      bool toStandardOutput, const tarvelon::Meeting& meeting,
                                      const std::optional<tarvelon::FileFingerprint>& meetingAsRead = {});

// A meeting read from a meeting file, or from a saved report (which knows
// nothing of raced heats, names or lineup changes).
struct OpenedMeeting {
    tarvelon::Meeting meeting;
    bool fromReport = false;
    // The file as read, when the command writes the meeting back over it.
    std::optional<tarvelon::FileFingerprint> rewritten;
};

// For the commands that start from a saved meeting or report: checks every
// file first (checkGridFiles, the file as the input `option` names; the
// meeting file may be written back over itself), then reads it; of a report
// it says on standard error which seating rules it breaks, since a
// hand-edited report is worked on as it is. Or the refusal.
tarvelon::Reading<OpenedMeeting> readCheckedMeeting(const QString& option, const QString& path,
                                                    const RaceDayOptions& options, const QString& pdfPath,
                                                    const QString& outputPath);

// The meeting the jobs start from: the opened one, or a new meeting of a report's grid.
tarvelon::Meeting loadMeeting(tarvelon::MeetingPlanner& planner, const OpenedMeeting& opened);
