#pragma once

#include "cli/racedayoptions.h"
#include "engine/grid.h"

#include <QCoreApplication>

#include <memory>
#include <optional>

// The application object: one that can lay out text when a chart is asked
// for (on no screen), the plain core one otherwise.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv);

// Writes the files the options ask for from the grid, names read from their
// file; the message of the first failure, or nothing.
std::optional<QString> writeRaceDayFiles(const RaceDayOptions& options, const tarvelon::GridParams& params,
                                         const tarvelon::HeatTable& grid);
