#pragma once

#include "base/participantnames.h"
#include "base/reportreading.h"
#include "cli/racedayoptions.h"
#include "engine/grid.h"

#include <optional>
#include <variant>

// The names of the options' names file for `peoples` participants (none
// without one); what did not fit is said on standard error. The message of
// a failure to read it.
std::variant<tarvelon::ParticipantNames, QString> readRaceDayNames(const RaceDayOptions& options, int peoples);

// Writes the files the options ask for from the grid with `names`, heats
// 1..racedHeats marked as run on the chart; the message of the first
// failure, or nothing.
std::optional<QString> writeRaceDayFiles(const RaceDayOptions& options, const tarvelon::GridParams& params,
                                         const tarvelon::HeatTable& grid, const tarvelon::ParticipantNames& names,
                                         std::int32_t racedHeats = 0);

// Checks every file before any work (checkRunFiles): `inputs` that the
// command reads itself, the names file, then the race-day files, the PDF
// and the report it writes. The message of the first refusal.
std::optional<QString> checkGridFiles(std::vector<NamedFile> inputs, const RaceDayOptions& options,
                                      const QString& pdfPath, const QString& outputPath);

// Writes what a command asks for from the grid: the race-day files, the
// report as PDF, and the report as text to `outputPath`, or to standard
// output when that is empty and `toStandardOutput`. The message of the
// first failure, or nothing.
std::optional<QString> writeGridFiles(const RaceDayOptions& options, const QString& pdfPath, const QString& outputPath,
                                      bool toStandardOutput, const tarvelon::GridParams& params,
                                      const tarvelon::HeatTable& grid, const tarvelon::ParticipantNames& names,
                                      std::int32_t racedHeats = 0);

// For the commands that start from a saved report: checks every file first
// (checkGridFiles, the report as the input `option` names), then reads the
// report and says on standard error which seating rules it breaks, since a
// hand-edited report is worked on as it is. The message of a refusal.
std::variant<tarvelon::ReadReport, QString> readCheckedReport(const QString& option, const QString& reportPath,
                                                              const RaceDayOptions& options, const QString& pdfPath,
                                                              const QString& outputPath);
