#include "engine/day/meeting.h"
#include "engine/day/standingsrace.h"
#include "gui/standingsracepanel.h"
#include "print/standingsracechart.h"

#include <QChartView>
#include <QComboBox>
#include <QLineSeries>
#include <QTest>

#include <string>

using namespace tarvelon;

namespace {

// 12 participants on 3 cars, 12 heats of 1-2-3, 4-5-6, ... twice over; car 1 always wins.
Meeting racedMeeting()
{
    Meeting meeting;
    meeting.peoples = 12;
    meeting.cars = 3;
    for (int round = 0; round < 3; ++round)
        for (int first = 1; first <= 12; first += 3)
            meeting.heats.push_back({first + round % 3, first + (round + 1) % 3, first + (round + 2) % 3});
    meeting.names = {"Анна", "Борис"};
    for (int h = 1; h <= static_cast<int>(meeting.heats.size()); ++h)
        if (storeResult(meeting, h, HeatResult{{{1, Mark::None}, {2, Mark::None}, {3, Mark::None}}}))
            qFatal("heat %d not stored", h);
    return meeting;
}

QStringList seriesNames(const QChartView& view)
{
    QStringList names;
    for (const QAbstractSeries* series : view.chart()->series())
        names << series->name();
    return names;
}

// The line of the panel's chart named `name`.
QList<QPointF> lineOf(const StandingsRacePanel& panel, const QString& name)
{
    for (QAbstractSeries* series : panel.chartView()->chart()->series())
        if (series->name() == name)
            return qobject_cast<QLineSeries*>(series)->points();
    return {};
}

// The participant's places after each heat, from the heat they were first ranked.
QList<QPointF> placesOf(const Meeting& meeting, int participant)
{
    const StandingsRace race = standingsRace(standingsInputOf(meeting));
    QList<QPointF> points;
    for (std::size_t i = 0; i < race.heats.size(); ++i)
        if (const int place = race.places[std::size_t(participant - 1)][i]; place > 0)
            points << QPointF(race.heats[i], place);
    return points;
}

} // namespace

// The race through the day beside the standings: the leading ten, and one
// more the user picks, kept while the results change.
class StandingsRacePanelTest : public QObject {
    Q_OBJECT
private slots:
    void followsTheLeadersAndThePickedParticipant()
    {
        Meeting meeting = racedMeeting();
        StandingsRacePanel panel;
        panel.showMeeting(meeting);
        const StandingsInput input = standingsInputOf(meeting);
        const std::vector<int> leaders = leadingParticipants(computeStandings(input), RaceLeaders);
        QCOMPARE(panel.followed(), leaders);
        QCOMPARE(seriesNames(*panel.chartView()).size(), qsizetype(RaceLeaders));
        QCOMPARE(panel.picker()->count(), 13);
        QCOMPARE(panel.picker()->itemText(1), QStringLiteral("1 Анна"));

        // Someone outside the ten joins them, last.
        int outside = 0;
        for (int p = 1; p <= 12 && !outside; ++p)
            if (std::find(leaders.begin(), leaders.end(), p) == leaders.end())
                outside = p;
        QVERIFY(outside > 0);
        panel.picker()->setCurrentIndex(panel.picker()->findData(outside));
        QCOMPARE(panel.followed().size(), std::size_t(RaceLeaders + 1));
        QCOMPARE(panel.followed().back(), outside);
        QCOMPARE(seriesNames(*panel.chartView()).back(), panel.picker()->itemText(outside));
        const QString outsideName = panel.picker()->itemText(outside);
        QCOMPARE(lineOf(panel, outsideName), placesOf(meeting, outside));
        if (const QString keep = qEnvironmentVariable("TARVELON_SCREENSHOT_DIR"); !keep.isEmpty()) {
            panel.resize(900, 500);
            panel.grab().save(keep + QStringLiteral("/standings-race-panel.png"));
        }

        // A result taken back: the pick stays, the lines follow.
        meeting.results.back().reset();
        panel.showMeeting(meeting);
        QCOMPARE(panel.picker()->currentData().toInt(), outside);
        const std::vector<int>& followed = panel.followed();
        QVERIFY(std::find(followed.begin(), followed.end(), outside) != followed.end());
        QCOMPARE(lineOf(panel, outsideName), placesOf(meeting, outside));
        QVERIFY(lineOf(panel, outsideName).back().x() < double(meeting.heats.size()));

        // The picker is reached by its label's letter and read by its name.
        QVERIFY(!panel.picker()->accessibleName().isEmpty());
        QVERIFY(!panel.chartView()->accessibleDescription().isEmpty());
    }
};

QTEST_MAIN(StandingsRacePanelTest)
#include "standingsracepanel_test.moc"
