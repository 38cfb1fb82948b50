#pragma once

#include <QString>
#include <QStringList>

// "--cars MEETING ...": each car's effect on the finishing place, from the
// meeting's results.
bool isCarsCommand(const QStringList& arguments);

// Returns the exit status: 0 written, 1 not written, 2 bad input (nothing written).
int runCarsCommand(const QStringList& arguments);

QString carsUsage();
