/*
 * Turns a meeting into the lines, heading and chart pages of its results sheet and hands them to
 * the report printer, for paper or PDF. Both entries build the same three parts from the same
 * meeting, so the two outputs have the same content. The standings and the charts are worked out
 * afresh from the meeting each time, and nothing is kept between calls.
 */
#include "print/standingssheet.h"

#include "engine/day/participantname.h"
#include "engine/day/resulthistory.h"
#include "engine/day/standings.h"
#include "engine/day/carperformance.h"
#include "engine/day/standingsrace.h"
#include "print/carschart.h"
#include "print/reportprinter.h"
#include "print/standingsracechart.h"

#include <memory>

namespace tarvelon {
namespace {

const QString SheetTitle = QStringLiteral("Итоги");

PrintHeading headingOf(const Meeting& meeting, const QDate& date)
{
    PrintHeading heading;
    heading.counts = PrintHeading::Counts{meeting.peoples, meeting.cars, meeting.heatCount()};
    heading.date = date;
    heading.title = QString::fromStdString(meeting.title);
    heading.documentTitle = standingsSheetTitle(meeting);
    return heading;
}

// Gives the number with the name, as in "7 Анна", so that people with the same name can be told
// apart.
QString nameOf(const Meeting& meeting, int participant)
{
    return QString::fromStdString(participantDisplayName(meeting.names, participant, NameForm::NumberName));
}

// One heat's result, a car a line: "  машина 2: 7 Анна — место 1, очков 4".
void addHeatLines(QStringList& lines, const Meeting& meeting, const QString& name,
                  const std::vector<std::int32_t>& seats, const HeatResult& result)
{
    // Both texts go in with one arg call, so a "%2" inside the name is not taken for a
    // placeholder.
    lines << QString() << QStringLiteral("%1: %2").arg(name, QString::fromStdString(resultTyping(result)));
    const std::vector<int> places = countedPlaces(result);
    // Seats, cars and places run in parallel by car; the loop stops at the shorter of seats and
    // cars.
    for (std::size_t c = 0; c < result.cars.size() && c < seats.size(); ++c) {
        // 0 is a car nobody drove in this heat; it gets no line, but the cars after it keep their
        // numbers.
        const int driver = seats[c];
        if (driver == 0)
            continue;
        const Mark mark = result.cars[c].mark;
        // A car that did not start or was disqualified shows the mark's full text instead of a
        // place, while one that dropped out keeps its place with "(сход)" after it. MarkTexts has
        // no entry for the unmarked value, hence the - 1.
        const QString outcome = mark == Mark::DidNotStart || mark == Mark::Disqualified
                                    ? QString::fromUtf8(MarkTexts[static_cast<int>(mark) - 1].full)
                                    : QStringLiteral("место %1%2").arg(places[c]).arg(
                                          mark == Mark::DidNotFinish ? QStringLiteral(" (сход)") : QString());
        lines << QStringLiteral("  машина %1: %2 — %3, очков %4")
                     .arg(c + 1)
                     .arg(nameOf(meeting, driver), outcome)
                     .arg(heatPoints(meeting.rules, meeting.cars, places[c]));
    }
}

// After the lines: the places through the day of the leaders, then, last,
// the cars, each while there is something to draw.
ChartPages sheetCharts(const Meeting& meeting)
{
    const StandingsInput input = standingsInputOf(meeting);
    // Held by a shared pointer because the page painters run after this function has returned;
    // each keeps the data alive, and copying a painter does not copy the race.
    auto race = std::make_shared<StandingsRace>(standingsRace(input));
    ChartPages pages;
    // Without a heat to show, the cars' page is left out as well.
    if (race->heats.empty())
        return pages;
    const std::vector<int> leaders = leadingParticipants(computeStandings(input), RaceLeaders);
    // Holds everyone, not just the leaders, since the chart looks names up by participant number -
    // 1.
    QStringList names;
    for (int p = 1; p <= meeting.peoples; ++p)
        names << nameOf(meeting, p);
    pages << [race, leaders, names](QPainter& painter, const QRectF& body) {
        paintStandingsRace(painter, *race, leaders, names, body);
    };
    // Worked out now, not while painting, because whether the page exists depends on the result.
    auto cars = std::make_shared<CarPerformance>(carPerformance(input));
    if (cars->fitted)
        pages << [cars](QPainter& painter, const QRectF& body) { paintCarsChart(painter, *cars, body); };
    return pages;
}

} // namespace

QStringList standingsSheetLines(const Meeting& meeting)
{
    QStringList lines;
    // The finals decide the places: their placing, the format that made it
    // and their heats come first, then the heats' standings.
    if (!meeting.finals.empty()) {
        lines << QStringLiteral("Места после финалов:");
        for (const std::string& line : finalPlacingText(meeting))
            lines << QString::fromStdString(line);
        lines << QString() << QStringLiteral("Результаты финалов:");
        // Tells finals that are drawn up but not yet run from those with results, so that the
        // heading is not left with nothing under it.
        bool anyFinal = false;
        for (const FinalHeat& heat : meeting.finals.heats) {
            if (!heat.result)
                continue;
            anyFinal = true;
            addHeatLines(lines, meeting, QString::fromStdString(finalHeatName(meeting.finals, heat)), heat.seats,
                         *heat.result);
        }
        if (!anyFinal)
            lines << QStringLiteral("Финалы еще не проведены.");
        lines << QString() << QStringLiteral("Итоги заездов:");
    }
    // This part is printed with or without finals; only its heading depends on them.
    const StandingsInput input = standingsInputOf(meeting);
    for (const std::string& line : standingsText(input, computeStandings(input), meeting.names))
        lines << QString::fromStdString(line);
    lines << QString() << QStringLiteral("Результаты по заездам:");
    // The index is shared with meeting.heats, and heats without a result are skipped without
    // renumbering: if heat 2 has none, heat 3 is still "Заезд 3".
    for (std::size_t h = 0; h < meeting.results.size(); ++h) {
        if (!meeting.results[h])
            continue;
        // Above 0 it is the number of the heat this one repeats, giving "Заезд 12 (повтор заезда
        // 5)".
        const int repeated = rerunOf(meeting, static_cast<int>(h) + 1);
        addHeatLines(lines, meeting,
                     QStringLiteral("Заезд %1%2")
                         .arg(h + 1)
                         .arg(repeated > 0 ? QStringLiteral(" (повтор заезда %1)").arg(repeated) : QString()),
                     meeting.heats[h], *meeting.results[h]);
    }
    // Every result that replaced or took back another one, so that the sheet
    // agrees with what the board showed at any moment of the day.
    QStringList corrections;
    for (const ResultChange& change : meeting.resultHistory) {
        // An entry with nothing before it is a result entered for the first time, not a
        // correction.
        if (!change.before.empty())
            corrections << QStringLiteral("  ") + QString::fromStdString(resultChangeText(change));
    }
    // The heading appears only when there is a correction to put under it.
    if (!corrections.isEmpty())
        lines << QString() << QStringLiteral("Исправления результатов:") << corrections;
    return lines;
}

QString defaultStandingsFileName()
{
    return SheetTitle + QStringLiteral(".pdf");
}

// A title of nothing but spaces counts as none, so the sheet is then called just "Итоги".
QString standingsSheetTitle(const Meeting& meeting)
{
    const QString title = QString::fromStdString(meeting.title).trimmed();
    return title.isEmpty() ? SheetTitle : title + QStringLiteral(" — ") + SheetTitle;
}

// The charts go as a separate argument and follow the lines, a page each.
std::optional<UiError> printStandingsSheet(QPrinter& printer, const Meeting& meeting, const QDate& date)
{
    return printReport(printer, standingsSheetLines(meeting), headingOf(meeting, date), sheetCharts(meeting));
}

std::optional<UiError> exportStandingsSheetPdf(const QString& path, const Meeting& meeting, const QDate& date)
{
    return exportReportPdf(path, standingsSheetLines(meeting), headingOf(meeting, date), sheetCharts(meeting));
}

} // namespace tarvelon
