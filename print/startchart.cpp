#include "print/startchart.h"

#include "base/atomicwrite.h"
#include "base/nativepath.h"

#include "engine/chartdata.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <functional>
#include <vector>

namespace tarvelon {

namespace {

const QString ProgramName = QStringLiteral("Tarvelon");
const QString ChartTitle = QStringLiteral("Таблица заездов");

constexpr qreal HeadingPointSize = 8.0;
constexpr qreal LargestPointSize = 10.0;
// Smaller than this is hard to read at a track side.
constexpr qreal SmallestPointSize = 5.5;
// Up to this many cars a portrait page keeps the cells wide enough for names.
constexpr int PortraitCars = 6;

// One page's worth of drawing, run once to count pages and again to paint.
using PagePainter = std::function<void(QPainter&)>;

struct Frame {
    qreal width = 0;
    qreal height = 0;
    QFont heading;
    qreal headingHeight = 0;
    qreal top = 0;    // where the body starts
    qreal bottom = 0; // where it ends
};

Frame frameFor(QPaintDevice& device)
{
    Frame frame;
    frame.width = device.width();
    frame.height = device.height();
    frame.heading = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    frame.heading.setPointSizeF(HeadingPointSize);
    frame.headingHeight = QFontMetricsF(frame.heading, &device).height();
    frame.top = frame.headingHeight * 2.5;
    frame.bottom = frame.height - frame.headingHeight * 2.5;
    return frame;
}

QFont bodyFont(qreal pointSize, bool bold = false)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void paintFrame(QPainter& painter, const Frame& frame, const StartChart& chart, int number, int count)
{
    painter.setFont(frame.heading);
    const QRectF top(0, 0, frame.width, frame.headingHeight);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignTop, ProgramName + QStringLiteral(" — ") + ChartTitle);
    painter.drawText(top, Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Участников %1, машин %2, заездов %3")
                         .arg(chart.params.peoples)
                         .arg(chart.params.cars)
                         .arg(chart.params.heats));
    painter.drawText(top, Qt::AlignRight | Qt::AlignTop, chart.date.toString(QStringLiteral("dd.MM.yyyy")));
    const QRectF bottom(0, frame.height - frame.headingHeight, frame.width, frame.headingHeight);
    painter.drawText(bottom, Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("Страница %1 из %2").arg(number).arg(count));
}

// The table's columns: heat, cars, result; widths in device pixels.
struct TableLayout {
    QFont font;
    QFont bold;
    qreal heatWidth = 0;
    qreal carWidth = 0;
    qreal resultWidth = 0;
    qreal rowHeight = 0;
    qreal headerHeight = 0;
    bool verticalHeaders = false;
};

TableLayout tableLayout(QPaintDevice& device, const Frame& frame, int cars)
{
    TableLayout table;
    // The largest size at which a car's cell holds the widest number and a few letters of a name.
    for (qreal size = LargestPointSize; size >= SmallestPointSize; size -= 0.5) {
        table.font = bodyFont(size);
        const QFontMetricsF metrics(table.font, &device);
        table.heatWidth = metrics.horizontalAdvance(QStringLiteral("Заезд")) + metrics.averageCharWidth() * 2;
        table.resultWidth = std::max(metrics.horizontalAdvance(QStringLiteral("Результат")) * 1.3, frame.width * 0.1);
        table.carWidth = (frame.width - table.heatWidth - table.resultWidth) / std::max(cars, 1);
        if (table.carWidth >= metrics.horizontalAdvance(QStringLiteral("00000000")))
            break;
    }
    table.bold = table.font;
    table.bold.setBold(true);
    const QFontMetricsF metrics(table.bold, &device);
    table.rowHeight = metrics.height() * 1.8;
    // Column titles that do not fit across a narrow column stand upright.
    table.verticalHeaders = metrics.horizontalAdvance(QStringLiteral("Машина %1").arg(cars)) > table.carWidth * 0.95;
    table.headerHeight = table.verticalHeaders
                             ? metrics.horizontalAdvance(QStringLiteral("Машина %1").arg(cars)) + metrics.height()
                             : table.rowHeight;
    return table;
}

void drawCell(QPainter& painter, const QRectF& cell, const QString& text, const QFont& font, bool upright = false)
{
    painter.drawRect(cell);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const qreal pad = metrics.averageCharWidth() * 0.4;
    if (upright) {
        painter.save();
        painter.translate(cell.center());
        painter.rotate(-90);
        const QRectF turned(-cell.height() / 2 + pad, -cell.width() / 2, cell.height() - 2 * pad, cell.width());
        painter.drawText(turned, Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.restore();
        return;
    }
    const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideRight, inner.width()));
}

// Builds the pages of the chart as painters of their bodies.
std::vector<PagePainter> chartPages(QPaintDevice& device, const Frame& frame, const StartChart& chart)
{
    std::vector<PagePainter> pages;
    const int heats = usedHeats(chart.params);
    const int cars = usedCars(chart.params);
    const TableLayout table = tableLayout(device, frame, cars);

    // The table, its header row again on every page.
    const int rowsPerPage =
        std::max(1, static_cast<int>((frame.bottom - frame.top - table.headerHeight) / table.rowHeight));
    for (int first = 1; first <= heats; first += rowsPerPage) {
        const int last = std::min(heats, first + rowsPerPage - 1);
        pages.push_back([&chart, frame, table, cars, first, last](QPainter& painter) {
            qreal y = frame.top;
            qreal x = 0;
            drawCell(painter, QRectF(x, y, table.heatWidth, table.headerHeight), QStringLiteral("Заезд"), table.bold);
            x += table.heatWidth;
            for (int c = 1; c <= cars; ++c, x += table.carWidth)
                drawCell(painter, QRectF(x, y, table.carWidth, table.headerHeight),
                         QStringLiteral("Машина %1").arg(c), table.bold, table.verticalHeaders);
            drawCell(painter, QRectF(x, y, table.resultWidth, table.headerHeight), QStringLiteral("Результат"),
                     table.bold);
            y += table.headerHeight;
            for (int h = first; h <= last; ++h, y += table.rowHeight) {
                x = 0;
                drawCell(painter, QRectF(x, y, table.heatWidth, table.rowHeight), QString::number(h), table.bold);
                x += table.heatWidth;
                for (int c = 1; c <= cars; ++c, x += table.carWidth) {
                    const std::int32_t p = chart.grid->at(h, c);
                    drawCell(painter, QRectF(x, y, table.carWidth, table.rowHeight),
                             p == 0 ? QString() : chart.names.shownAs(p), table.font);
                }
                drawCell(painter, QRectF(x, y, table.resultWidth, table.rowHeight), QString(), table.font);
            }
        });
    }

    // The cards, in columns, none split while it fits on a page.
    const QFont title = bodyFont(10, true);
    const QFont line = bodyFont(9);
    const qreal titleHeight = QFontMetricsF(title, &device).height() * 1.4;
    const qreal lineHeight = QFontMetricsF(line, &device).height() * 1.15;
    const int columns = frame.width > frame.height ? 4 : 3;
    const qreal gap = frame.headingHeight;
    const qreal cardWidth = (frame.width - gap * (columns - 1)) / columns;
    const int linesPerCard = std::max(1, static_cast<int>((frame.bottom - frame.top - titleHeight - gap) / lineHeight));

    struct Placed {
        qreal x, y;
        std::int32_t participant;
        std::vector<Drive> drives;
    };
    std::vector<std::vector<Placed>> cardPages(1);
    std::vector<qreal> columnY(static_cast<std::size_t>(columns), frame.top);
    int column = 0;
    for (const DriverCard& card : driverCards(chart.params, *chart.grid)) {
        for (std::size_t from = 0; from == 0 || from < card.drives.size(); from += static_cast<std::size_t>(linesPerCard)) {
            const auto count = std::min(card.drives.size() - from, static_cast<std::size_t>(linesPerCard));
            const qreal height = titleHeight + lineHeight * static_cast<qreal>(count) + gap * 0.5;
            // Fill column by column, down each page.
            while (columnY[column] + height > frame.bottom && columnY[column] > frame.top) {
                if (++column == columns) {
                    column = 0;
                    cardPages.emplace_back();
                    std::fill(columnY.begin(), columnY.end(), frame.top);
                }
            }
            cardPages.back().push_back(
                {column * (cardWidth + gap), columnY[column], card.participant,
                 std::vector<Drive>(card.drives.begin() + static_cast<std::ptrdiff_t>(from),
                                    card.drives.begin() + static_cast<std::ptrdiff_t>(from + count))});
            columnY[column] += height + gap * 0.5;
            if (card.drives.empty())
                break;
        }
    }
    for (const auto& placed : cardPages) {
        if (placed.empty())
            continue;
        pages.push_back([&chart, placed, title, line, titleHeight, lineHeight, cardWidth, gap](QPainter& painter) {
            for (const Placed& card : placed) {
                const qreal height = titleHeight + lineHeight * static_cast<qreal>(card.drives.size()) + gap * 0.25;
                painter.drawRect(QRectF(card.x, card.y, cardWidth, height));
                const qreal pad = gap * 0.4;
                const QString name = chart.names.nameOf(card.participant);
                const QString heading = name.isEmpty() ? QStringLiteral("Участник %1").arg(card.participant)
                                                       : QStringLiteral("%1 (№ %2)").arg(name).arg(card.participant);
                painter.setFont(title);
                const QFontMetricsF titleMetrics(title, painter.device());
                painter.drawText(QRectF(card.x + pad, card.y, cardWidth - 2 * pad, titleHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter,
                                 titleMetrics.elidedText(heading, Qt::ElideRight, cardWidth - 2 * pad));
                painter.setFont(line);
                qreal y = card.y + titleHeight;
                for (const Drive& drive : card.drives) {
                    painter.drawText(QRectF(card.x + pad, y, cardWidth - 2 * pad, lineHeight),
                                     Qt::AlignLeft | Qt::AlignVCenter,
                                     QStringLiteral("Заезд %1 — машина %2").arg(drive.heat).arg(drive.car));
                    y += lineHeight;
                }
            }
        });
    }
    return pages;
}

std::optional<UiError> paintChart(QPagedPaintDevice& device, const StartChart& chart, const QPageRanges& selected,
                                  const QString& startFailure, const QString& finishFailure)
{
    if (!chart.grid)
        return UiError(QStringLiteral("Нет расстановки: печатать нечего."));
    const Frame frame = frameFor(device);
    const std::vector<PagePainter> pages = chartPages(device, frame, chart);
    const int count = static_cast<int>(pages.size());
    QList<int> chosen;
    for (int number = 1; number <= count; ++number)
        if (selected.isEmpty() || selected.contains(number))
            chosen.append(number);
    if (chosen.isEmpty())
        return UiError(QStringLiteral("В таблице заездов %1 стр.: выбранных для печати страниц в ней нет.").arg(count));
    QPainter painter;
    if (!painter.begin(&device))
        return UiError(startFailure);
    QPen pen = painter.pen();
    pen.setWidthF(device.logicalDpiY() / 144.0);
    for (const int number : chosen) {
        if (number != chosen.first())
            device.newPage();
        painter.setPen(pen);
        paintFrame(painter, frame, chart, number, count);
        pages[number - 1](painter);
    }
    if (!painter.end())
        return UiError(finishFailure);
    return std::nullopt;
}

} // namespace

QString defaultChartFileName()
{
    return ChartTitle + QStringLiteral(".pdf");
}

void useChartPage(QPagedPaintDevice& device, int cars)
{
    const auto orientation = cars > PortraitCars ? QPageLayout::Landscape : QPageLayout::Portrait;
    device.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
}

std::optional<UiError> paintStartChart(QPagedPaintDevice& device, const StartChart& chart, const QPageRanges& selected)
{
    const QString failure = QStringLiteral("Не удалось нарисовать таблицу заездов.");
    return paintChart(device, chart, selected, failure, failure);
}

std::optional<UiError> printStartChart(QPrinter& printer, const StartChart& chart)
{
    if (printer.docName().isEmpty())
        printer.setDocName(ChartTitle);
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    const QString where = toFile ? nativeFullPath(printer.outputFileName()) : printer.printerName();
    const QString start = toFile ? QStringLiteral("Не удалось создать файл «%1».").arg(where)
                                 : QStringLiteral("Не удалось начать печать на принтере «%1».").arg(where);
    const QString finish = toFile ? QStringLiteral("Не удалось записать файл «%1».").arg(where)
                                  : QStringLiteral("Печать на принтере «%1» не удалась.").arg(where);
    if (auto failure = paintChart(printer, chart, printer.pageRanges(), start, finish))
        return failure;
    if (printer.printerState() == QPrinter::Error)
        return UiError(finish);
    return std::nullopt;
}

std::optional<UiError> exportStartChartPdf(const QString& path, const StartChart& chart)
{
    AtomicWrite file(path);
    if (const auto failure = file.open())
        return UiError(QStringLiteral("Не удалось создать файл «%1»: %2.").arg(nativeFullPath(path), failure->reason));
    {
        QPdfWriter writer(&file.device());
        writer.setTitle(ChartTitle);
        writer.setCreator(ProgramName);
        useChartPage(writer, chart.params.cars);
        const QString failure = QStringLiteral("Не удалось записать PDF в файл «%1».").arg(nativeFullPath(path));
        if (auto problem = paintChart(writer, chart, {}, failure, failure))
            return problem;
    }
    if (const auto failure = file.commit())
        return UiError(QStringLiteral("Не удалось записать файл «%1»: %2. Прежний файл, если он был, не изменен.")
                           .arg(nativeFullPath(path), failure->reason));
    return std::nullopt;
}

} // namespace tarvelon
