#pragma once

#include <QString>
#include <QStringList>

// --undo-result, --clear-result and --history: the results' history of a meeting file.
bool isHistoryCommand(const QStringList& arguments);
QString historyUsage();
int runHistoryCommand(const QStringList& arguments);
