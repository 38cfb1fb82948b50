#pragma once

#include "base/uierror.h"
#include "engine/planning/grid.h"

#include <QStringList>

#include <optional>

// Writes the report as "Экспорт в PDF..." would, with the counts of `params`
// and the meeting's `title` (none: the program's name) in the page headers,
// and the matrix of who met whom in `grid` on the last page.
// Returns the failure, or nothing.
[[nodiscard]] std::optional<tarvelon::UiError> writePdfReport(const QString& path, const QStringList& lines,
                                                              const tarvelon::GridParams& params,
                                                              const tarvelon::HeatTable& grid,
                                                              const QString& title = {});
