#pragma once

#include <QString>
#include <QStringList>

// The options for running a meeting from the grid: the heat order and the
// files organisers work from.
struct RaceDayOptions {
    bool order = false;
    QString namesPath; // UTF-8 or Windows-1251, line i the name of participant i
    QString csvPath;
    QString chartPath;
};

struct RaceDayOptionTaken {
    bool taken = false; // args[i] was one of these options
    QString error;      // why its value is refused; empty when it is not
};

// Takes args[i], and its value after it, when it is a race-day option.
RaceDayOptionTaken takeRaceDayOption(const QStringList& args, qsizetype& i, RaceDayOptions& into);

// The lines of the usage text that describe these options.
QString raceDayUsage();
