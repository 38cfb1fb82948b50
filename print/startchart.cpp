#include "print/startchart.h"

#include "engine/chartdata.h"
#include "print/pageoutput.h"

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

const QString ChartTitle = QStringLiteral("Таблица заездов");

constexpr qreal LargestPointSize = 10.0;
// Smaller than this is hard to read at a track side.
constexpr qreal SmallestPointSize = 5.5;
// Up to this many cars a portrait page keeps the cells wide enough for names.
constexpr int PortraitCars = 6;

// One page's worth of drawing, run once to count pages and again to paint.
using PagePainter = std::function<void(QPainter&)>;

struct Frame : PageArea {
    explicit Frame(const PageArea& area) : PageArea(area) {}
    qreal top = 0;    // where the body starts
    qreal bottom = 0; // where it ends
};

Frame frameFor(QPaintDevice& device)
{
    Frame frame(pageAreaOf(device));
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
                                  const DeviceFailures& failures)
{
    if (!chart.grid)
        return UiError(QStringLiteral("Нет расстановки: печатать нечего."));
    const Frame frame = frameFor(device);
    const std::vector<PagePainter> pages = chartPages(device, frame, chart);
    const int count = static_cast<int>(pages.size());
    const PageHeader header{programName() + QStringLiteral(" — ") + ChartTitle,
                            countsText(chart.params.peoples, chart.params.cars, chart.params.heats), chart.date};
    const QPen pen = hairline(device);
    return paintChosenPages(
        device, count, selected,
        QStringLiteral("В таблице заездов %1 стр.: выбранных для печати страниц в ней нет.").arg(count), failures,
        [&](QPainter& painter, int number) {
            painter.setPen(pen);
            paintPageHeader(painter, frame, header, number, count);
            pages[number - 1](painter);
        });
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
    return paintChart(device, chart, selected, {failure, failure});
}

std::optional<UiError> printStartChart(QPrinter& printer, const StartChart& chart)
{
    if (printer.docName().isEmpty())
        printer.setDocName(ChartTitle);
    const DeviceFailures failures = printerFailures(
        printer, QStringLiteral("Принтер не найден. Подключите принтер или сохраните таблицу заездов в PDF "
                                "командой «Таблица заездов...»."));
    if (auto failure = paintChart(printer, chart, printer.pageRanges(), failures))
        return failure;
    if (printer.printerState() == QPrinter::Error)
        return UiError(failures.finish);
    return std::nullopt;
}

std::optional<UiError> exportStartChartPdf(const QString& path, const StartChart& chart)
{
    return writePdfAtomically(path, ChartTitle, [&](QPdfWriter& writer, const DeviceFailures& failures) {
        useChartPage(writer, chart.params.cars);
        return paintChart(writer, chart, {}, failures);
    });
}

} // namespace tarvelon
