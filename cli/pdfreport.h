#pragma once

#include "base/uierror.h"
#include "engine/grid.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>
#include <optional>

// The application object the run needs: laying out a PDF takes fonts and so
// a GUI application, which for scripts must not need a display; plain text
// needs neither.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv);

// Writes the report as "Экспорт в PDF..." would, with the counts of `params`
// and the meeting's `title` (none: the program's name) in the page headers.
// Returns the failure, or nothing.
[[nodiscard]] std::optional<tarvelon::UiError> writePdfReport(const QString& path, const QStringList& lines,
                                                              const tarvelon::GridParams& params,
                                                              const QString& title = {});
