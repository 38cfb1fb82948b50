#pragma once

#include "engine/planning/improve.h"
#include "engine/planning/search.h"

#include <atomic>

// Improves the engine's grid with rest and without, lists the choices on
// standard error, one line each, and makes choice `choice` (from 1; the last
// where there are fewer) the engine's grid. False, with the reason written,
// when no choice came back.
bool takeRestChoice(tarvelon::GridEngine& engine, const tarvelon::GridParams& params,
                    const tarvelon::ImproveOptions& options, int choice, const std::atomic<bool>* stop);
