#pragma once

#include "base/participantnames.h"
#include "cli/racedayoptions.h"
#include "engine/grid.h"

#include <optional>
#include <variant>

// The names of the options' names file for `peoples` participants (none
// without one); what did not fit is said on standard error. The message of
// a failure to read it.
std::variant<tarvelon::ParticipantNames, QString> readRaceDayNames(const RaceDayOptions& options, int peoples);

// Writes the files the options ask for from the grid with `names`; the
// message of the first failure, or nothing.
std::optional<QString> writeRaceDayFiles(const RaceDayOptions& options, const tarvelon::GridParams& params,
                                         const tarvelon::HeatTable& grid, const tarvelon::ParticipantNames& names);
