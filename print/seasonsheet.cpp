/*
 * Measures a championship table, divides it into pages and paints them on a printer, a preview
 * device or a PDF. The three public entries differ in how they prepare the device and report
 * failures, and all end in paintSheet. There the fonts and column widths are settled first, then
 * the list of pages, since the page division needs the row height and the number of rounds in a
 * band. Each page holds only index ranges into the table and the legend, so a chosen page can be
 * painted without the ones before it. Layout and painting must therefore be given the same table
 * and the same legend lines.
 */
#include "print/seasonsheet.h"

#include "print/pageoutput.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvelon {

namespace {

// Serves as the second half of the page header, the print job's name, the PDF's title and the stem
// of the file name.
const QString SheetTitle = QStringLiteral("Чемпионат");

constexpr qreal LargestPointSize = 10.0;
// Smaller than this is hard to read on a club's notice board; more rounds
// than fit at this size go on in bands.
constexpr qreal SmallestPointSize = 6.0;
// Up to this many rounds a portrait page keeps the names readable.
constexpr int PortraitRounds = 8;
// Names wider than this share of the page are cut, to leave room for the rounds.
constexpr qreal MostNameShare = 0.3;

// Grey for what does not count towards the total: dropped or missed rounds, and the dates in the
// header row.
const QColor Faint(105, 105, 105);
const QColor Stripe(238, 238, 238);

QFont bodyFont(qreal pointSize, bool bold = false)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// Brackets go round whatever the cell shows, so a dropped 93 gives "(93)" and a dropped absence
// gives "(—)".
QString cellText(const SeasonCell& cell)
{
    const QString value = cell.attended ? QString::number(cell.points) : QStringLiteral("—");
    return cell.dropped ? QStringLiteral("(%1)").arg(value) : value;
}

// A string that is not an ISO date gives an invalid QDate, and callers test isValid() before they
// format it.
QDate dateOf(const std::string& iso)
{
    return QDate::fromString(text(iso), Qt::ISODate);
}

// The page area with the strip between top and bottom that the table and legend may fill. Both are
// zero until paintSheet sets them, which it does before the layout and the page division.
struct Frame : PageArea {
    explicit Frame(const PageArea& area) : PageArea(area) {}
    qreal top = 0;
    qreal bottom = 0;
};

// Column widths in device pixels, the fonts, and how many rounds a band holds.
struct Layout {
    QFont font;
    QFont bold;
    QFont small;
    // Space kept free on each side of a cell's text; it follows the font size.
    qreal pad = 0;
    qreal placeWidth = 0;
    qreal nameWidth = 0;
    qreal roundWidth = 0;
    qreal totalWidth = 0;
    // The column for the rule that decided the place.
    qreal ruleWidth = 0;
    qreal rowHeight = 0;
    qreal headerLine = 0; // the first line of the header row: titles and round numbers
    // headerLine plus a line in the small font for the round's date.
    qreal headerHeight = 0;
    qreal lineHeight = 0; // of the list of rounds under the table
    int roundsPerBand = 1;
};

// Tries the sizes from 10 down to 6 points in half-point steps and stops at the first where every
// round fits across the page. If none does, the values of the last pass stay, so the table is set
// at 6 points and split into bands. Widths are measured against the device itself, so they hold
// for its resolution only.
Layout layoutFor(QPaintDevice& device, const Frame& frame, const SeasonTable& table)
{
    const int rounds = static_cast<int>(table.rounds.size());
    Layout layout;
    qreal nameWanted = 0;
    // Halves are exact in floating point, so the last pass runs at exactly 6.0 and is not lost to
    // rounding.
    for (qreal size = LargestPointSize; size >= SmallestPointSize; size -= 0.5) {
        layout.font = bodyFont(size);
        layout.bold = bodyFont(size, true);
        // At 10 points the dates are set in 8; from 7.5 points down the minimum of 6 takes over.
        layout.small = bodyFont(std::max(SmallestPointSize, size * 0.8));
        const QFontMetricsF metrics(layout.font, &device);
        const QFontMetricsF bold(layout.bold, &device);
        const QFontMetricsF small(layout.small, &device);
        layout.pad = metrics.averageCharWidth() * 0.6;
        // Both sides, and a little more so that rounding never cuts a title.
        const qreal pads = 2.5 * layout.pad;
        // Wide enough for the title or a three-digit place, whichever is wider; the samples below
        // work the same way for points, dates and totals.
        layout.placeWidth = std::max(bold.horizontalAdvance(QStringLiteral("Место")), metrics.horizontalAdvance(QStringLiteral("000"))) + pads;
        layout.roundWidth = std::max({metrics.horizontalAdvance(QStringLiteral("(100)")),
                                      small.horizontalAdvance(QStringLiteral("00.00.00")),
                                      bold.horizontalAdvance(QStringLiteral("00"))}) + pads;
        layout.totalWidth =
            std::max(bold.horizontalAdvance(QStringLiteral("Итого")), bold.horizontalAdvance(QStringLiteral("0000"))) + pads;
        layout.ruleWidth = bold.horizontalAdvance(QStringLiteral("Решило"));
        nameWanted = bold.horizontalAdvance(QStringLiteral("Имя"));
        for (const SeasonRow& row : table.rows) {
            layout.ruleWidth = std::max(layout.ruleWidth, metrics.horizontalAdvance(text(seasonRuleText(row.decidedBy))));
            nameWanted = std::max(nameWanted, metrics.horizontalAdvance(text(row.name)));
        }
        layout.ruleWidth += pads;
        // The cap can make the column narrower than the longest name; drawText then ends that name
        // with an ellipsis.
        nameWanted = std::min(nameWanted + pads, frame.width * MostNameShare);
        const qreal fixed = layout.placeWidth + layout.totalWidth + layout.ruleWidth;
        layout.nameWidth = nameWanted;
        // All rounds in one band, which is what stands if the loop stops here. It is at least 1
        // because pagesFor divides by it.
        layout.roundsPerBand = std::max(1, rounds);
        if (fixed + nameWanted + rounds * layout.roundWidth <= frame.width)
            break;
        // At the smallest size the rounds that do not fit go on in bands.
        // The bands share the rounds evenly, rather than a last band of one or two.
        const int fit = std::max(1, static_cast<int>((frame.width - fixed - nameWanted) / layout.roundWidth));
        // Both divisions round up. With 20 rounds and room for 9, bands is 28 / 9 = 3 and a band
        // takes 22 / 3 = 7 rounds, so the pages show 7, 7 and 6 instead of 9, 9 and 2.
        const int bands = (rounds + fit - 1) / fit;
        layout.roundsPerBand = (rounds + bands - 1) / bands;
    }
    // The loop's metrics are gone by now, so they are made again from the fonts it settled on.
    const QFontMetricsF metrics(layout.font, &device);
    const QFontMetricsF bold(layout.bold, &device);
    const QFontMetricsF small(layout.small, &device);
    layout.rowHeight = metrics.height() * 1.45;
    layout.headerLine = bold.height() + layout.pad;
    layout.headerHeight = layout.headerLine + small.height() + layout.pad;
    layout.lineHeight = metrics.height() * 1.25;
    return layout;
}

// The lines under the table: the rounds, and what the marks mean.
QStringList legendLines(const SeasonTable& table)
{
    QStringList lines{QStringLiteral("Этапы:")};
    for (std::size_t r = 0; r < table.rounds.size(); ++r) {
        const QDate date = dateOf(table.rounds[r].date);
        QString line = QStringLiteral("%1. %2").arg(r + 1).arg(date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy"))
                                                                              : QStringLiteral("без даты"));
        const SeasonTable::Round& round = table.rounds[r];
        // The round's own name comes first, then its tidied title; if both turn out empty the line
        // ends after the date, without a dash.
        if (const QString name = text(round.name.empty() ? tidiedName(round.title) : round.name); !name.isEmpty())
            line += QStringLiteral(" — ") + name;
        if (round.unfinished)
            line += QStringLiteral(" (не окончен)");
        lines << line;
    }
    // The empty string leaves a blank line between the rounds and the notes.
    lines << QString() << QStringLiteral("В скобках — этапы не в зачете; «—» — не участвовал.");
    if (const std::string leftOut = leftOutText(table); !leftOut.empty())
        lines << text(leftOut);
    return lines;
}

// One page: a band of rounds for some rows (or none), then some lines of the legend.
struct Page {
    // -1 marks a page without a table, which carries legend lines only.
    int band = -1;
    // Both ranges leave out their end: rows firstRow to endRow - 1, lines firstLine to endLine -
    // 1. Equal ends mean nothing to paint.
    int firstRow = 0;
    int endRow = 0;
    int firstLine = 0;
    int endLine = 0;
    qreal legendTop = 0;
};

// Lists the table pages first, all bands of one group of rows before the next group, then fits the
// legend in after them. With 50 rows, 30 to a page and 2 bands, the pages are rows 1–30 in band 0
// and band 1, then rows 31–50 in band 0 and band 1.
std::vector<Page> pagesFor(const Frame& frame, const Layout& layout, const SeasonTable& table, int legendSize)
{
    std::vector<Page> pages;
    const int rows = static_cast<int>(table.rows.size());
    const int rounds = static_cast<int>(table.rounds.size());
    const int bands = std::max(1, (rounds + layout.roundsPerBand - 1) / layout.roundsPerBand);
    // At least one row a page, however little room there is; with zero the loop below would not
    // advance.
    const int rowsPerPage =
        std::max(1, static_cast<int>((frame.bottom - frame.top - layout.headerHeight) / layout.rowHeight));
    // The test for first == 0 gives a table without rows its page too, with the header row alone.
    for (int first = 0; first == 0 || first < rows; first += rowsPerPage)
        for (int band = 0; band < bands; ++band)
            pages.push_back({band, first, std::min(rows, first + rowsPerPage), 0, 0, 0});
    // The legend goes on under the last table, then on pages of its own.
    const Page& last = pages.back();
    // Leaves one line free under the last row. It is worked out before the loop, where push_back
    // may move the pages and leave the reference to the last one dangling.
    qreal top = frame.top + layout.headerHeight + (last.endRow - last.firstRow) * layout.rowHeight + layout.lineHeight;
    for (int line = 0; line < legendSize;) {
        // True for a legend page that has no lines yet. Such a page must take a line even if none
        // fits, or the loop would add pages for ever.
        const bool fresh = pages.back().band < 0 && pages.back().endLine == pages.back().firstLine;
        // Zero or negative when the table reaches the foot of the page, which sends the legend to
        // a new page.
        int fit = static_cast<int>((frame.bottom - top) / layout.lineHeight);
        // The heading of the list alone at the foot of a page helps no one.
        const int least = line == 0 ? std::min(legendSize, 3) : 1;
        if (fit < least && !fresh) {
            pages.push_back({-1, 0, 0, line, line, frame.top});
            top = frame.top;
            continue;
        }
        Page& page = pages.back();
        page.firstLine = line;
        page.legendTop = top;
        page.endLine = std::min(legendSize, line + std::max(fit, 1));
        line = page.endLine;
        // Marks the page as full, so any lines left over find no room and open the next page.
        top = frame.bottom;
    }
    return pages;
}

// Draws one line of text, centred vertically and cut with an ellipsis to the width between the
// pads. The painter's state is saved and restored, so the pen for the cell borders outlives the
// text's colour.
void drawText(QPainter& painter, const QRectF& cell, const QString& value, const QFont& font, Qt::Alignment align,
              qreal pad, const QColor& color = Qt::black)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
    painter.drawText(inner, align | Qt::AlignVCenter,
                     QFontMetricsF(font, painter.device()).elidedText(value, Qt::ElideRight, inner.width()));
    painter.restore();
}

// Paints the header row and the page's rows for one band. The columns are added in the order
// place, name, rounds, total, rule; the header and each row walk them with the counter c in that
// same order, so a new column has to go into all three places.
void paintTable(QPainter& painter, const Frame& frame, const Layout& layout, const SeasonTable& table, const Page& page)
{
    const int rounds = static_cast<int>(table.rounds.size());
    const int firstRound = page.band * layout.roundsPerBand;
    // The last band may be shorter: with 20 rounds and 7 to a band, band 2 covers indexes 14 to
    // 19.
    const int endRound = std::min(rounds, firstRound + layout.roundsPerBand);
    struct Column {
        qreal x;
        qreal width;
    };
    std::vector<Column> columns;
    qreal x = 0;
    const auto add = [&](qreal width) {
        columns.push_back({x, width});
        x += width;
    };
    add(layout.placeWidth);
    add(layout.nameWidth);
    for (int r = firstRound; r < endRound; ++r)
        add(layout.roundWidth);
    add(layout.totalWidth);
    add(layout.ruleWidth);
    const qreal width = x;

    qreal y = frame.top;
    // Captures y by reference and relies on it staying at the top of the table until the whole
    // header row is drawn.
    const auto headerCell = [&](const Column& column, const QString& title, Qt::Alignment align) {
        painter.drawRect(QRectF(column.x, y, column.width, layout.headerHeight));
        drawText(painter, QRectF(column.x, y, column.width, layout.headerLine), title, layout.bold, align, layout.pad);
    };
    std::size_t c = 0;
    headerCell(columns[c++], QStringLiteral("Место"), Qt::AlignHCenter);
    headerCell(columns[c++], QStringLiteral("Имя"), Qt::AlignLeft);
    for (int r = firstRound; r < endRound; ++r, ++c) {
        headerCell(columns[c], QString::number(r + 1), Qt::AlignHCenter);
        const QDate date = dateOf(table.rounds[static_cast<std::size_t>(r)].date);
        drawText(painter, QRectF(columns[c].x, y + layout.headerLine, columns[c].width, layout.headerHeight - layout.headerLine),
                 date.isValid() ? date.toString(QStringLiteral("dd.MM.yy")) : QString(), layout.small, Qt::AlignHCenter,
                 layout.pad * 0.5, Faint);
    }
    headerCell(columns[c++], QStringLiteral("Итого"), Qt::AlignHCenter);
    headerCell(columns[c++], QStringLiteral("Решило"), Qt::AlignLeft);
    y += layout.headerHeight;

    for (int i = page.firstRow; i < page.endRow; ++i, y += layout.rowHeight) {
        const SeasonRow& row = table.rows[static_cast<std::size_t>(i)];
        // Goes by the row's index in the table, not on the page, so a row is shaded alike in each
        // of its bands. The fill comes before the borders, which it would otherwise cover.
        if (i % 2 == 1) // stripes lead the eye along a wide row
            painter.fillRect(QRectF(0, y, width, layout.rowHeight), Stripe);
        for (const Column& column : columns)
            painter.drawRect(QRectF(column.x, y, column.width, layout.rowHeight));
        const auto cell = [&](std::size_t k) { return QRectF(columns[k].x, y, columns[k].width, layout.rowHeight); };
        c = 0;
        drawText(painter, cell(c++), QString::number(row.place), layout.font, Qt::AlignHCenter, layout.pad);
        drawText(painter, cell(c++), text(row.name), layout.font, Qt::AlignLeft, layout.pad);
        for (int r = firstRound; r < endRound; ++r, ++c) {
            // Indexed by the round's number in the whole season, so a row needs a cell for each
            // round, attended or not.
            const SeasonCell& round = row.rounds[static_cast<std::size_t>(r)];
            drawText(painter, cell(c), cellText(round), layout.font, Qt::AlignHCenter, layout.pad,
                     round.dropped || !round.attended ? Faint : QColor(Qt::black));
        }
        drawText(painter, cell(c++), QString::number(row.total), layout.bold, Qt::AlignHCenter, layout.pad);
        drawText(painter, cell(c++), text(seasonRuleText(row.decidedBy)), layout.font, Qt::AlignLeft, layout.pad);
    }
}

void paintLegend(QPainter& painter, const Frame& frame, const Layout& layout, const QStringList& lines, const Page& page)
{
    qreal y = page.legendTop;
    for (int i = page.firstLine; i < page.endLine; ++i, y += layout.lineHeight)
        drawText(painter, QRectF(0, y, frame.width, layout.lineHeight), lines[i], i == 0 ? layout.bold : layout.font,
                 Qt::AlignLeft, 0);
}

// With 6 rounds, 14 rows and 2 dropped rounds: "Этапов 6, участников 14, не в зачете худших
// этапов: 2".
QString headerCounts(const SeasonTable& table)
{
    QString counts = QStringLiteral("Этапов %1, участников %2").arg(table.rounds.size()).arg(table.rows.size());
    if (table.dropWorst > 0)
        counts += QStringLiteral(", не в зачете худших этапов: %1").arg(table.dropWorst);
    return counts;
}

// Common to print, preview and PDF. The device must already have its page layout, because the page
// area is read from it here and everything else is measured from that.
std::optional<UiError> paintSheet(QPagedPaintDevice& device, const SeasonSheet& sheet, const QPageRanges& selected,
                                  const DeviceFailures& failures)
{
    // Checked before anything reads the table, so a sheet without one gives a message and paints
    // nothing.
    if (!sheet.table)
        return UiError(QStringLiteral("Нет таблицы чемпионата: печатать нечего."));
    const SeasonTable& table = *sheet.table;
    Frame frame(pageAreaOf(device));
    // Keeps a strip of two and a half heading heights clear of table and legend at the top and at
    // the foot.
    frame.top = frame.headingHeight * 2.5;
    frame.bottom = frame.height - frame.headingHeight * 2.5;
    const Layout layout = layoutFor(device, frame, table);
    const QStringList legend = legendLines(table);
    const std::vector<Page> pages = pagesFor(frame, layout, table, static_cast<int>(legend.size()));
    const int count = static_cast<int>(pages.size());
    const QString title = sheet.title.trimmed().isEmpty() ? programName() : sheet.title.trimmed();
    const PageHeader header{title + QStringLiteral(" — ") + SheetTitle, headerCounts(table), sheet.date};
    const QPen pen = hairline(device);
    return paintChosenPages(
        device, count, selected,
        QStringLiteral("В таблице чемпионата %1 стр.: выбранных для печати страниц в ней нет.").arg(count), failures,
        [&](QPainter& painter, int number) {
            // The cell borders are drawn with this pen.
            painter.setPen(pen);
            paintPageHeader(painter, frame, header, number, count);
            const Page& page = pages[static_cast<std::size_t>(number - 1)];
            if (page.band >= 0)
                paintTable(painter, frame, layout, table, page);
            paintLegend(painter, frame, layout, legend, page);
        });
}

} // namespace

QString defaultSeasonFileName()
{
    return SheetTitle + QStringLiteral(".pdf");
}

void useSeasonPage(QPagedPaintDevice& device, int rounds)
{
    // Eight rounds still go on a portrait page; the ninth turns it.
    const auto orientation = rounds > PortraitRounds ? QPageLayout::Landscape : QPageLayout::Portrait;
    device.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
}

std::optional<UiError> paintSeasonSheet(QPagedPaintDevice& device, const SeasonSheet& sheet, const QPageRanges& selected)
{
    // One text serves for both failures the device can report.
    const QString failure = QStringLiteral("Не удалось нарисовать таблицу чемпионата.");
    return paintSheet(device, sheet, selected, {failure, failure});
}

std::optional<UiError> printSeasonSheet(QPrinter& printer, const SeasonSheet& sheet)
{
    // A name set by the caller is kept.
    if (printer.docName().isEmpty())
        printer.setDocName(SheetTitle);
    const DeviceFailures failures = printerFailures(
        printer, QStringLiteral("Принтер не найден. Подключите принтер или сохраните таблицу чемпионата в PDF."));
    if (auto failure = paintSheet(printer, sheet, printer.pageRanges(), failures))
        return failure;
    // Painting can come to its end and the printer still be in error, so its state is asked once
    // more afterwards.
    if (printer.printerState() == QPrinter::Error)
        return UiError(failures.finish, UiError::Kind::NotDone);
    return std::nullopt;
}

std::optional<UiError> exportSeasonSheetPdf(const QString& path, const SeasonSheet& sheet)
{
    return writePdfAtomically(path, SheetTitle, [&](QPdfWriter& writer, const DeviceFailures& failures) {
        // Comes before the painting, which measures the page. Without a table the count is 0, and
        // paintSheet then returns its message.
        useSeasonPage(writer, sheet.table ? static_cast<int>(sheet.table->rounds.size()) : 0);
        return paintSheet(writer, sheet, {}, failures);
    });
}

} // namespace tarvelon
