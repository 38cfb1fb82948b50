#include "print/reportprinter.h"

#include "base/atomicwrite.h"
#include "base/nativepath.h"
#include "print/reportlayout.h"

#include <QDir>
#include <QFileInfo>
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

const QString ProgramName = QStringLiteral("Tarvelon");
const QString DocumentTitle = QStringLiteral("Стартовая решетка");

constexpr qreal PreferredPointSize = 10.0;
// Below this the numbers are hard to tell apart on paper; a wider line wraps instead.
constexpr qreal SmallestPointSize = 7.0;
constexpr qreal PointSizeStep = 0.5;
constexpr qreal HeadingPointSize = 8.0;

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
    const qreal needed = static_cast<qreal>(widest) * charWidth(font, device);
    if (needed <= width)
        return font;
    // Widths grow almost linearly with the size: start from the estimate and
    // step down past any rounding of the real metrics.
    size = std::clamp(std::floor(PreferredPointSize * width / needed / PointSizeStep) * PointSizeStep,
                      SmallestPointSize, PreferredPointSize);
    font.setPointSizeF(size);
    while (size > SmallestPointSize && static_cast<qreal>(widest) * charWidth(font, device) > width) {
        size = std::max(SmallestPointSize, size - PointSizeStep);
        font.setPointSizeF(size);
    }
    return font;
}

// Where everything goes on a page, in the device's pixels from the top left
// of its printable area.
struct PageFrame {
    qreal width = 0;
    qreal height = 0;
    QFont heading;
    qreal headingHeight = 0;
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
    PageFrame frame;
    frame.width = device.width();
    frame.height = device.height();

    frame.heading = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    frame.heading.setPointSizeF(HeadingPointSize);
    frame.headingHeight = QFontMetricsF(frame.heading, &device).height();
    const qreal gap = frame.headingHeight;
    frame.bodyTop = frame.headingHeight + gap;
    frame.bodyBottom = frame.height - frame.headingHeight - gap;

    frame.body = bodyFont(widestLine(lines), frame.width, device);
    const QFontMetricsF body(frame.body, &device);
    frame.rowHeight = body.lineSpacing();
    frame.rowAscent = body.ascent();
    frame.columns = std::max(1, static_cast<int>(frame.width / body.horizontalAdvance(QLatin1Char('0'))));
    frame.rowsPerPage = std::max(1, static_cast<int>((frame.bodyBottom - frame.bodyTop) / frame.rowHeight));
    return frame;
}

QString countsText(const PrintHeading& heading)
{
    if (!heading.counts)
        return {};
    return QStringLiteral("Участников %1, машин %2, заездов %3")
        .arg(heading.counts->peoples)
        .arg(heading.counts->cars)
        .arg(heading.counts->heats);
}

void paintPage(QPainter& painter, const PageFrame& frame, const PrintHeading& heading, const QStringList& rows,
               int number, qsizetype pageCount)
{
    // A hairline of half a point under the header and over the footer.
    QPen rule = painter.pen();
    rule.setWidthF(painter.device()->logicalDpiY() / 144.0);

    painter.setFont(frame.heading);
    const QRectF top(0, 0, frame.width, frame.headingHeight);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignTop, ProgramName);
    painter.drawText(top, Qt::AlignHCenter | Qt::AlignTop, countsText(heading));
    painter.drawText(top, Qt::AlignRight | Qt::AlignTop, heading.date.toString(QStringLiteral("dd.MM.yyyy")));
    const QRectF bottom(0, frame.height - frame.headingHeight, frame.width, frame.headingHeight);
    painter.drawText(bottom, Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("Страница %1 из %2").arg(number).arg(pageCount));
    painter.save();
    painter.setPen(rule);
    const qreal ruleOffset = frame.headingHeight * 1.5;
    painter.drawLine(QPointF(0, ruleOffset), QPointF(frame.width, ruleOffset));
    painter.drawLine(QPointF(0, frame.height - ruleOffset), QPointF(frame.width, frame.height - ruleOffset));
    painter.restore();

    painter.setFont(frame.body);
    qreal baseline = frame.bodyTop + frame.rowAscent;
    for (const QString& row : rows) {
        painter.drawText(QPointF(0, baseline), row);
        baseline += frame.rowHeight;
    }
}

// What to tell the user when the device refuses to start, or to finish.
struct DeviceFailures {
    QString start;
    QString finish;
};

// Lays out and paints the report.
std::optional<UiError> paintReport(QPagedPaintDevice& device, const QStringList& lines,
                                   const PrintHeading& heading, const QPageRanges& selected,
                                   const DeviceFailures& failures)
{
    if (reportIsEmpty(lines))
        return UiError(emptyReportMessage());
    const PageFrame frame = frameFor(device, lines);
    const QList<QStringList> pages = paginate(lines, frame.columns, frame.rowsPerPage);

    QList<int> chosen;
    for (int number = 1; number <= pages.size(); ++number) {
        if (selected.isEmpty() || selected.contains(number))
            chosen.append(number);
    }
    if (chosen.isEmpty())
        return UiError(QStringLiteral("В отчете %1 стр.: выбранных для печати страниц в нем нет.").arg(pages.size()));

    QPainter painter;
    if (!painter.begin(&device))
        return UiError(failures.start);
    for (const int number : chosen) {
        if (number != chosen.first())
            device.newPage();
        paintPage(painter, frame, heading, pages[number - 1], number, pages.size());
    }
    if (!painter.end())
        return UiError(failures.finish);
    return std::nullopt;
}

QString whyNotCreated(const QString& path, const QString& systemReason)
{
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (target.isDir())
        return QStringLiteral("по этому пути находится папка");
    if (!folder.exists())
        return QStringLiteral("папки «%1» нет").arg(nativeFullPath(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("«%1» - это файл, а не папка").arg(nativeFullPath(folder.filePath()));
    if (!folder.isWritable())
        return QStringLiteral("нет права записи в папку «%1»").arg(nativeFullPath(folder.filePath()));
    if (target.exists() && !target.isWritable())
        return QStringLiteral("файл защищен от записи");
    return systemReason;
}

} // namespace

QString defaultPdfFileName()
{
    return DocumentTitle + QStringLiteral(".pdf");
}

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

std::optional<UiError> printReport(QPrinter& printer, const QStringList& lines, const PrintHeading& heading)
{
    if (printer.docName().isEmpty())
        printer.setDocName(DocumentTitle);
    if (printer.creator().isEmpty())
        printer.setCreator(ProgramName);

    // Without any printer Qt sets the printer up to write a PDF file of no name.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    const QString where = toFile ? nativeFullPath(printer.outputFileName()) : printer.printerName();
    DeviceFailures failures;
    if (toFile) {
        failures.start = QStringLiteral("Не удалось создать файл «%1».").arg(where);
        failures.finish = QStringLiteral("Не удалось записать файл «%1».").arg(where);
    } else if (where.isEmpty()) {
        failures.start = QStringLiteral(
            "Принтер не найден. Подключите принтер или сохраните отчет командой «Экспорт в PDF...».");
        failures.finish = failures.start;
    } else {
        failures.start = QStringLiteral("Не удалось начать печать на принтере «%1».").arg(where);
        failures.finish = QStringLiteral("Печать на принтере «%1» не удалась.").arg(where);
    }

    if (auto failure = paintReport(printer, lines, heading, printer.pageRanges(), failures))
        return failure;
    if (printer.printerState() == QPrinter::Error)
        return UiError(failures.finish);
    return std::nullopt;
}

std::optional<UiError> exportReportPdf(const QString& path, const QStringList& lines, const PrintHeading& heading)
{
    if (reportIsEmpty(lines))
        return UiError(emptyReportMessage());
    AtomicWrite file(path);
    if (const auto failure = file.open())
        return UiError(QStringLiteral("Не удалось создать файл «%1»: %2.")
                           .arg(nativeFullPath(path), whyNotCreated(path, failure->reason)));
    {
        QPdfWriter writer(&file.device());
        writer.setTitle(DocumentTitle);
        writer.setCreator(ProgramName);
        useReportPage(writer);
        const QString failure = QStringLiteral("Не удалось записать PDF в файл «%1».").arg(nativeFullPath(path));
        if (auto problem = paintReport(writer, lines, heading, {}, {failure, failure}))
            return problem;
    }
    if (const auto failure = file.commit()) {
        return UiError(QStringLiteral("Не удалось записать файл «%1»: %2. Прежний файл, если он был, не изменен.")
                           .arg(nativeFullPath(path), failure->reason));
    }
    return std::nullopt;
}

} // namespace tarvelon
