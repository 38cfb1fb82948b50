#pragma once

#include <QString>
#include <QStringList>

// "--result MEETING --heat N ORDER", "--results MEETING --from CSV" and
// "--standings MEETING ...": a meeting's results stored, and its standings.
bool isResultsCommand(const QStringList& arguments);

// Returns the exit status: 0 written, 1 not written, 2 bad input (the meeting file unchanged).
int runResultsCommand(const QStringList& arguments);

QString resultsUsage();
