#pragma once

#include "engine/planning/improve.h"
#include "engine/day/meeting.h"

#include <atomic>

// Improves the meeting's grid with rest and without, lists the choices on
// standard error, one line each, and gives the meeting the heats of choice
// `choice` (from 1; the last where there are fewer). False, with the reason
// written, when no choice came back.
bool takeRestChoice(tarvelon::Meeting& meeting, const tarvelon::ImproveOptions& options, int choice,
                    const std::atomic<bool>* stop);
