#pragma once

#include "base/uierror.h"
#include "cli/racedayoptions.h"
#include "engine/planning/grid.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

// What the command line asks for, after every check the window makes too.
struct CliOptions {
    tarvelon::GridParams params;
    QString outputPath;                 // empty: standard output, unless a PDF is asked for
    QString pdfPath;                    // empty: no PDF
    int threads = 0;                    // 0: every hardware thread
    std::optional<std::uint64_t> seed;  // fixed seed for reproducible reports
    std::optional<double> improveSeconds; // none: no improvement ("--improve 0" asks for none)
    RaceDayOptions raceDay;
    bool ready = false;                 // announce each stage Ctrl-C stops
    bool rest = false;                  // improve only towards an order without back-to-back drives
    std::optional<int> restChoice;      // improve with rest and without, list the choices and take this one (from 1)
};

struct CliHelp {};
struct CliVersion {};

// Or why the command line is refused.
using CliRequest = std::variant<CliOptions, CliHelp, CliVersion, tarvelon::UiError>;

CliRequest parseCommandLine(const QStringList& arguments);

QString cliUsage();
// "tarvelon-cli <version>" and a line end.
QString cliVersion();
