#pragma once

#include "base/uierror.h"
#include "engine/day/meeting.h"

#include <QDate>
#include <QStringList>

#include <optional>

class QPrinter;

namespace tarvelon {

// The standings sheet as lines: the rules used, a row per participant with
// each heat's place and points (dropped ones in brackets), total, meeting
// points and the rule that broke a tie; then the results heat by heat, and
// last the corrections from the results' history.
QStringList standingsSheetLines(const Meeting& meeting);

// The file name the sheet's PDF dialog starts with.
QString defaultStandingsFileName();

// The PDF's title and the print job's name: "Итоги", after the meeting's
// title when it has one ("Кубок клуба — Итоги").
QString standingsSheetTitle(const Meeting& meeting);

// Printed or written as PDF as the report is: fixed-pitch lines, the header
// of the other prints with the meeting's title and counts, numbered pages;
// then a page with the leaders' places through the day and, last, one with
// the cars' effects, once there are results to draw them from.
[[nodiscard]] std::optional<UiError> printStandingsSheet(QPrinter& printer, const Meeting& meeting, const QDate& date);
[[nodiscard]] std::optional<UiError> exportStandingsSheetPdf(const QString& path, const Meeting& meeting,
                                                             const QDate& date);

} // namespace tarvelon
