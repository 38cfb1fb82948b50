/*
 * Lays out and paints a printable chart of a meeting's heats: a table of heats against cars, then
 * cards that list each participant's drives. chartPages measures everything against the target
 * device and returns a list of painters, one per page, so the number of pages is known before
 * anything is drawn. paintChart hands that list to paintChosenPages, whose callback draws the page
 * header and then the body. The public functions for a ready device, a printer and a PDF differ in
 * how they prepare the device and word its failures. Sizes come from the device, so its page
 * layout has to be set before paintChart runs.
 */
#include "print/startchart.h"

#include "engine/day/chartdata.h"
#include "print/celltext.h"
#include "print/pageoutput.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <set>
#include <functional>
#include <vector>

namespace tarvelon {

namespace {

const QString ChartTitle = QStringLiteral("Таблица заездов");

constexpr qreal LargestPointSize = 10.0;
// Names are wrapped rather than set smaller than this.
constexpr qreal ReadablePointSize = 8.0;
// Smaller than this is hard to read at a track side.
constexpr qreal SmallestPointSize = 5.5;
// Up to this many cars a portrait page keeps the cells wide enough for names.
constexpr int PortraitCars = 6;

// One page's worth of drawing, run once to count pages and again to paint.
using PagePainter = std::function<void(QPainter&)>;

// The page area plus the vertical limits of the body. Until frameFor sets `top` and `bottom` the
// body is empty, from 0 to 0.
struct Frame : PageArea {
    explicit Frame(const PageArea& area) : PageArea(area) {}
    qreal top = 0;    // where the body starts
    qreal bottom = 0; // where it ends
};

Frame frameFor(QPaintDevice& device)
{
    Frame frame(pageAreaOf(device));
    // Two and a half heading heights stay clear above the body and as many below it: with a height
    // of 1000 and a headingHeight of 20 the body runs from 50 to 950.
    frame.top = frame.headingHeight * 2.5;
    frame.bottom = frame.height - frame.headingHeight * 2.5;
    return frame;
}

// The size is in points, so its extent in pixels depends on the device. That is why the font
// metrics here are built with the device and not from the font alone.
QFont bodyFont(qreal pointSize, bool bold = false)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// What a driver's cell and a card's title say: the number always, first, so
// that namesakes are told apart and a cut name never hides whose it is.
QString driverText(const ParticipantNames& names, std::int32_t participant)
{
    // simplified() turns line breaks into spaces and trims the ends, so a name of nothing but
    // spaces counts as no name.
    const QString name = names.nameOf(participant).simplified();
    // The name goes in with the last arg(), so a "%1" inside a name stays as typed.
    return name.isEmpty() ? QString::number(participant) : QStringLiteral("%1 %2").arg(participant).arg(name);
}

// Differs from driverText only for a participant without a name: number 7 gives «Участник 7» here
// and a bare "7" in the table.
QString cardTitle(const ParticipantNames& names, std::int32_t participant)
{
    return names.nameOf(participant).simplified().isEmpty() ? QStringLiteral("Участник %1").arg(participant)
                                                            : driverText(names, participant);
}

// The table's columns: heat, then per car the driver and a box for the place
// the judges write in; widths in device pixels.
struct TableLayout {
    QFont font;
    QFont bold;
    QFont small;
    qreal heatWidth = 0;
    qreal carWidth = 0;   // the driver and the place box together
    qreal placeWidth = 0;
    qreal rowHeight = 0;
    qreal headerHeight = 0;
    int lines = 1;        // lines of text a driver's cell holds
    bool verticalHeaders = false;
};

// The lines the widest of `texts` needs in a driver's cell, or maxLines + 1
// when one does not fit in maxLines (or, `wholeWords`, only with a word split).
int linesNeeded(const QStringList& texts, const QFontMetricsF& metrics, qreal width, int maxLines,
                bool wholeWords = false)
{
    int most = 1;
    for (const QString& text : texts) {
        const CellText cell = fitCellText(text, metrics, width, maxLines);
        // One text that does not fit settles the answer for the whole list, since all the cells
        // share one type size and one number of lines.
        if (cell.cut || (wholeWords && cell.wordBroken))
            return maxLines + 1;
        most = std::max(most, static_cast<int>(cell.lines.size()));
    }
    return most;
}

// Tries type sizes from 10 points down in half points until all the texts fit, in two rounds: 10
// to 8 with two lines, then 10 to 5.5 with three. `table` is overwritten at each size, so it ends
// up holding the size that fitted, or the smallest one when none did.
TableLayout tableLayout(QPaintDevice& device, const Frame& frame, int cars, const QStringList& texts)
{
    // Names wrap to a second line, whole words, before the type gets small;
    // then to a third, splitting words, before it gets smaller still; at the
    // floor what does not fit is cut.
    struct Try {
        int lines;
        qreal smallest;
        bool wholeWords;
    };
    constexpr Try tries[] = {{2, ReadablePointSize, true}, {3, SmallestPointSize, false}};
    TableLayout table;
    bool fits = false;
    for (const Try& attempt : tries) {
        // Halves are exact in binary, so the loop does reach 8.0 and 5.5. The second round starts
        // from 10 again: a list that needs three lines at 9 points is set at 9, not below 8.
        for (qreal size = LargestPointSize; size >= attempt.smallest && !fits; size -= 0.5) {
            table.font = bodyFont(size);
            const QFontMetricsF metrics(table.font, &device);
            // The small type follows the body type but stops at the floor: 10 points give 7, while
            // 7.5 would give 5.25 and is raised to 5.5.
            table.small = bodyFont(std::max(SmallestPointSize, size * 0.7));
            const QFontMetricsF smallMetrics(table.small, &device);
            // Room for the heading or a three-digit heat with its mark, whichever is wider. The
            // two extra characters cover drawCell's padding, 0.8 of a character, and leave some
            // slack for the bold type the column is drawn in.
            table.heatWidth = std::max(metrics.horizontalAdvance(QStringLiteral("Заезд")),
                                       metrics.horizontalAdvance(QStringLiteral("000 ✓")))
                              + metrics.averageCharWidth() * 2;
            table.placeWidth = std::max(metrics.horizontalAdvance(QStringLiteral("000")),
                                        smallMetrics.horizontalAdvance(QStringLiteral("место")) * 1.2);
            // The cars share what the heat column leaves: a width of 900 less 60 gives 7 cars 120
            // each. The max() keeps zero cars from dividing by zero.
            table.carWidth = (frame.width - table.heatWidth) / std::max(cars, 1);
            // The 0.8 of a character is the padding drawDriverCell takes off, 0.4 on each side.
            // Keep the two equal, or names measured here will wrap differently when drawn.
            const qreal textWidth = table.carWidth - table.placeWidth - metrics.averageCharWidth() * 0.8;
            // A size at which a four-digit number and five letters do not fit on one line is
            // passed over without measuring the names; `lines` then keeps its earlier value.
            if (textWidth < metrics.horizontalAdvance(QStringLiteral("0000 Ааааа")))
                continue;
            table.lines = linesNeeded(texts, metrics, textWidth, attempt.lines, attempt.wholeWords);
            fits = table.lines <= attempt.lines;
        }
        if (fits)
            break;
    }
    // When no size fitted, linesNeeded has answered 4, one more than the limit of 3. Cells then
    // get 3 lines and the excess is cut.
    table.lines = std::min(table.lines, tries[std::size(tries) - 1].lines);
    table.bold = table.font;
    table.bold.setBold(true);
    const QFontMetricsF metrics(table.bold, &device);
    // The extra 0.8 is the space above and below the text together: a cell of two lines is 2.8
    // line heights tall.
    table.rowHeight = metrics.height() * (table.lines + 0.8);
    // Column titles that do not fit across a narrow column stand upright.
    const qreal titleWidth = metrics.horizontalAdvance(QStringLiteral("Машина %1").arg(cars));
    // Measured with the number of the last car, as «Машина 12» is wider than «Машина 1», so that
    // one choice holds for all the columns. Only the driver's part of the column counts, because
    // the place box has a title of its own.
    table.verticalHeaders = titleWidth > (table.carWidth - table.placeWidth) * 0.95;
    table.headerHeight = table.verticalHeaders ? titleWidth + metrics.height() : metrics.height() * 1.8;
    return table;
}

// Draws the border and one line of text. Level text that is too long ends in an ellipsis; upright
// text is not shortened and relies on headerHeight being taken from the title's width.
void drawCell(QPainter& painter, const QRectF& cell, const QString& text, const QFont& font, bool upright = false)
{
    painter.drawRect(cell);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const qreal pad = metrics.averageCharWidth() * 0.4;
    if (upright) {
        painter.save();
        // With the origin at the cell's centre and the axes turned by -90 degrees, the text reads
        // from bottom to top. The cell's height becomes the line's length, hence the swapped sides
        // in `turned`. restore() brings the axes back for the next cell.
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

// A driver's cell: their number and name on up to `lines` lines, and at its
// right the box for the place.
void drawDriverCell(QPainter& painter, const QRectF& cell, const QString& text, const TableLayout& table)
{
    painter.drawRect(cell);
    painter.drawRect(QRectF(cell.right() - table.placeWidth, cell.top(), table.placeWidth, cell.height()));
    // A place nobody drives in still gets its borders, so the grid stays whole.
    if (text.isEmpty())
        return;
    painter.setFont(table.font);
    const QFontMetricsF metrics(table.font, painter.device());
    const qreal pad = metrics.averageCharWidth() * 0.4;
    const QRectF inner = cell.adjusted(pad, 0, -table.placeWidth - pad, 0);
    // Wraps the text again with the font, width and line limit that tableLayout measured with, so
    // the lines come out as they were counted there.
    const CellText fitted = fitCellText(text, metrics, inner.width(), table.lines);
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, fitted.lines.join(u'\n'));
}

// Builds the pages of the chart as painters of their bodies.
std::vector<PagePainter> chartPages(QPaintDevice& device, const Frame& frame, const StartChart& chart)
{
    std::vector<PagePainter> pages;
    const int heats = usedHeats(chart.params);
    const int cars = usedCars(chart.params);
    QStringList texts;
    for (std::int32_t p = 1; p <= chart.params.peoples; ++p)
        texts << driverText(chart.names, p);
    const TableLayout table = tableLayout(device, frame, cars, texts);

    // The table, its header row again on every page.
    const int rowsPerPage =
        std::max(1, static_cast<int>((frame.bottom - frame.top - table.headerHeight) / table.rowHeight));
    // rowsPerPage is at least 1, so the loop moves on even if a row is taller than the body. With
    // 25 heats and 10 rows a page the pages hold 1 to 10, 11 to 20 and 21 to 25.
    for (int first = 1; first <= heats; first += rowsPerPage) {
        const int last = std::min(heats, first + rowsPerPage - 1);
        pages.push_back([&chart, frame, table, cars, first, last](QPainter& painter) {
            qreal y = frame.top;
            qreal x = 0;
            drawCell(painter, QRectF(x, y, table.heatWidth, table.headerHeight), QStringLiteral("Заезд"), table.bold);
            x += table.heatWidth;
            for (int c = 1; c <= cars; ++c, x += table.carWidth) {
                drawCell(painter, QRectF(x, y, table.carWidth - table.placeWidth, table.headerHeight),
                         QStringLiteral("Машина %1").arg(c), table.bold, table.verticalHeaders);
                drawCell(painter, QRectF(x + table.carWidth - table.placeWidth, y, table.placeWidth, table.headerHeight),
                         QStringLiteral("место"), table.small, table.verticalHeaders);
            }
            y += table.headerHeight;
            for (int h = first; h <= last; ++h, y += table.rowHeight) {
                x = 0;
                const bool raced = h <= chart.racedHeats;
                // Filled before the row's cells are drawn, or it would cover their borders and
                // text.
                if (raced) // shaded, so the judges see at a glance where the day stands
                    painter.fillRect(QRectF(0, y, frame.width, table.rowHeight), QColor(225, 225, 225));
                drawCell(painter, QRectF(x, y, table.heatWidth, table.rowHeight),
                         raced ? QStringLiteral("%1 ✓").arg(h) : QString::number(h), table.bold);
                x += table.heatWidth;
                for (int c = 1; c <= cars; ++c, x += table.carWidth) {
                    // Zero in the grid means that nobody drives this car in this heat.
                    const std::int32_t p = chart.grid->at(h, c);
                    drawDriverCell(painter, QRectF(x, y, table.carWidth, table.rowHeight),
                                   p == 0 ? QString() : driverText(chart.names, p), table);
                }
            }
        });
    }

    // The cards, in columns, none split while it fits on a page.
    const QFont title = bodyFont(10, true);
    const QFont line = bodyFont(9);
    const int columns = frame.width > frame.height ? 4 : 3;
    const qreal gap = frame.headingHeight;
    const qreal cardWidth = (frame.width - gap * (columns - 1)) / columns;
    // The text width inside a card, with the same padding of 0.4 of a gap on each side that the
    // painter uses below.
    const qreal titleWidth = cardWidth - 2 * gap * 0.4;
    QStringList titles;
    for (std::int32_t p = 1; p <= chart.params.peoples; ++p)
        titles << cardTitle(chart.names, p);
    const QFontMetricsF titleMetrics(title, &device);
    // linesNeeded answers 3 when a title does not fit in two lines; the title area still gets two
    // and the title is cut when painted.
    const int titleLines = std::min(2, linesNeeded(titles, titleMetrics, titleWidth, 2));
    const qreal titleHeight = titleMetrics.height() * (titleLines + 0.4);
    const qreal lineHeight = QFontMetricsF(line, &device).height() * 1.15;
    // What a whole empty column can hold under one title. A body of 900 with a title of 40, a gap
    // of 20 and lines of 18 leaves 840, so 46 lines. The max() keeps the loop below from stepping
    // by zero.
    const int linesPerCard = std::max(1, static_cast<int>((frame.bottom - frame.top - titleHeight - gap) / lineHeight));

    // One card, or one piece of a long card, at its place on the page.
    struct Placed {
        qreal x, y;
        std::int32_t participant;
        std::vector<Drive> drives;
    };
    // Starts with one empty page so that back() is valid for the first card.
    std::vector<std::vector<Placed>> cardPages(1);
    // The next free height in each column of the current page.
    std::vector<qreal> columnY(static_cast<std::size_t>(columns), frame.top);
    int column = 0;
    for (const DriverCard& card : driverCards(chart.params, *chart.grid)) {
        // Cuts a long card into pieces, each under the full title: 25 drives at 10 lines a piece
        // give 10, 10 and 5. The `from == 0` test lets a participant with no drives through once,
        // for a card that is only a title.
        for (std::size_t from = 0; from == 0 || from < card.drives.size(); from += static_cast<std::size_t>(linesPerCard)) {
            const auto count = std::min(card.drives.size() - from, static_cast<std::size_t>(linesPerCard));
            const qreal height = titleHeight + lineHeight * static_cast<qreal>(count) + gap * 0.5;
            // Fill column by column, down each page.
            while (columnY[column] + height > frame.bottom && columnY[column] > frame.top) {
                // A column is left only when it already holds something, so a card too tall for
                // any column is put at the top of one and the loop ends. After the last column a
                // new page begins with all its columns empty.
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
        pages.push_back([&chart, placed, title, line, titleHeight, titleLines, lineHeight, cardWidth,
                         gap](QPainter& painter) {
            for (const Placed& card : placed) {
                // Placement reserved half a gap inside the card and half a gap after it. The
                // border takes only a quarter, so 0.75 of a gap shows between cards.
                const qreal height = titleHeight + lineHeight * static_cast<qreal>(card.drives.size()) + gap * 0.25;
                painter.drawRect(QRectF(card.x, card.y, cardWidth, height));
                const qreal pad = gap * 0.4;
                painter.setFont(title);
                const QFontMetricsF metrics(title, painter.device());
                const CellText heading =
                    fitCellText(cardTitle(chart.names, card.participant), metrics, cardWidth - 2 * pad, titleLines);
                painter.drawText(QRectF(card.x + pad, card.y, cardWidth - 2 * pad, titleHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter, heading.lines.join(u'\n'));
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

// The participants still in the meeting are those who drive in a heat not
// yet run; those who left drive in none.
QString headerCounts(const StartChart& chart)
{
    const int heats = usedHeats(chart.params);
    const int raced = std::clamp(chart.racedHeats, 0, heats);
    // After the last heat there is none left to gather drivers from, and the count would come out
    // as zero.
    if (raced == 0 || raced == heats)
        return countsText(chart.params.peoples, chart.params.cars, chart.params.heats);
    std::set<std::int32_t> present;
    for (int h = raced + 1; h <= heats; ++h)
        for (int c = 1; c <= usedCars(chart.params); ++c)
            if (chart.grid->at(h, c) != 0)
                present.insert(chart.grid->at(h, c));
    return countsText(static_cast<int>(present.size()), chart.params.cars, chart.params.heats)
           + QStringLiteral(", проведено %1").arg(raced);
}

std::optional<UiError> paintChart(QPagedPaintDevice& device, const StartChart& chart, const QPageRanges& selected,
                                  const DeviceFailures& failures)
{
    // Has to come first: both chartPages and headerCounts read through the grid pointer.
    if (!chart.grid)
        return UiError(QStringLiteral("Нет расстановки: печатать нечего."));
    const Frame frame = frameFor(device);
    const std::vector<PagePainter> pages = chartPages(device, frame, chart);
    const int count = static_cast<int>(pages.size());
    const QString title = chart.names.title().isEmpty() ? programName() : chart.names.title();
    const PageHeader header{title + QStringLiteral(" — ") + ChartTitle, headerCounts(chart), chart.date};
    const QPen pen = hairline(device);
    return paintChosenPages(
        device, count, selected,
        QStringLiteral("В таблице заездов %1 стр.: выбранных для печати страниц в ней нет.").arg(count), failures,
        [&](QPainter& painter, int number) {
            // QPainter draws text as well as borders with the pen, so this one line governs both.
            painter.setPen(pen);
            paintPageHeader(painter, frame, header, number, count);
            // Page numbers start at 1, the list at 0.
            pages[number - 1](painter);
        });
}

} // namespace

QString defaultChartFileName()
{
    return ChartTitle + QStringLiteral(".pdf");
}

// Six cars still give portrait, seven give landscape. Call it before painting, as the layout is
// measured from the device's page.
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
    // A document name set by the caller is kept.
    if (printer.docName().isEmpty())
        printer.setDocName(ChartTitle);
    const DeviceFailures failures = printerFailures(
        printer, QStringLiteral("Принтер не найден. Подключите принтер или сохраните таблицу заездов в PDF "
                                "командой «Таблица заездов...»."));
    if (auto failure = paintChart(printer, chart, printer.pageRanges(), failures))
        return failure;
    // Painting may end without a failure while the printer itself has gone into the error state,
    // so that is asked separately afterwards.
    if (printer.printerState() == QPrinter::Error)
        return UiError(failures.finish, UiError::Kind::NotDone);
    return std::nullopt;
}

std::optional<UiError> exportStartChartPdf(const QString& path, const StartChart& chart)
{
    return writePdfAtomically(path, ChartTitle, [&](QPdfWriter& writer, const DeviceFailures& failures) {
        // The writer needs its page set before paintChart measures it. The empty range passed next
        // selects no particular pages, so the whole chart is written.
        useChartPage(writer, chart.params.cars);
        return paintChart(writer, chart, {}, failures);
    });
}

} // namespace tarvelon
