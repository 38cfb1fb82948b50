#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// "--replan REPORT --done H ...": reads a saved report, plans the heats after
// the raced ones anew for a changed lineup and writes the whole meeting as
// the save command does.
bool isReplanCommand(const QStringList& arguments);

// Returns the exit status: 0 written, 1 not written, 2 bad input (nothing
// written), 130 stopped by `interrupted` but the best plan so far written.
int runReplanCommand(const QStringList& arguments, const std::atomic<bool>& interrupted);

QString replanUsage();
