#pragma once

#include "base/uierror.h"
#include "engine/day/meeting.h"

#include <QString>
#include <QStringList>

#include <optional>

// "--finals MEETING --mains N [--ladder K] [--series] [--draw SEED] [--cut P,...]
// [-m FILE]": finals built from the meeting's standings and stored in it.
bool isFinalsCommand(const QStringList& arguments);

// Returns the exit status: 0 written, 1 not written, 2 bad input (the meeting file unchanged).
int runFinalsCommand(const QStringList& arguments);

QString finalsUsage();

// Stores the typed result of final heat `heat` (from 1) as --result stores a
// heat's; the refusal to print, or nothing.
std::optional<tarvelon::UiError> storeTypedFinalResult(tarvelon::Meeting& meeting, std::int32_t heat, const QString& typing);
