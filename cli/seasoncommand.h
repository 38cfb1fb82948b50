#pragma once

#include <QString>
#include <QStringList>

// "--season FILE FILE ...": the championship table of several meeting files.
bool isSeasonCommand(const QStringList& arguments);

// Returns the exit status: 0 written, 1 not written, 2 bad input (nothing written).
int runSeasonCommand(const QStringList& arguments);

QString seasonUsage();
