#pragma once

#include "base/uierror.h"
#include "engine/day/season.h"

#include <QDate>
#include <QPageRanges>
#include <QString>

#include <optional>

class QPagedPaintDevice;
class QPrinter;

namespace tarvelon {

// What the season's printed table shows.
struct SeasonSheet {
    const SeasonTable* table = nullptr;
    // The season's name ("Кубок клуба 2026") heads the pages in place of the
    // program's name; empty for none.
    QString title;
    QDate date; // at the top right of every page
};

// The file name the season's PDF dialog starts with.
QString defaultSeasonFileName();

// A4 with 12 mm margins, landscape once the rounds no longer fit across a
// portrait page.
void useSeasonPage(QPagedPaintDevice& device, int rounds);

// Paints the table: place, name, one column per round (its number over its
// date; "(93)" dropped, "—" absent), total and the rule that decided. The
// header row repeats on every page; a season too wide for one page goes on
// in bands of rounds, each with the places, names and totals again, the
// bands of the same rows on pages one after another. Under the table, the
// rounds with their dates and titles. The header of the other prints and
// numbered pages. Keeps to `selected` when it names pages.
[[nodiscard]] std::optional<UiError> paintSeasonSheet(QPagedPaintDevice& device, const SeasonSheet& sheet,
                                                      const QPageRanges& selected = {});

// On a printer set up by the print dialog; the failure, or nothing.
[[nodiscard]] std::optional<UiError> printSeasonSheet(QPrinter& printer, const SeasonSheet& sheet);

// As a PDF written atomically to `path`; the failure, or nothing.
[[nodiscard]] std::optional<UiError> exportSeasonSheetPdf(const QString& path, const SeasonSheet& sheet);

} // namespace tarvelon
