#pragma once

#include "base/uierror.h"
#include "print/chartpage.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class QPagedPaintDevice;
class QPrinter;

namespace tarvelon {

// What the small header of every printed page says besides the program's name.
struct PrintHeading {
    struct Counts {
        int peoples = 0;
        int cars = 0;
        int heats = 0;
    };
    // The run the report came from; without one (text typed into an empty
    // report box) the header leaves the counts out.
    std::optional<Counts> counts;
    QDate date;
    // The meeting's title, in place of the program's name; empty for none.
    QString title;
    // The PDF's title and the print job's name; empty: "Стартовая решетка",
    // the report's.
    QString documentTitle;
};

// The file name the PDF export dialog starts with.
QString defaultPdfFileName();

// True when the report box holds nothing but white space.
bool reportIsEmpty(const QStringList& lines);

// The message for printing or exporting an empty report box.
QString emptyReportMessage();

// A4 portrait with 15 mm margins: the page for the PDF export and the
// printer's starting point before its dialog opens.
void useReportPage(QPagedPaintDevice& device);

// Prints onto a printer set up by the print or preview dialog: fixed-pitch
// font shrunk (down to a legible minimum) until the widest line fits, a small
// header and the page number on every page, no line split across pages.
// Keeps to the page range chosen in the dialog, numbering pages as in the
// whole report. `charts` follow the lines, a page each. Returns the failure, or nothing.
[[nodiscard]] std::optional<UiError> printReport(QPrinter& printer, const QStringList& lines,
                                                 const PrintHeading& heading, const ChartPages& charts = {});

// Writes the report, laid out as printReport does, as a PDF to `path`
// through a temporary file beside it that replaces the file only once
// complete: a failure leaves whatever was at `path` untouched and no
// temporary file behind. Returns the failure (Russian, with the path), or
// nothing.
[[nodiscard]] std::optional<UiError> exportReportPdf(const QString& path, const QStringList& lines,
                                                     const PrintHeading& heading, const ChartPages& charts = {});

} // namespace tarvelon
