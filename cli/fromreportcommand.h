#pragma once

#include <QString>
#include <QStringList>

// "--from-report FILE ..." or "--order FILE ...": makes the chart, the CSV,
// the PDF, the meeting file or the report itself from a saved meeting or
// report, without a new search.
bool isFromReportCommand(const QStringList& arguments);

// Returns the exit status: 0 written, 1 not written, 2 bad input (nothing written).
int runFromReportCommand(const QStringList& arguments);

QString fromReportUsage();

// Whether the argument after --order names a file rather than starting the counts of a run.
bool namesAFile(const QString& argument);
