/*
 * Checks the two charts made from a raced day, how the cars perform and how the leaders' places
 * change, and the PDF sheet that ends with them. racedMeeting() builds the input: a seeded random
 * grid with a typed result stored for each heat. The chart tests compute the figures with the
 * engine, lay the chart out in a scene and compare its series with those same figures, then look
 * for overlapping texts. The PDF test reads the pages back as text with pdftotext and is skipped
 * where that program isn't installed.
 */
#include "engine/day/carperformance.h"
#include "engine/day/meeting.h"
#include "engine/day/standingsrace.h"
#include "engine/planning/random.h"
#include "engine/search/fill.h"
#include "print/carschart.h"
#include "print/chartpage.h"
#include "print/standingsracechart.h"
#include "print/standingssheet.h"
#include "tests/print/charttext.h"

#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QFile>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

using namespace tarvelon;
using tarvelon::testing::firstOverlap;
using tarvelon::testing::textsOf;

namespace {

// A random grid of N/M/K with every heat raced: the car order of each heat
// turned by the heat's number, and car `slowCar` always last when given.
Meeting racedMeeting(int peoples, int cars, int heats, int slowCar = 0)
{
    const GridParams params = makeParams(peoples, cars, heats, 1);
    auto grid = std::make_unique<HeatTable>();
    // The fixed seed gives the same grid on each run, which the checks on effects and verdicts
    // rely on.
    Random random(11);
    fillRandom(params, *grid, random);
    Meeting meeting = meetingOfGrid(params, *grid);
    for (int h = 1; h <= heats; ++h) {
        std::string typed;
        for (int i = 0; i < cars; ++i) {
            // With 4 cars, heat 1 gives the order 2 3 4 1 and heat 2 gives 3 4 1 2, so no car
            // gains from its number. With slowCar 4, heat 1 is typed as "2 3 1 4".
            const int car = (h + i) % cars + 1;
            if (car != slowCar)
                typed += std::to_string(car) + " ";
        }
        if (slowCar)
            typed += std::to_string(slowCar);
        const auto parsed = parseResult(typed, heatSeatsOf(meeting, h));
        // A heat that fails ends the whole program through qFatal: QVERIFY returns without a
        // value, so it can't be used in a function that returns a Meeting.
        if (!std::holds_alternative<ParsedResult>(parsed))
            qFatal("%s", std::get<Failure>(parsed).message.c_str());
        if (storeResult(meeting, h, std::get<ParsedResult>(parsed).result))
            qFatal("result of heat %d not stored", h);
    }
    return meeting;
}

// pdftotext writes to standard output for "-" and ends each page with a form feed, so the split
// gives one entry per page and drops the empty tail. A page without text is dropped as well. If
// the program doesn't start the list is empty, so check its size before taking a page from it.
QStringList pdfPages(const QString& path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
}

} // namespace

class DayChartsTest : public QObject {
    Q_OBJECT
private slots:
    // A bar per car at its effect, the interval as its whisker, the cars
    // with a verdict picked out.
    void theCarsChartDrawsEachEffectAndInterval()
    {
        const CarPerformance performance = carPerformance(standingsInputOf(racedMeeting(12, 4, 24, 4)));
        QVERIFY(performance.fitted);
        // Car 4 always last: the others come out faster than it.
        QVERIFY2(performance.cars[3].effect > 1.0, carVerdictText(performance).c_str());
        // Car 1 needs a verdict too, so that the loop below meets a picked-out bar other than that
        // of car 4.
        QVERIFY(performance.cars[0].verdict != CarVerdict::Unclear);
        QGraphicsScene scene;
        QChart* chart = carsChart(performance);
        // The scene takes ownership of the chart and deletes it when the test ends, so the chart
        // must not be deleted here.
        scene.addItem(chart);
        layOutChart(*chart, QSizeF(680, 400));
        // The order of the series is part of the check: bars first, whiskers second. Any other
        // order makes a cast return null, which QVERIFY catches before the pointers are used.
        const auto* bars = qobject_cast<QBarSeries*>(chart->series()[0]);
        const auto* whiskers = qobject_cast<QBoxPlotSeries*>(chart->series()[1]);
        QVERIFY(bars && whiskers);
        const QBarSet* effects = bars->barSets().front();
        QCOMPARE(effects->count(), 4);
        for (int c = 0; c < 4; ++c) {
            const CarEffect& car = performance.cars[static_cast<std::size_t>(c)];
            QCOMPARE(effects->at(c), car.effect);
            QCOMPARE(effects->isBarSelected(c), car.verdict != CarVerdict::Unclear);
            const QBoxSet* interval = whiskers->boxSets()[c];
            QCOMPARE(interval->at(QBoxSet::LowerExtreme), car.low);
            QCOMPARE(interval->at(QBoxSet::Median), car.effect);
            QCOMPARE(interval->at(QBoxSet::UpperExtreme), car.high);
        }
        QCOMPARE(chart->title(), carsChartTitle());
        QCOMPARE(firstOverlap(textsOf(*chart)), QString());
    }

    // The leaders' lines follow their places heat by heat; at 60 participants
    // and 48 heats the chart's texts stay clear of each other.
    void theRaceChartFollowsTheLeadersPlaces()
    {
        const Meeting meeting = racedMeeting(60, 5, 48);
        const StandingsInput input = standingsInputOf(meeting);
        const StandingsRace race = standingsRace(input);
        // These are participant numbers, counted from 1, so names and race.places are indexed with
        // the number minus one.
        const std::vector<int> leaders = leadingParticipants(computeStandings(input), RaceLeaders);
        QCOMPARE(leaders.size(), std::size_t(RaceLeaders));
        QStringList names;
        for (int p = 1; p <= 60; ++p)
            names << QStringLiteral("Участник %1").arg(p);
        QGraphicsScene scene;
        QChart* chart = standingsRaceChart(race, leaders, names);
        scene.addItem(chart);
        layOutChart(*chart, QSizeF(680, 510));
        QCOMPARE(chart->series().size(), qsizetype(RaceLeaders));
        for (std::size_t i = 0; i < leaders.size(); ++i) {
            const auto* line = qobject_cast<QLineSeries*>(chart->series()[static_cast<qsizetype>(i)]);
            QCOMPARE(line->name(), names[leaders[i] - 1]);
            QList<QPointF> expected;
            const auto& places = race.places[static_cast<std::size_t>(leaders[i] - 1)];
            // A place of 0 means the participant has none after that heat, and the line gets no
            // point there. Its x is the heat number from race.heats, not the index h.
            for (std::size_t h = 0; h < race.heats.size(); ++h)
                if (places[h] > 0)
                    expected << QPointF(race.heats[h], places[h]);
            QCOMPARE(line->points(), expected);
        }
        QCOMPARE(firstOverlap(textsOf(*chart)), QString());
    }

    // The sheet's PDF: the lines, then the race through the day, the cars last.
    void theSheetEndsWithTheRaceAndTheCars()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        const Meeting meeting = racedMeeting(12, 4, 24, 4);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Итоги.pdf"));
        // The export returns something that tests true only on failure, hence the negation.
        QVERIFY(!exportStandingsSheetPdf(path, meeting, QDate(2026, 12, 18)));
        if (const QString keep = qEnvironmentVariable("TARVELON_SCREENSHOT_DIR"); !keep.isEmpty())
            QFile::copy(path, keep + QStringLiteral("/standings-sheet.pdf"));
        const QStringList pages = pdfPages(path);
        // This must come before the lines below, which index from the end: with fewer than two
        // pages pages.size() - 2 would be negative.
        QVERIFY(pages.size() >= 3);
        QVERIFY(pages[pages.size() - 2].contains(standingsRaceTitle()));
        QVERIFY(pages.back().contains(carsChartTitle()));
        QVERIFY(pages.back().contains(QStringLiteral("Машина 4")));

        // Nothing raced: the sheet has no pictures.
        Meeting unraced = meeting;
        // The results and the count of raced heats describe the same thing, so both are reset
        // together.
        unraced.results.clear();
        unraced.racedHeats = 0;
        const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
        QVERIFY(!exportStandingsSheetPdf(plain, unraced, QDate(2026, 12, 18)));
        for (const QString& page : pdfPages(plain))
            QVERIFY(!page.contains(standingsRaceTitle()) && !page.contains(carsChartTitle()));
    }
};

QTEST_MAIN(DayChartsTest)
#include "daycharts_test.moc"
