/*
 * Computes where each text of the board goes and how large it is; nothing is painted here.
 * layoutBoard() derives all sizes from the window, chooses the parts to show by the mode and the
 * state of the meeting, and passes a rectangle to the functions for heats and standings. These add
 * their texts through one Builder, which measures type, cuts long texts and collects the list that
 * becomes the page. The order in which texts are added is the order of that list, and screen
 * readers follow it.
 */
#include "gui/boardlayout.h"

#include "engine/day/participantname.h"
#include "engine/day/standings.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace tarvelon {

QString boardDriverText(int participant, const std::string& name)
{
    return QString::fromStdString(participantDisplayName(participant, name, NameForm::NumberName));
}

namespace {

using Role = BoardText::Role;

// One line of a fitted grid: the car, who drives it, and the points (a result).
struct Cell {
    QString car; // or the place, in a result
    QString driver;
    // Empty in a heat; grid() then reserves no width for points.
    QString points;
};

// Collects positioned texts and measures them in the board's font. add() places one text,
// heading() picks a size for one line, grid() picks one common size for many cells; the latter two
// end in add().
class Builder {
public:
    explicit Builder(const QFont& font) : font_(font) {}

    QFont fontAt(int pixelSize, bool bold) const
    {
        QFont font = font_;
        // QFont accepts no pixel size below 1, which tiny windows could otherwise produce.
        font.setPixelSize(std::max(pixelSize, 1));
        font.setBold(bold);
        return font;
    }

    double widthOf(const QString& text, int pixelSize, bool bold) const
    {
        return QFontMetricsF(fontAt(pixelSize, bold)).horizontalAdvance(text);
    }

    // Adds `text` cut with "…" to the width of `rect`.
    void add(const QRectF& rect, const QString& text, int pixelSize, bool bold, Role role,
             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
    {
        // Texts without room are dropped, so callers may pass the negative or zero widths that
        // come out of their subtractions.
        if (rect.width() <= 0 || rect.height() <= 0)
            return;
        const QFontMetricsF metrics(fontAt(pixelSize, bold));
        // A hair under the width: the painter rounds widths up.
        const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width() - 1);
        // Both forms are kept: the cut one for painting, the whole one for screen readers.
        texts.push_back({rect, shown, pixelSize, bold, role, align, text});
    }

    // A one-line heading as large as `rect` allows, up to `maxPixels`.
    void heading(const QRectF& rect, const QString& text, int maxPixels, Role role = Role::Heading)
    {
        int px = std::min(maxPixels, static_cast<int>(rect.height() * 0.72));
        // Shrinks pixel by pixel from the height's limit until the bold text fits: a 100 pixel
        // high rectangle starts at 72 if `maxPixels` allows. It stops at 8, and add() cuts what is
        // still too wide.
        while (px > 8 && widthOf(text, px, true) > rect.width() - 1)
            --px;
        add(rect, text, px, true, role);
    }

    // Cells in as many columns as give them the largest type.
    void grid(const QRectF& area, const std::vector<Cell>& cells, int maxPixels, Role lead = Role::Car)
    {
        if (cells.empty() || area.height() <= 0)
            return;
        // The grid is found in two steps: the width one cell needs is measured once at a reference
        // size, then each number of columns is tried by scaling that width. All cells share one
        // type size, so the longest entries decide for everyone.
        const int n = static_cast<int>(cells.size());
        int carChars = 1;
        int pointsChars = 0;
        // What a cell needs at 100 pixels: the car, the longest driver (names
        // past 18 letters are cut rather than shrink everyone), the points.
        const int reference = 100;
        double driverW = 0;
        for (const Cell& cell : cells) {
            carChars = std::max(carChars, static_cast<int>(cell.car.size()));
            pointsChars = std::max(pointsChars, static_cast<int>(cell.points.size()));
            driverW = std::max(driverW, widthOf(cell.driver.left(18), reference, false));
        }
        // Width of car, driver, points and the gap between columns. The digit 8 stands in for any
        // digit, and the 0.9, 0.4 and 0.6 are spaces in proportion to the type; the same factors
        // return in the placing below and must change together.
        const double needW = widthOf(QString(carChars, u'8'), reference, true) + reference * 0.9 + driverW +
                             (pointsChars ? widthOf(QString(pointsChars, u'8'), reference, true) + reference * 0.4 : 0) +
                             reference * 0.6;
        int bestColumns = 1;
        double bestPixels = 0;
        // Type is limited by row height and by column width. For 16 cells on 1000 x 300 with needW
        // 500 and no lower maximum, 3 columns give 33 pixels (6 rows), 4 give 49.5 (4 rows) and 5
        // only 40 (width), so 4 win.
        for (int columns = 1; columns <= std::min(n, 6); ++columns) {
            const int rows = (n + columns - 1) / columns;
            const double byHeight = area.height() / rows * 0.66;
            const double byWidth = area.width() / columns / needW * reference;
            const double pixels = std::min({byHeight, byWidth, static_cast<double>(maxPixels)});
            // Another column must gain more than half a pixel, so near ties keep fewer, wider
            // columns.
            if (pixels > bestPixels + 0.5) {
                bestPixels = pixels;
                bestColumns = columns;
            }
        }
        // Never under 8 pixels, even if the cells are then too small for it; names are cut in that
        // case.
        const int px = std::max(8, static_cast<int>(bestPixels));
        const int rows = (n + bestColumns - 1) / bestColumns;
        const double cellW = area.width() / bestColumns;
        const double cellH = area.height() / rows;
        const double carW = widthOf(QString(carChars, u'8'), px, true) + px * 0.9;
        for (int i = 0; i < n; ++i) {
            const Cell& cell = cells[static_cast<std::size_t>(i)];
            // Cells run down a column before the next one begins: 10 cells in 3 columns make 4
            // rows, so cell 5 stands in the second column, second row, and the last column holds
            // two.
            const double x = area.left() + (i / rows) * cellW;
            const double y = area.top() + (i % rows) * cellH;
            // Measured for each cell, so a driver with short points gets the width left over.
            const double pointsW = cell.points.isEmpty() ? 0 : widthOf(cell.points, px, true) + px * 0.4;
            const double gap = px * 0.6; // between columns
            // Car numbers are centred; places are set to the right so that their digits line up
            // beside the names.
            add(QRectF(x, y, carW - px * 0.3, cellH), cell.car, px, true, lead,
                lead == Role::Car ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
            add(QRectF(x + carW, y, cellW - carW - pointsW - gap, cellH), cell.driver, px, false, Role::Driver);
            if (pointsW > 0)
                add(QRectF(x + cellW - pointsW - gap, y, pointsW, cellH), cell.points, px, true, Role::Points,
                    Qt::AlignRight | Qt::AlignVCenter);
        }
    }

    std::vector<BoardText> texts;

private:
    QFont font_;
};

// One cell per driver in the order of the heat, without points.
std::vector<Cell> cellsOf(const BoardHeat& heat)
{
    std::vector<Cell> cells;
    for (const BoardDriver& d : heat.drivers)
        cells.push_back({QString::number(d.car), boardDriverText(d.participant, d.name), {}});
    return cells;
}

QString placeText(const BoardPlace& p)
{
    // Only a place above 0 is a real place; otherwise the mark is shown where the number would
    // stand.
    if (p.place > 0)
        return QString::number(p.place);
    return QString::fromUtf8(markTyped(p.mark).data(), static_cast<qsizetype>(markTyped(p.mark).size()));
}

// The place takes the car's position in the cell, and points carry a plus sign: 6 becomes "+6".
std::vector<Cell> cellsOf(const BoardResult& result)
{
    std::vector<Cell> cells;
    for (const BoardPlace& p : result.places) {
        cells.push_back({placeText(p), boardDriverText(p.participant, p.name),
                         QStringLiteral("+") + QString::number(p.points)});
    }
    return cells;
}

QString nextHeading(const std::vector<BoardHeat>& next, bool nowBelow)
{
    // Asked first, because next[0] is then the heat racing now and not one getting ready; the list
    // must not be empty in that case.
    if (nowBelow)
        return QStringLiteral("Сейчас едут: заезд ") + QString::number(next[0].heat);
    if (next.empty())
        return QStringLiteral("Это последний заезд");
    if (next.size() == 1)
        return QStringLiteral("Готовится: заезд ") + QString::number(next[0].heat);
    // Names the first two heats only, however many the list holds.
    return QStringLiteral("Готовятся: заезды ") + QString::number(next[0].heat) + QStringLiteral(" и ") +
           QString::number(next[1].heat);
}

// The upper part: now racing (or the result just stored) and the heats getting ready.
void layoutHeats(Builder& b, const BoardView& shown, const QRectF& area, BoardMode mode, double unit)
{
    // A copy, as the list of next heats is replaced or shortened below for this layout alone.
    BoardView view = shown;
    // Without a stored result the result mode falls back to the heat now racing.
    const bool showResult = mode == BoardMode::Result && view.last;
    // While a result takes the upper part, the heat racing now goes below it.
    const bool nowBelow = showResult && view.now;
    if (nowBelow)
        view.next = {*view.now};
    // Two big fields side by side would be too small to read: the next one only.
    if (view.next.size() > 1 && view.next[0].drivers.size() > 16)
        view.next.resize(1);
    const double headH = unit * 0.085;
    // The upper part takes 60 % of the height, or 80 % when below it there is just the line saying
    // that this was the last heat.
    const double nowShare = view.next.empty() ? 0.8 : 0.6;
    const QRectF nowArea(area.left(), area.top(), area.width(), area.height() * nowShare);
    if (showResult) {
        b.heading(QRectF(nowArea.left(), nowArea.top(), nowArea.width(), headH),
                  QStringLiteral("Результат заезда ") + QString::number(view.last->heat) +
                      (view.last->corrected ? QStringLiteral(" — исправлено") : QString()),
                  int(unit * 0.07));
        // The grid starts a tenth of the heading's height below the heading. Role::Place also
        // makes it set the first column to the right.
        b.grid(nowArea.adjusted(0, headH * 1.1, 0, 0), cellsOf(*view.last), int(unit * 0.06), Role::Place);
    } else if (view.now) {
        b.heading(QRectF(nowArea.left(), nowArea.top(), nowArea.width(), headH),
                  QStringLiteral("Сейчас едут: заезд ") + QString::number(view.now->heat), int(unit * 0.07));
        b.grid(nowArea.adjusted(0, headH * 1.1, 0, 0), cellsOf(*view.now), int(unit * 0.065));
    }
    const QRectF nextArea(area.left(), nowArea.bottom() + unit * 0.02, area.width(),
                          area.bottom() - nowArea.bottom() - unit * 0.02);
    const double subH = unit * 0.06;
    b.heading(QRectF(nextArea.left(), nextArea.top(), nextArea.width(), subH), nextHeading(view.next, nowBelow), int(unit * 0.05));
    if (view.next.empty())
        return;
    // The heats getting ready side by side: each keeps its own column.
    const double lineH = unit * 0.045;
    // One heat gets the whole width, two get half each.
    const double colW = nextArea.width() / static_cast<double>(view.next.size());
    for (std::size_t i = 0; i < view.next.size(); ++i) {
        const QRectF col(nextArea.left() + colW * static_cast<double>(i), nextArea.top() + subH * 1.05,
                         colW - unit * 0.02, nextArea.height() - subH * 1.05);
        // The heading above already names the single heat racing now, so its own line is left out;
        // the grid keeps the same position either way.
        if (!nowBelow)
            b.add(QRectF(col.left(), col.top(), col.width(), lineH), QStringLiteral("Заезд ") +
                      QString::number(view.next[i].heat), int(lineH * 0.7), true, Role::Muted);
        b.grid(col.adjusted(0, lineH, 0, 0), cellsOf(view.next[i]), int(unit * 0.04));
    }
}

QString standingName(const BoardStanding& s)
{
    // "не выступал" stands beside the name, as the place column has no room for it.
    const NameNote note = s.didNotDrive ? NameNote::DidNotDrive : s.left ? NameNote::Left : NameNote::None;
    return QString::fromStdString(participantDisplayName(s.participant, s.name, NameForm::NumberName, note));
}

// The standings' columns at type `px`; the name takes what the others leave.
struct StandingsColumns {
    double place = 0;
    double points = 0;
    double meeting = 0;

    double fixed() const { return place + points + meeting; }
};

// Widths of all columns but the name. Each is the wider of a sample value and its header, which is
// set at three quarters of the size: "88=" is a shared two-digit place, "88,8" an average with one
// decimal. layoutStandings() must use the same `px` and header size, or the texts will be cut.
StandingsColumns standingsColumns(const Builder& b, const BoardView& view, int px)
{
    const QString pointsHeader = view.byAverage ? QStringLiteral("Среднее") : QStringLiteral("Очки");
    StandingsColumns columns;
    columns.place = std::max(b.widthOf(QStringLiteral("88="), px, true),
                             b.widthOf(QStringLiteral("Место"), px * 3 / 4, false)) + px * 0.4 + 2;
    columns.points = std::max(b.widthOf(QStringLiteral("88,8"), px, true),
                              b.widthOf(pointsHeader, px * 3 / 4, false)) + px * 0.6;
    columns.meeting = b.widthOf(QStringLiteral("За гонку"), px * 3 / 4, false) + px * 0.4;
    return columns;
}

// A row takes 4.8 % of the unit but at least 12 pixels: 48 for a unit of 1000, 12 for a unit of
// 200.
double standingsRowHeight(double unit)
{
    return std::max(unit * 0.048, 12.0);
}

int standingsPixels(double rowH)
{
    // A row of 48 gives type of 30 pixels, a row of 12 would give 7 and is raised to 8.
    return std::max(8, static_cast<int>(rowH * 0.64));
}

// The width the standings need for every name whole, at their type for `unit`.
double standingsWidthWanted(const Builder& b, const BoardView& view, double unit)
{
    const int px = standingsPixels(standingsRowHeight(unit));
    double names = b.widthOf(QStringLiteral("Участник"), px * 3 / 4, false);
    for (const BoardStanding& s : view.standings)
        names = std::max(names, b.widthOf(standingName(s), px, false));
    // The two extra pixels outweigh the one that add() holds back, so the longest name is not cut.
    return standingsColumns(b, view, px).fixed() + names + 2;
}

// The standings: a page of rows that fits `area`; returns how many pages they take.
int layoutStandings(Builder& b, const BoardView& view, const QRectF& area, int page, double unit)
{
    // Fits as many rows as the area allows and draws one page of them. The returned count lets the
    // caller turn the pages; it depends on the area's height, so it changes with the window.
    const double headH = unit * 0.07;
    const int n = static_cast<int>(view.standings.size());
    const double rowH = standingsRowHeight(unit);
    const QRectF list = area.adjusted(0, headH + rowH, 0, 0);
    // At least one row, however low the area; it also keeps the division below from dividing by
    // zero. With 45 participants and 20 rows this makes 3 pages.
    const int perPage = std::max(1, static_cast<int>(list.height() / rowH));
    const int pages = std::max(1, (n + perPage - 1) / perPage);
    // Any page number is wrapped into range, so callers may simply count on: of 3 pages, 7 becomes
    // 1 and -1 becomes 2.
    page = ((page % pages) + pages) % pages;
    QString heading = QStringLiteral("Положение");
    if (pages > 1)
        heading += QStringLiteral(" (%1 из %2)").arg(page + 1).arg(pages);
    b.heading(QRectF(area.left(), area.top(), area.width(), headH), heading, int(unit * 0.06));
    const int px = standingsPixels(rowH);
    const QString pointsHeader = view.byAverage ? QStringLiteral("Среднее") : QStringLiteral("Очки");
    const StandingsColumns columns = standingsColumns(b, view, px);
    const double placeW = columns.place;
    const double pointsW = columns.points;
    const double meetingW = columns.meeting;
    // On a narrow area nothing may be left for the name; add() then drops it and the numbers
    // remain.
    const double nameW = area.width() - columns.fixed();
    // Header and rows go through the same lambda, so their columns line up. The header differs by
    // smaller, muted type without bold.
    const auto row = [&](double y, const QString& place, const QString& name, const QString& points,
                         const QString& meeting, bool header) {
        const Role role = header ? Role::Muted : Role::Driver;
        const int size = header ? px * 3 / 4 : px;
        b.add(QRectF(area.left(), y, placeW - px * 0.4, rowH), place, size, !header, header ? Role::Muted : Role::Place,
              Qt::AlignRight | Qt::AlignVCenter);
        b.add(QRectF(area.left() + placeW, y, nameW, rowH), name, size, false, role);
        b.add(QRectF(area.left() + placeW + nameW, y, pointsW, rowH), points, size, !header,
              header ? Role::Muted : Role::Points, Qt::AlignRight | Qt::AlignVCenter);
        b.add(QRectF(area.left() + placeW + nameW + pointsW, y, meetingW, rowH), meeting, size, false, Role::Muted,
              Qt::AlignRight | Qt::AlignVCenter);
    };
    row(area.top() + headH, QStringLiteral("Место"), QStringLiteral("Участник"), pointsHeader,
        QStringLiteral("За гонку"), true);
    // The last page ends with the list: page 2 of 45 entries at 20 a page draws entries 40 to 44.
    for (int i = page * perPage; i < std::min(n, (page + 1) * perPage); ++i) {
        const BoardStanding& s = view.standings[static_cast<std::size_t>(i)];
        const double y = list.top() + (i - page * perPage) * rowH;
        // Without a result: no place and no points.
        const QString none = QStringLiteral("—");
        const bool ranked = s.place > 0;
        // A shared place gets "=" after its number. An average is shown with one decimal and a
        // comma, so 12.5 reads "12,5"; the point is replaced by hand because QString::number()
        // ignores the locale.
        row(y, ranked ? QString::number(s.place) + (s.shared ? QStringLiteral("=") : QString()) : none,
            standingName(s),
            !ranked          ? none
            : view.byAverage ? QString::number(s.average, 'f', 1).replace(u'.', u',')
                             : QString::number(s.points),
            ranked ? QString::number(s.meetingPoints) : none, false);
    }
    return pages;
}

} // namespace

bool boardRotatesStandings(const BoardView& view)
{
    // More than 16 drivers in the present heat or in the last result leave no room for the
    // standings beside them. Without any result there is nothing to take turns with.
    const bool bigField = (view.now && view.now->drivers.size() > 16) || (view.last && view.last->places.size() > 16);
    return view.anyResult && bigField;
}

// Lays out one page for the given window and mode. The cases are tried in order: no heats,
// standings alone, meeting over, then the heats with or without standings beside them.
// `standingsPage` may be any number; the page tells how many pages there are so that the caller
// can turn them.
BoardPage layoutBoard(const BoardView& view, const QSizeF& size, BoardMode mode, int standingsPage, const QFont& font)
{
    Builder b(font);
    BoardPage page;
    // The type follows the window's height, held back on narrow windows.
    const double unit = std::min(size.height(), size.width() * 0.6);
    // For 1920 x 1080 the unit is 1080, the full height, and the margin 32.4; at 1000 x 1080 the
    // width holds the unit back to 600.
    const double margin = unit * 0.03;
    const QRectF inner(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin);
    // A meeting without heats gets one centred line, and neither title nor standings.
    if (view.heats == 0) {
        b.heading(QRectF(inner.left(), inner.center().y() - unit * 0.06, inner.width(), unit * 0.12),
                  QStringLiteral("Встреча еще не составлена"), int(unit * 0.08));
        page.texts = std::move(b.texts);
        return page;
    }
    const double titleH = unit * 0.055;
    QString title = QString::fromStdString(view.title);
    const QString heatOf = view.over() ? QStringLiteral("Заездов: %1").arg(view.heats)
                                       : QStringLiteral("Заезд %1 из %2").arg(view.nowHeat).arg(view.heats);
    const int titlePx = int(titleH * 0.7);
    // The heat counter is measured first and keeps its full width; a long title is cut to what
    // remains.
    const double heatOfW = b.widthOf(heatOf, titlePx, false) + unit * 0.01;
    b.add(QRectF(inner.left(), inner.top(), inner.width() - heatOfW - unit * 0.02, titleH), title, titlePx, false,
          Role::Title);
    b.add(QRectF(inner.right() - heatOfW, inner.top(), heatOfW, titleH), heatOf, titlePx, false, Role::Title,
          Qt::AlignRight | Qt::AlignVCenter);
    const QRectF body = inner.adjusted(0, titleH + unit * 0.02, 0, 0);
    const bool resultShown = mode == BoardMode::Result && view.last;
    // Before the first result there are no standings to show, so this mode falls through to the
    // heats.
    if (mode == BoardMode::Standings && view.anyResult) {
        page.standingsPages = layoutStandings(b, view, body, standingsPage, unit);
        page.texts = std::move(b.texts);
        return page;
    }
    // After the last heat its result is still shown when the mode asks for it; only otherwise does
    // the closing heading with the final standings take over.
    if (view.over() && !resultShown) {
        const double headH = unit * 0.1;
        b.heading(QRectF(body.left(), body.top(), body.width(), headH), QStringLiteral("Все заезды проведены"),
                  int(unit * 0.08));
        if (view.anyResult)
            page.standingsPages = layoutStandings(b, view, body.adjusted(0, headH * 1.2, 0, 0), standingsPage, unit);
        page.texts = std::move(b.texts);
        return page;
    }
    QRectF heats = body;
    if (boardRotatesStandings(view)) {
        // Counted for the turns the standings take.
        Builder unseen(font);
        // Uses the same `body` as the standings mode above, so the number of pages matches what
        // that mode will draw. The texts in `unseen` are thrown away.
        page.standingsPages = layoutStandings(unseen, view, body, standingsPage, unit);
    } else if (view.anyResult) {
        // The standings take what their names need, from 38 % up to half the width;
        // the heats keep the rest, and their names are cut first where both are long.
        const double wanted = standingsWidthWanted(b, view, unit);
        // For a body 1000 wide: standings that want 450 start at 550, those that want 300 start at
        // 620 and get 380, those that want 700 start at 500 and have their names cut.
        const double split = std::clamp(body.width() - wanted, body.width() * 0.5, body.width() * 0.62);
        // Leaves a gap of 3 % of the unit between the heats and the standings.
        heats.setWidth(split - unit * 0.03);
        page.standingsPages =
            layoutStandings(b, view, QRectF(body.left() + split, body.top(), body.width() - split, body.height()),
                            standingsPage, unit);
    }
    // Comes after the standings, so in the split view their texts stand before the heats' in the
    // list.
    layoutHeats(b, view, heats, mode, unit);
    page.texts = std::move(b.texts);
    return page;
}

} // namespace tarvelon
