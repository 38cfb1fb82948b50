#pragma once

#include <QSettings>

#include <memory>

namespace tarvelon {

// The settings the program keeps for its user (names typed last, folders,
// the board's port): one place, so that every command reads the same store.
std::unique_ptr<QSettings> programSettings();

} // namespace tarvelon
