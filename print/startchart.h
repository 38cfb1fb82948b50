#pragma once

#include "base/participantnames.h"
#include "base/uierror.h"
#include "engine/planning/grid.h"

#include <QDate>
#include <QPageRanges>
#include <QString>

#include <optional>

class QPagedPaintDevice;
class QPrinter;

namespace tarvelon {

// What the start chart shows: the grid of the last run, with names.
struct StartChart {
    GridParams params;
    const HeatTable* grid = nullptr;
    ParticipantNames names;
    QDate date;
    // Heats 1..racedHeats have been run (after a lineup change): they are
    // marked, and the header counts only those who still drive.
    std::int32_t racedHeats = 0;
};

// The file name the chart's PDF dialog starts with.
QString defaultChartFileName();

// A4 with 12 mm margins, landscape once the cars no longer fit across a
// portrait page.
void useChartPage(QPagedPaintDevice& device, int cars);

// Paints the chart: a table of one row per heat (heat number, one column per
// car with the number and name of its driver and a box for their place),
// its header row on every page and no row split between pages; then one card
// per participant with their heats and cars in order. A header with N, M, K
// and the date (under the meeting's title, where the names carry one), and
// numbered pages. Keeps to `selected` when it names pages.
// After a lineup change the header counts the participants who drive in the
// heats still to come, and says how many heats have been run.
[[nodiscard]] std::optional<UiError> paintStartChart(QPagedPaintDevice& device, const StartChart& chart,
                                                     const QPageRanges& selected = {});

// On a printer set up by the print dialog; the failure, or nothing.
[[nodiscard]] std::optional<UiError> printStartChart(QPrinter& printer, const StartChart& chart);

// As a PDF written atomically to `path`; the failure, or nothing.
[[nodiscard]] std::optional<UiError> exportStartChartPdf(const QString& path, const StartChart& chart);

} // namespace tarvelon
