/*
 * Prints a text report, followed by its chart pages, on a printer or into a PDF. Both routes meet
 * in paintReport(), which picks a font for the widest line, derives the columns and rows of a page
 * from it, paginates the text and has the selected pages painted. The page layout must be set on
 * the device beforehand, because all measurements are taken from it. Failures come back as a
 * UiError, and an empty optional means success.
 */
#include "print/reportprinter.h"

#include "print/pageoutput.h"
#include "print/reportlayout.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace tarvelon {

namespace {

// Serves as the title when the heading brings none, and as the base of the default PDF name.
const QString DocumentTitle = QStringLiteral("Стартовая решетка");

constexpr qreal PreferredPointSize = 10.0;
// Below this the numbers are hard to tell apart on paper; a wider line wraps instead.
constexpr qreal SmallestPointSize = 7.0;
constexpr qreal PointSizeStep = 0.5;

QString documentTitleOf(const PrintHeading& heading)
{
    return heading.documentTitle.isEmpty() ? DocumentTitle : heading.documentTitle;
}

// In a fixed-pitch font one digit's width stands for any character's, so a line's width is its
// length times this.
qreal charWidth(const QFont& font, QPaintDevice& device)
{
    return QFontMetricsF(font, &device).horizontalAdvance(QLatin1Char('0'));
}

// The largest size, in steps, at which `widest` characters fit the width.
QFont bodyFont(qsizetype widest, qreal width, QPaintDevice& device)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    qreal size = PreferredPointSize;
    font.setPointSizeF(size);
    // An empty widest line needs 0 and returns just below, so the later division by `needed` never
    // meets a zero.
    const qreal needed = static_cast<qreal>(widest) * charWidth(font, device);
    if (needed <= width)
        return font;
    // Widths grow almost linearly with the size: start from the estimate and
    // step down past any rounding of the real metrics.
    size = std::clamp(std::floor(PreferredPointSize * width / needed / PointSizeStep) * PointSizeStep,
                      SmallestPointSize, PreferredPointSize);
    font.setPointSizeF(size);
    // At the smallest size the loop stops even if the line is still too wide; wrapLine() then
    // breaks it.
    while (size > SmallestPointSize && static_cast<qreal>(widest) * charWidth(font, device) > width) {
        size = std::max(SmallestPointSize, size - PointSizeStep);
        font.setPointSizeF(size);
    }
    return font;
}

// Where everything goes on a page, in the device's pixels from the top left
// of its printable area.
struct PageFrame : PageArea {
    // Copies the shared measurements only; frameFor() fills in the fields below.
    explicit PageFrame(const PageArea& area) : PageArea(area) {}
    qreal bodyTop = 0;
    qreal bodyBottom = 0;
    QFont body;
    qreal rowHeight = 0;
    qreal rowAscent = 0;
    int columns = 1;
    int rowsPerPage = 1;
};

PageFrame frameFor(QPaintDevice& device, const QStringList& lines)
{
    PageFrame frame(pageAreaOf(device));
    const qreal gap = frame.headingHeight;
    // The body keeps a gap of one heading height from the header, and likewise from the footer.
    frame.bodyTop = frame.headingHeight + gap;
    frame.bodyBottom = frame.height - frame.headingHeight - gap;

    // The font comes first, as row height, columns and rows per page are all taken from its
    // metrics.
    frame.body = bodyFont(widestLine(lines), frame.width, device);
    const QFontMetricsF body(frame.body, &device);
    frame.rowHeight = body.lineSpacing();
    frame.rowAscent = body.ascent();
    // A partly fitting column is dropped: a width of 1000 with characters of 13 gives 76 columns.
    // At least one remains, so that wrapping can go on.
    frame.columns = std::max(1, static_cast<int>(frame.width / body.horizontalAdvance(QLatin1Char('0'))));
    // Rounded down in the same way, so the last row does not run into the gap above the footer.
    frame.rowsPerPage = std::max(1, static_cast<int>((frame.bodyBottom - frame.bodyTop) / frame.rowHeight));
    return frame;
}

// Without counts the text is empty, and the middle of the header stays blank.
QString countsOf(const PrintHeading& heading)
{
    if (!heading.counts)
        return {};
    return countsText(heading.counts->peoples, heading.counts->cars, heading.counts->heats);
}

void paintFrame(QPainter& painter, const PageFrame& frame, const PrintHeading& heading, int number, int pageCount)
{
    paintPageHeader(painter, frame, {heading.title.isEmpty() ? programName() : heading.title, countsOf(heading),
                                     heading.date},
                    number, pageCount);
    // A rule under the header and over the footer.
    painter.save();
    // Set between save() and restore(), so the thin pen does not reach the text or charts painted
    // afterwards.
    painter.setPen(hairline(*painter.device()));
    // The header ends at one heading height and the body starts at two, so 1.5 puts the rule
    // midway between them. The lower rule mirrors it.
    const qreal ruleOffset = frame.headingHeight * 1.5;
    painter.drawLine(QPointF(0, ruleOffset), QPointF(frame.width, ruleOffset));
    painter.drawLine(QPointF(0, frame.height - ruleOffset), QPointF(frame.width, frame.height - ruleOffset));
    painter.restore();
}

void paintPage(QPainter& painter, const PageFrame& frame, const PrintHeading& heading, const QStringList& rows,
               int number, int pageCount)
{
    paintFrame(painter, frame, heading, number, pageCount);
    // The header and footer leave their own font in the painter, so the body's is set after them.
    painter.setFont(frame.body);
    // drawText() at a point takes the baseline, so the first row starts one ascent below the top
    // of the body.
    qreal baseline = frame.bodyTop + frame.rowAscent;
    for (const QString& row : rows) {
        painter.drawText(QPointF(0, baseline), row);
        baseline += frame.rowHeight;
    }
}

// Lays out and paints the report.
std::optional<UiError> paintReport(QPagedPaintDevice& device, const QStringList& lines,
                                   const PrintHeading& heading, const ChartPages& charts, const QPageRanges& selected,
                                   const DeviceFailures& failures)
{
    // A report without text is refused even when there are charts to print.
    if (reportIsEmpty(lines))
        return UiError(emptyReportMessage());
    const PageFrame frame = frameFor(device, lines);
    const QList<QStringList> pages = paginate(lines, frame.columns, frame.rowsPerPage);
    const int textPages = static_cast<int>(pages.size());
    // Text and chart pages are numbered as one sequence, which the page selection and the footer
    // both use.
    const int count = textPages + static_cast<int>(charts.size());
    return paintChosenPages(
        device, count, selected,
        QStringLiteral("В отчете %1 стр.: выбранных для печати страниц в нем нет.").arg(count), failures,
        [&](QPainter& painter, int number) {
            // With 3 text pages and 2 charts, numbers 1 to 3 are text, and number 4 takes charts[4
            // - 3 - 1], the first chart.
            if (number <= textPages) {
                paintPage(painter, frame, heading, pages[number - 1], number, count);
                return;
            }
            paintFrame(painter, frame, heading, number, count);
            const QRectF body(0, frame.bodyTop, frame.width, frame.bodyBottom - frame.bodyTop);
            painter.save();
            // The chart may change the painter's state freely, as it is restored right after.
            charts[number - textPages - 1](painter, body);
            painter.restore();
        });
}

} // namespace

QString defaultPdfFileName()
{
    return DocumentTitle + QStringLiteral(".pdf");
}

// True also for a list with no lines at all, and for lines holding nothing but white space.
bool reportIsEmpty(const QStringList& lines)
{
    return std::all_of(lines.cbegin(), lines.cend(), [](const QString& line) { return line.trimmed().isEmpty(); });
}

QString emptyReportMessage()
{
    return QStringLiteral("Отчет пуст, печатать нечего. Сначала расставьте участников кнопкой «Расставить».");
}

void useReportPage(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
}

std::optional<UiError> printReport(QPrinter& printer, const QStringList& lines, const PrintHeading& heading,
                                   const ChartPages& charts)
{
    // A name already set on the printer is kept, and so is the creator below.
    if (printer.docName().isEmpty())
        printer.setDocName(documentTitleOf(heading));
    if (printer.creator().isEmpty())
        printer.setCreator(programName());
    const DeviceFailures failures = printerFailures(
        printer, QStringLiteral("Принтер не найден. Подключите принтер или сохраните отчет командой «Экспорт в PDF...»."));
    if (auto failure = paintReport(printer, lines, heading, charts, printer.pageRanges(), failures))
        return failure;
    // The painter may end without complaint while the printer itself is in an error state, so that
    // is checked separately.
    if (printer.printerState() == QPrinter::Error)
        return UiError(failures.finish, UiError::Kind::NotDone);
    return std::nullopt;
}

std::optional<UiError> exportReportPdf(const QString& path, const QStringList& lines, const PrintHeading& heading,
                                       const ChartPages& charts)
{
    // Checked before the file is opened, although paintReport() checks again, so an empty report
    // does not touch the path.
    if (reportIsEmpty(lines))
        return UiError(emptyReportMessage());
    return writePdfAtomically(path, documentTitleOf(heading), [&](QPdfWriter& writer, const DeviceFailures& failures) {
        // Has to come before paintReport(), which measures the page as soon as it lays out the
        // lines.
        useReportPage(writer);
        // The empty page ranges select the whole report.
        return paintReport(writer, lines, heading, charts, {}, failures);
    });
}

} // namespace tarvelon
