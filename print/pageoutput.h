#pragma once

// The page machinery the printed documents share: the small header and
// footer, choosing pages, the printer's failures and the PDF file.

#include "base/uierror.h"

#include <QDate>
#include <QFont>
#include <QPen>
#include <QString>

#include <functional>
#include <optional>

class QPageRanges;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;

namespace tarvelon {

QString programName();

// The printable area of a page, in the device's pixels, and the font of its
// header and footer.
struct PageArea {
    qreal width = 0;
    qreal height = 0;
    QFont heading;
    qreal headingHeight = 0;
};

PageArea pageAreaOf(QPaintDevice& device);

// A line of half a point.
QPen hairline(const QPaintDevice& device);

// What the header says: `left` at the left, `centre` (may be empty) in the
// middle, the date at the right; the footer says the page's number.
struct PageHeader {
    QString left;
    QString centre;
    QDate date;
};

void paintPageHeader(QPainter& painter, const PageArea& area, const PageHeader& header, int number, int count);

QString countsText(int peoples, int cars, int heats);

// What to tell the user when the device refuses to start, or to finish.
struct DeviceFailures {
    QString start;
    QString finish;
};

// The failures for a printer from the print dialog, naming the printer or
// the file it prints to; `noPrinter` when there is neither.
DeviceFailures printerFailures(const QPrinter& printer, const QString& noPrinter);

// Paints the pages of `count` that `selected` names (all when it names none),
// numbered as in the whole document. `noneChosen` when it names none of them.
[[nodiscard]] std::optional<UiError> paintChosenPages(QPagedPaintDevice& device, int count,
                                                      const QPageRanges& selected, const QString& noneChosen,
                                                      const DeviceFailures& failures,
                                                      const std::function<void(QPainter&, int number)>& paintPage);

// Writes a PDF titled `title` to `path` through AtomicWrite: `paint` sets the
// page and paints, reporting its failure with the failures given. Returns the
// failure (with the path), or nothing.
using PdfPainter = std::function<std::optional<UiError>(QPdfWriter&, const DeviceFailures&)>;
[[nodiscard]] std::optional<UiError> writePdfAtomically(const QString& path, const QString& title,
                                                        const PdfPainter& paint);

} // namespace tarvelon
