/*
 * Parses a saved text report back into parameters and a heat table, or returns a message naming
 * the line that does not fit. The bytes are first checked for being another kind of file, then
 * decoded and split into non-blank lines, which readReport walks once from top to bottom: grid
 * title, heats, repeats, misses, points. The small take... helpers share a cursor that moves past
 * what they matched. The number of participants comes from the points lines and the number of cars
 * from the first heat, so seat numbers can be checked only after the whole text has been walked.
 * Broken seating rules do not refuse a report; they come back as warnings beside the grid.
 */
#include "base/reportreading.h"
#include "base/nativepath.h"

#include "base/inputfile.h"

#include <QStringView>

#include <optional>

#include <vector>

namespace tarvelon {
namespace {

// A heat line's label is padded to this width, each seat to CellWidth; a
// four-digit number fills its cell without a space.
constexpr qsizetype LabelWidth = 5;
constexpr qsizetype CellWidth = 4;
// Longest line quoted in a message.
constexpr qsizetype QuoteLength = 60;

const QString GridTitle = QStringLiteral("Стартовые позиции по заездам:");
const QString PointsTitle = QStringLiteral("Очки за гонку:");
// The space after the word keeps a prefix apart from its total: "Повторов - 3." does not start
// with "Повтор - ", so startsWith can tell the two kinds of line in either order.
const QString RepeatPrefix = QStringLiteral("Повтор - ");
const QString RepeatsTotal = QStringLiteral("Повторов - ");
const QString MissPrefix = QStringLiteral("Пропуск - ");
const QString MissesTotal = QStringLiteral("Пропусков - ");

QStringView trimmedRight(QStringView text);

// The lines of `text` that hold more than spaces, without their trailing
// spaces, each with its index among all lines.
void splitFilledLines(const QString& text, std::vector<QStringView>& lines, std::vector<qsizetype>& indices)
{
    // One more than the line breaks is the upper bound of the lines, so neither vector grows in
    // the loop. The views point into `text`, which must outlive them. For "A\n\nB" the lines are A
    // and B with indices 0 and 2.
    const qsizetype expected = text.count(u'\n') + 1;
    lines.reserve(static_cast<std::size_t>(expected));
    indices.reserve(static_cast<std::size_t>(expected));
    QStringView rest(text);
    for (qsizetype index = 0; !rest.isEmpty(); ++index) {
        const qsizetype end = rest.indexOf(u'\n');
        // The CR of a CR LF ending counts as a space and goes with the trailing ones.
        const QStringView line = trimmedRight(end < 0 ? rest : rest.first(end));
        if (!line.isEmpty()) {
            lines.push_back(line);
            indices.push_back(index);
        }
        if (end < 0)
            break;
        rest = rest.sliced(end + 1);
    }
}

bool isDigit(QChar c)
{
    // ASCII digits only: QChar::isDigit also takes digits of other scripts, for which the
    // subtraction of '0' in takeNumber would give a wrong value.
    return c >= u'0' && c <= u'9';
}

// The decimal number of at most 9 digits at `pos`, moving past it; -1 when none.
int takeNumber(QStringView text, qsizetype& pos)
{
    // Nine digits always fit an int. A tenth is left at `pos`, so "1234567890" gives 123456789 and
    // the caller's next check meets the "0" and refuses the line. When there is no digit, `pos`
    // stays where it was.
    const qsizetype start = pos;
    int value = 0;
    while (pos < text.size() && isDigit(text[pos]) && pos - start < 9) {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
    }
    return pos == start ? -1 : value;
}

bool takeText(QStringView text, qsizetype& pos, QStringView expected)
{
    // `pos` must not be past the end of `text`; at the end itself the rest is empty and does not
    // match. A failed match leaves `pos` unmoved.
    if (!text.sliced(pos).startsWith(expected))
        return false;
    pos += expected.size();
    return true;
}

// "a+b": two numbers joined by a plus.
bool takePair(QStringView text, qsizetype& pos)
{
    // A pair that fails halfway leaves `pos` after its matched part, so callers give up on the
    // line instead of trying another form.
    return takeNumber(text, pos) >= 0 && takeText(text, pos, u"+") && takeNumber(text, pos) >= 0;
}

QStringView trimmedRight(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.first(end);
}

bool isRepeatLine(QStringView line)
{
    // Accepts "Повтор - 1+2 заезды 3+4 номера". Just the form is checked: the numbers are not kept
    // or compared with the grid. The last test refuses a line with anything after the expected
    // text.
    qsizetype pos = 0;
    return takeText(line, pos, RepeatPrefix) && takePair(line, pos) && takeText(line, pos, u" заезды ")
           && takePair(line, pos) && takeText(line, pos, u" номера") && pos == line.size();
}

bool isMissLine(QStringView line)
{
    qsizetype pos = 0;
    return takeText(line, pos, MissPrefix) && takePair(line, pos) && takeText(line, pos, u" номера")
           && pos == line.size();
}

bool isTotalLine(QStringView line, QStringView prefix)
{
    qsizetype pos = 0;
    return takeText(line, pos, prefix) && takeNumber(line, pos) >= 0 && takeText(line, pos, u".")
           && pos == line.size();
}

// The place of a points line "p. points", or -1.
int placeOfPointsLine(QStringView line)
{
    // "2. 90" gives 2; the points must be a number but are dropped. A place of 0 is returned as it
    // stands, and readReport refuses it because it counts places from 1.
    qsizetype pos = 0;
    const int place = takeNumber(line, pos);
    if (place < 0 || !takeText(line, pos, u". ") || takeNumber(line, pos) < 0 || pos != line.size())
        return -1;
    return place;
}

struct HeatLine {
    int heat = -1;          // the label's number; -1 when the line is no heat line
    std::vector<int> seats; // -1 for a seat that holds no number
};

HeatLine parseHeatLine(QStringView line)
{
    HeatLine parsed;
    // For "12.  7   1000" the label and its padding take five characters, and the cells "7   " and
    // "1000" give seats 7 and 1000. The cells are cut by width because a four-digit number leaves
    // no space before its neighbour.
    qsizetype pos = 0;
    const int heat = takeNumber(line, pos);
    if (heat < 0 || !takeText(line, pos, u"."))
        return parsed;
    // Editors may strip the label's padding along with the trailing spaces of a line without seats.
    if (pos < line.size() && !takeText(line, pos, u" "))
        return parsed;
    // Stops at LabelWidth so that a space too many stays in the first cell and makes it
    // unreadable, instead of shifting all the cells unnoticed.
    while (pos < LabelWidth && pos < line.size() && line[pos] == u' ')
        ++pos;
    parsed.heat = heat;
    // Trailing spaces may have been stripped too: the last seat may be short.
    const QStringView seats = trimmedRight(line.sliced(pos));
    for (qsizetype start = 0; start < seats.size(); start += CellWidth) {
        const QStringView cell = trimmedRight(seats.sliced(start, std::min(CellWidth, seats.size() - start)));
        qsizetype digits = 0;
        const int number = takeNumber(cell, digits);
        // The number must start the cell and fill it up to the trailing spaces: "12a", " 12" and a
        // blank cell all become -1, which readReport reports with the number of the car.
        parsed.seats.push_back(number >= 0 && digits == cell.size() ? number : -1);
    }
    return parsed;
}

QString quoted(QStringView line)
{
    // The limit counts characters of the line, before the escapes below lengthen the text.
    QString text;
    for (const QChar c : line.first(std::min(line.size(), QuoteLength))) {
        // A NUL would end the message wherever it becomes a C string, and
        // other control characters show as nothing: both are written out.
        if (c == QChar(0))
            text += QStringLiteral("\\0");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            text += c;
    }
    if (line.size() > QuoteLength)
        text += QStringLiteral("…");
    return QStringLiteral("«%1»").arg(text);
}

// What to open instead of a file of another kind.
const QString OpenTheReport = QStringLiteral("Откройте отчет, сохраненный командой «Сохранить результаты...».");

// Whether a PDF's document information holds `title`: Qt writes it there
// uncompressed, as UTF-16BE.
bool pdfTitled(const QByteArray& bytes, const QString& title)
{
    // The title is looked for as raw bytes and as hexadecimal digits in either case, since a PDF
    // string may be written both ways. "Т", U+0422, is the bytes 04 22 or the digits "0422".
    QByteArray utf16;
    for (const QChar c : title) {
        utf16 += static_cast<char>(c.unicode() >> 8);
        utf16 += static_cast<char>(c.unicode() & 0xFF);
    }
    return bytes.contains(utf16) || bytes.contains(utf16.toHex().toUpper()) || bytes.contains(utf16.toHex());
}

// The files this program writes that are easily opened in place of a
// report: the failure that says which one it is, or nothing.
std::optional<UiError> anotherOfOurFiles(const QByteArray& bytes)
{
    // The particular titles come before the general answer, and each path in this branch returns:
    // a PDF never goes on to be decoded as text.
    if (bytes.startsWith("%PDF")) {
        if (pdfTitled(bytes, QStringLiteral("Таблица заездов")))
            return UiError(QStringLiteral("Это таблица заездов в PDF для печати, а не отчет. ") + OpenTheReport);
        if (pdfTitled(bytes, QStringLiteral("Стартовая решетка")))
            return UiError(QStringLiteral("Это отчет, экспортированный в PDF: из PDF таблицу не прочитать. ")
                           + OpenTheReport);
        return UiError(QStringLiteral("Это файл PDF, а не отчет. ") + OpenTheReport);
    }
    // The headers compared below are 20 bytes long, so 64 bytes hold one with its byte-order mark
    // and line break, without searching a large file for the first line end.
    QByteArray head = bytes.left(64);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    const qsizetype end = head.indexOf('\n');
    QByteArray first = end < 0 ? head : head.left(end);
    if (first.endsWith('\r'))
        first.chop(1);
    if (first == "heat,car,number,name" || first == "heat;car;number;name")
        return UiError(QStringLiteral("Это таблица заездов в CSV, а не отчет. ") + OpenTheReport);
    return std::nullopt;
}

UiError notAReport(qsizetype lineIndex, QStringView line, const QString& expected)
{
    // The last two texts go in with one call of arg, which does not look for place markers in what
    // it has just inserted. A quoted line that holds "%3" is therefore shown as it is.
    return UiError(QStringLiteral("Это не отчет Tarvelon: в строке %1 стоит %2, а ожидалось: %3.")
                       .arg(lineIndex + 1)
                       .arg(quoted(line), expected));
}

UiError endedEarly(const QString& expected)
{
    return UiError(QStringLiteral("Это не отчет Tarvelon: файл кончился, а ожидалось: %1.").arg(expected));
}

UiError atLine(qsizetype lineIndex, const QString& problem)
{
    // For a line of the right form whose content cannot be accepted; a line of the wrong form gets
    // notAReport, which quotes it.
    return UiError(QStringLiteral("Строка %1: %2").arg(lineIndex + 1).arg(problem));
}

} // namespace

ReportReading readReport(const QByteArray& bytes)
{
    // Done on the raw bytes, before decoding: a PDF is not text, and its title is searched for as
    // bytes.
    if (auto other = anotherOfOurFiles(bytes))
        return std::move(*other);
    // Must live to the end of the function, because `lines` holds views into it.
    const QString text = decodedText(bytes);
    // Editors add or drop blank lines and trailing spaces, neither of which
    // carries anything: the lines are read without them, each remembered by
    // its place in the file for the messages.
    std::vector<QStringView> lines;
    std::vector<qsizetype> lineNumbers;
    splitFilledLines(text, lines, lineNumbers);
    const auto count = static_cast<qsizetype>(lines.size());
    // Positions such as `at` count filled lines, while messages need the line of the file. `at`
    // must be below `count`, so each use follows a check for the end.
    const auto fileLine = [&](qsizetype at) { return lineNumbers[static_cast<std::size_t>(at)]; };
    const auto notAReportAt = [&](qsizetype at, const QString& expected) {
        return notAReport(fileLine(at), lines[static_cast<std::size_t>(at)], expected);
    };
    qsizetype at = 0;

    const QString gridTitle = QStringLiteral("«%1»").arg(GridTitle);
    if (count < 1)
        return endedEarly(gridTitle);
    if (lines[0] != GridTitle)
        return notAReportAt(0, gridTitle);
    at = 1;

    const qsizetype firstHeatLine = at;
    std::vector<HeatLine> heats;
    // Anything before the first repeat line or the repeats total has to be a heat, so a stray line
    // is reported where it stands rather than skipped.
    while (at < count && !lines[at].startsWith(RepeatPrefix) && !lines[at].startsWith(RepeatsTotal)) {
        HeatLine heat = parseHeatLine(lines[at]);
        const int expected = static_cast<int>(heats.size()) + 1;
        if (heat.heat < 0)
            return notAReportAt(at, QStringLiteral("заезд %1: номер, точка и номера участников").arg(expected));
        if (heat.heat != expected)
            return atLine(fileLine(at), QStringLiteral("заезд %1 стоит на месте заезда %2.").arg(heat.heat).arg(expected));
        // Checked before the heat is stored, so a text with endless heats is refused at the first
        // one past the limit.
        if (expected > MaxHeats)
            return atLine(fileLine(at), QStringLiteral("заездов больше %1.").arg(MaxHeats));
        // Equal rows let the first heat alone give the number of cars further down, and make it
        // valid to index each row up to that number.
        if (!heats.empty() && heat.seats.size() != heats.front().seats.size())
            return atLine(fileLine(at), QStringLiteral("в заезде %1 машин: %2, а в заезде 1: %3.")
                                  .arg(expected)
                                  .arg(heat.seats.size())
                                  .arg(heats.front().seats.size()));
        for (std::size_t car = 0; car < heat.seats.size(); ++car) {
            if (heat.seats[car] < 0)
                return notAReportAt(at, QStringLiteral("номер участника у машины %1").arg(car + 1));
        }
        heats.push_back(std::move(heat));
        ++at;
    }
    // With lines left, the text went straight to the repeats; otherwise it ended after the title.
    if (heats.empty())
        return at < count ? notAReportAt(at, QStringLiteral("строки заездов"))
                          : endedEarly(QStringLiteral("строки заездов"));

    const QString repeatsTotal = QStringLiteral("«%1…»").arg(RepeatsTotal);
    // There may be no repeat lines at all, but the total after them is required. Its number is not
    // compared with the lines counted here, and the misses below are read the same way.
    while (at < count && lines[at].startsWith(RepeatPrefix)) {
        if (!isRepeatLine(lines[at]))
            return notAReportAt(at, QStringLiteral("«Повтор - заезд+заезд заезды номер+номер номера»"));
        ++at;
    }
    if (at == count)
        return endedEarly(repeatsTotal);
    if (!isTotalLine(lines[at], RepeatsTotal))
        return notAReportAt(at, repeatsTotal);
    ++at;
    const QString missesTotal = QStringLiteral("«%1…»").arg(MissesTotal);
    while (at < count && lines[at].startsWith(MissPrefix)) {
        if (!isMissLine(lines[at]))
            return notAReportAt(at, QStringLiteral("«Пропуск - номер+номер номера»"));
        ++at;
    }
    if (at == count)
        return endedEarly(missesTotal);
    if (!isTotalLine(lines[at], MissesTotal))
        return notAReportAt(at, missesTotal);
    ++at;
    const QString pointsTitle = QStringLiteral("«%1»").arg(PointsTitle);
    if (at == count)
        return endedEarly(pointsTitle);
    if (lines[at] != PointsTitle)
        return notAReportAt(at, pointsTitle);
    ++at;

    // Doubles as the count of places read so far, so places must run 1, 2, 3 without gaps. As
    // there is one points line for each participant, the final value is the number of
    // participants.
    int peoples = 0;
    for (; at < count; ++at) {
        const int place = placeOfPointsLine(lines[at]);
        if (place == peoples + 1) {
            ++peoples;
            continue;
        }
        // Past a blank line the points have ended: what follows is no part of the report.
        if (peoples > 0 && fileLine(at) > fileLine(at - 1) + 1)
            return notAReportAt(at, QStringLiteral("конец отчета"));
        return notAReportAt(at, QStringLiteral("«%1. очки»").arg(peoples + 1));
    }
    // The loop above leaves only at the end of the lines or by returning, so this equals `count`,
    // and the line before it is the last points line.
    const qsizetype pointsEnd = at;
    if (peoples == 0)
        return endedEarly(QStringLiteral("«1. 100»"));
    if (peoples > MaxPeoples)
        return atLine(fileLine(pointsEnd - 1), QStringLiteral("участников больше %1.").arg(MaxPeoples));

    const auto cars = static_cast<std::int32_t>(heats.front().seats.size());
    if (cars > MaxCars)
        return atLine(fileLine(firstHeatLine), QStringLiteral("машин больше %1.").arg(MaxCars));
    if (cars > peoples)
        return atLine(fileLine(firstHeatLine), QStringLiteral("машин (%1) больше, чем участников (%2).").arg(cars).arg(peoples));

    ReadReport report;
    report.params = makeParams(peoples, cars, static_cast<std::int32_t>(heats.size()), 0.0);
    auto grid = std::make_shared<HeatTable>();
    // Holds for each number the last heat it was seated in. Heats count from 1, so 0 means not
    // yet, and nothing needs clearing between heats: participant 7 marked with 3 is a duplicate if
    // met again in heat 3, but not in heat 4.
    std::vector<int> seenInHeat(static_cast<std::size_t>(peoples) + 1, 0);
    for (std::size_t h = 0; h < heats.size(); ++h) {
        const qsizetype lineIndex = fileLine(firstHeatLine + static_cast<qsizetype>(h));
        const int heat = static_cast<int>(h) + 1;
        for (int car = 1; car <= cars; ++car) {
            const int number = heats[h].seats[car - 1];
            // Must come before the lookup in seenInHeat, which has entries for 0..peoples.
            if (number > peoples)
                return atLine(lineIndex, QStringLiteral("номер участника %1 вне пределов 0..%2 (машина %3).")
                                             .arg(number)
                                             .arg(peoples)
                                             .arg(car));
            // 0 is an empty seat and may occur several times in one heat.
            if (number != 0 && seenInHeat[number] == heat)
                return atLine(lineIndex, QStringLiteral("участник %1 дважды в заезде %2.").arg(number).arg(heat));
            seenInHeat[number] = heat;
            grid->at(heat, car) = number;
        }
    }
    // Has to run before the next line moves `grid` away and leaves the pointer null.
    report.warnings = seatingRuleBreaks(report.params, *grid);
    report.grid = std::move(grid);
    return report;
}

QString openedReportWarning(const QStringList& warnings)
{
    constexpr qsizetype Shown = 10;
    // Expects at least one warning. Up to ten are listed, and the closing ";" of the last becomes
    // a full stop; with 12 warnings the text ends by saying that 2 more exist. With an empty list
    // it would be the heading's colon that is replaced.
    QString text = QStringLiteral("Отчет открыт, но расстановка в нем нарушает правила:");
    for (qsizetype i = 0; i < std::min(Shown, warnings.size()); ++i)
        text += QStringLiteral("\n- ") + warnings[i] + u';';
    if (warnings.size() > Shown)
        text += QStringLiteral("\n- и еще нарушений: %1.").arg(warnings.size() - Shown);
    else
        text.back() = u'.';
    return text;
}

QStringList seatingRuleBreaks(const GridParams& params, const HeatTable& grid)
{
    // Checks three things: that no heat is empty or driven by one participant, that all drive
    // equally often where the seats divide evenly, and that nobody gets one car more often than an
    // even spread allows. Each break becomes one line of text, without closing punctuation, which
    // openedReportWarning adds.
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    const int peoples = params.peoples;
    if (peoples < 1 || cars < 1)
        return {};
    QStringList breaks;
    std::vector<int> drives(static_cast<std::size_t>(peoples) + 1, 0);
    // Drives by participant and car, row p * cars + car - 1.
    std::vector<int> onCar(static_cast<std::size_t>(peoples + 1) * static_cast<std::size_t>(cars), 0);
    bool everySeatTaken = true;
    for (int h = 1; h <= heats; ++h) {
        int inHeat = 0;
        int alone = 0;
        for (int c = 1; c <= cars; ++c) {
            const int p = grid.at(h, c);
            // Counts as a free seat whatever is no participant, 0 included, and keeps the indices
            // below in range.
            if (p < 1 || p > peoples) {
                everySeatTaken = false;
                continue;
            }
            ++inHeat;
            // Holds the last participant met, which is the lone one when inHeat ends at 1.
            alone = p;
            ++drives[p];
            ++onCar[static_cast<std::size_t>(p) * cars + c - 1];
        }
        if (inHeat == 0)
            breaks << QStringLiteral("заезд %1: никто не едет").arg(h);
        else if (inHeat == 1 && cars > 1)
            breaks << QStringLiteral("заезд %1: едет один участник, %2").arg(h).arg(alone);
    }
    // Multiplied in 64 bits so that the product cannot overflow an int.
    const std::int64_t seats = std::int64_t{heats} * cars;
    // An equal number of drives can be demanded only when the seats are all filled and divide
    // evenly. 10 heats of 4 cars are 40 seats: 8 participants must have 5 drives each, while for 9
    // the remainder is 4 and the check is skipped.
    if (everySeatTaken && seats % peoples == 0) {
        const auto each = static_cast<int>(seats / peoples);
        for (int p = 1; p <= peoples; ++p) {
            if (drives[p] != each)
                breaks << QStringLiteral("участник %1: заездов %2, а у каждого должно быть %3")
                              .arg(p)
                              .arg(drives[p])
                              .arg(each);
        }
    }
    for (int p = 1; p <= peoples; ++p) {
        // Drives divided by cars, rounded up: 5 drives on 4 cars give (5 + 3) / 4 = 2, so a third
        // drive on one car is a break. With 4 drives the share is 1, and with none it is 0, which
        // no car exceeds.
        const int share = (drives[p] + cars - 1) / cars;
        for (int c = 1; c <= cars; ++c) {
            const int times = onCar[static_cast<std::size_t>(p) * cars + c - 1];
            if (times > share)
                breaks << QStringLiteral("участник %1, машина %2: заездов на ней %3 из %4, а поровну — не больше %5")
                              .arg(p)
                              .arg(c)
                              .arg(times)
                              .arg(drives[p])
                              .arg(share);
        }
    }
    return breaks;
}

ReportReading readReportFile(const QString& path)
{
    // The largest report the program writes is a few dozen megabytes; anything far beyond is no report.
    constexpr qint64 LargestReport = qint64{256} * 1024 * 1024;
    // A failure to read is passed on as it came. readReport sees the bytes without the path, so
    // its messages name lines but not the file.
    InputReading read = readInputFile(path, LargestReport, QStringLiteral("Это не отчет Tarvelon: файл слишком велик."));
    if (auto* failure = std::get_if<UiError>(&read))
        return std::move(*failure);
    return readReport(std::get<QByteArray>(read));
}

} // namespace tarvelon
