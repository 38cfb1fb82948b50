#pragma once

#include <QString>
#include <QStringList>

// "--from-report REPORT ...": makes the chart, the CSV, the PDF or the report
// itself from a saved report, without a new search.
bool isFromReportCommand(const QStringList& arguments);

// Returns the exit status: 0 written, 1 not written, 2 bad input (nothing written).
int runFromReportCommand(const QStringList& arguments);

QString fromReportUsage();
