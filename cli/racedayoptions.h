#pragma once

#include "base/uierror.h"
#include "cli/filechecks.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The options for running a meeting from the grid: the heat order and the
// files organisers work from.
struct RaceDayOptions {
    bool order = false;
    QString namesPath; // UTF-8 or Windows-1251, line i the name of participant i
    QString csvPath;
    char csvSeparator = ','; // ';' for spreadsheets set to Russian
    QString chartPath;
    QString title; // the meeting's, on the chart's and the PDF's pages
    QString meetingPath; // the meeting file written beside the other outputs
};

struct RaceDayOptionTaken {
    bool taken = false; // args[i] was one of these options
    std::optional<tarvelon::UiError> error; // why its value is refused
};

// Takes args[i], and its value after it, when it is a race-day option.
RaceDayOptionTaken takeRaceDayOption(const QStringList& args, qsizetype& i, RaceDayOptions& into);

// The lines of the usage text that describe these options.
QString raceDayUsage();

// Every file the options read and write, named by option, for checkRunFiles.
std::vector<NamedFile> raceDayInputs(const RaceDayOptions& options);
std::vector<NamedFile> raceDayOutputs(const RaceDayOptions& options);
