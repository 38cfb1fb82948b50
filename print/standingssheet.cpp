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

QString nameOf(const Meeting& meeting, int participant)
{
    return QString::fromStdString(participantDisplayName(meeting.names, participant, NameForm::NumberName));
}

// After the lines: the places through the day of the leaders, then, last,
// the cars, each while there is something to draw.
ChartPages sheetCharts(const Meeting& meeting)
{
    const StandingsInput input = standingsInputOf(meeting);
    auto race = std::make_shared<StandingsRace>(standingsRace(input));
    ChartPages pages;
    if (race->heats.empty())
        return pages;
    const std::vector<int> leaders = leadingParticipants(computeStandings(input), RaceLeaders);
    QStringList names;
    for (int p = 1; p <= meeting.peoples; ++p)
        names << nameOf(meeting, p);
    pages << [race, leaders, names](QPainter& painter, const QRectF& body) {
        paintStandingsRace(painter, *race, leaders, names, body);
    };
    auto cars = std::make_shared<CarPerformance>(carPerformance(input));
    if (cars->fitted)
        pages << [cars](QPainter& painter, const QRectF& body) { paintCarsChart(painter, *cars, body); };
    return pages;
}

} // namespace

QStringList standingsSheetLines(const Meeting& meeting)
{
    const StandingsInput input = standingsInputOf(meeting);
    QStringList lines;
    for (const std::string& line : standingsText(input, computeStandings(input), meeting.names))
        lines << QString::fromStdString(line);
    lines << QString() << QStringLiteral("Результаты по заездам:");
    for (std::size_t h = 0; h < meeting.results.size(); ++h) {
        if (!meeting.results[h])
            continue;
        const HeatResult& result = *meeting.results[h];
        const int repeated = rerunOf(meeting, static_cast<int>(h) + 1);
        lines << QString()
              << QStringLiteral("Заезд %1%2: %3")
                     .arg(h + 1)
                     .arg(repeated > 0 ? QStringLiteral(" (повтор заезда %1)").arg(repeated) : QString(),
                          QString::fromStdString(resultTyping(result)));
        const std::vector<int> places = countedPlaces(result);
        for (std::size_t c = 0; c < result.cars.size(); ++c) {
            const int driver = meeting.heats[h][c];
            if (driver == 0)
                continue;
            const Mark mark = result.cars[c].mark;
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
    // Every result that replaced or took back another one, so that the sheet
    // agrees with what the board showed at any moment of the day.
    QStringList corrections;
    for (const ResultChange& change : meeting.resultHistory) {
        if (!change.before.empty())
            corrections << QStringLiteral("  ") + QString::fromStdString(resultChangeText(change));
    }
    if (!corrections.isEmpty())
        lines << QString() << QStringLiteral("Исправления результатов:") << corrections;
    return lines;
}

QString defaultStandingsFileName()
{
    return SheetTitle + QStringLiteral(".pdf");
}

QString standingsSheetTitle(const Meeting& meeting)
{
    const QString title = QString::fromStdString(meeting.title).trimmed();
    return title.isEmpty() ? SheetTitle : title + QStringLiteral(" — ") + SheetTitle;
}

std::optional<UiError> printStandingsSheet(QPrinter& printer, const Meeting& meeting, const QDate& date)
{
    return printReport(printer, standingsSheetLines(meeting), headingOf(meeting, date), sheetCharts(meeting));
}

std::optional<UiError> exportStandingsSheetPdf(const QString& path, const Meeting& meeting, const QDate& date)
{
    return exportReportPdf(path, standingsSheetLines(meeting), headingOf(meeting, date), sheetCharts(meeting));
}

} // namespace tarvelon
