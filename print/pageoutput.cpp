/*
 * Supplies what printed documents have in common: page measurements, header and footer, the
 * painting of selected pages, and the wording of device failures. A caller measures the device
 * with pageAreaOf() and then hands a page callback to paintChosenPages(), which runs the painter
 * from begin to end. For a PDF, writePdfAtomically() wraps such painting in a file that is
 * committed only after the painting has succeeded.
 */
#include "print/pageoutput.h"

#include "base/atomicwrite.h"
#include "base/filefailure.h"
#include "base/nativepath.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace tarvelon {

namespace {

constexpr qreal HeadingPointSize = 8.0;

} // namespace

QString programName()
{
    return QStringLiteral("Tarvelon");
}

PageArea pageAreaOf(QPaintDevice& device)
{
    PageArea area;
    area.width = device.width();
    area.height = device.height();
    area.heading = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    area.heading.setPointSizeF(HeadingPointSize);
    // Measured for this device, so the height is in its pixels like the width and height above.
    area.headingHeight = QFontMetricsF(area.heading, &device).height();
    return area;
}

QPen hairline(const QPaintDevice& device)
{
    QPen pen;
    // A point is 1/72 inch, so half of one is dpi / 144: about 4.2 pixels at 600 dpi.
    pen.setWidthF(device.logicalDpiY() / 144.0);
    return pen;
}

void paintPageHeader(QPainter& painter, const PageArea& area, const PageHeader& header, int number, int count)
{
    painter.setFont(area.heading);
    // The three texts share this one band and are kept apart only by their alignment, so long ones
    // can overlap.
    const QRectF top(0, 0, area.width, area.headingHeight);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignTop, header.left);
    painter.drawText(top, Qt::AlignHCenter | Qt::AlignTop, header.centre);
    painter.drawText(top, Qt::AlignRight | Qt::AlignTop, header.date.toString(QStringLiteral("dd.MM.yyyy")));
    const QRectF bottom(0, area.height - area.headingHeight, area.width, area.headingHeight);
    painter.drawText(bottom, Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("Страница %1 из %2").arg(number).arg(count));
}

QString countsText(int peoples, int cars, int heats)
{
    return QStringLiteral("Участников %1, машин %2, заездов %3").arg(peoples).arg(cars).arg(heats);
}

DeviceFailures printerFailures(const QPrinter& printer, const QString& noPrinter)
{
    // Without any printer Qt sets the printer up to write a PDF file of no name.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    const QString where = toFile ? nativeFullPath(printer.outputFileName()) : printer.printerName();
    if (toFile)
        return {QStringLiteral("Не удалось создать файл «%1».").arg(where),
                QStringLiteral("Не удалось записать файл «%1».").arg(where)};
    // Only a printer without a name gets here, since a file has already returned.
    if (where.isEmpty())
        return {noPrinter, noPrinter};
    return {QStringLiteral("Не удалось начать печать на принтере «%1».").arg(where),
            QStringLiteral("Печать на принтере «%1» не удалась.").arg(where)};
}

std::optional<UiError> paintChosenPages(QPagedPaintDevice& device, int count, const QPageRanges& selected,
                                        const QString& noneChosen, const DeviceFailures& failures,
                                        const std::function<void(QPainter&, int number)>& paintPage)
{
    // The pages are gathered before the painter starts, so a selection outside the document
    // returns without starting the device.
    QList<int> chosen;
    for (int number = 1; number <= count; ++number) {
        if (selected.isEmpty() || selected.contains(number))
            chosen.append(number);
    }
    if (chosen.isEmpty())
        return UiError(noneChosen);

    QPainter painter;
    if (!painter.begin(&device))
        return UiError(failures.start, UiError::Kind::NotDone);
    for (const int number : chosen) {
        // begin() already opens the first page, so a new one is started only before the later
        // ones. Choosing pages 2 and 5 calls newPage() once, and the callback still receives 2 and
        // 5.
        if (number != chosen.first())
            device.newPage();
        paintPage(painter, number);
    }
    // Some devices report trouble only when the output is finished, so the result of end() counts
    // as well.
    if (!painter.end())
        return UiError(failures.finish, UiError::Kind::NotDone);
    return std::nullopt;
}

std::optional<UiError> writePdfAtomically(const QString& path, const QString& title, const PdfPainter& paint)
{
    AtomicWrite file(path);
    if (auto failure = file.open())
        return failure;
    {
        // The writer uses the file's device, so this block ends its life before commit(). When
        // painting fails, the function returns without reaching commit().
        QPdfWriter writer(&file.device());
        writer.setTitle(title);
        writer.setCreator(programName());
        // One message serves for both starting and finishing, as the user sees the same failed
        // file.
        const QString failure = QStringLiteral("Не удалось записать PDF в файл «%1».").arg(nativeFullPath(path));
        if (auto problem = paint(writer, {failure, failure}))
            return problem;
    }
    return file.commit();
}

} // namespace tarvelon
