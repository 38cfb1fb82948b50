#pragma once

#include "cli/racedayoptions.h"
#include "engine/grid.h"

#include <optional>

// Writes the files the options ask for from the grid, names read from their
// file; the message of the first failure, or nothing.
std::optional<QString> writeRaceDayFiles(const RaceDayOptions& options, const tarvelon::GridParams& params,
                                         const tarvelon::HeatTable& grid);
