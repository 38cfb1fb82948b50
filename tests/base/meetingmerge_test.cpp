/*
 * Tests mergeMeetings as a three-way merge. Each test builds a common base meeting, copies it into
 * our side and their side, changes the copies through the storing, recording or seat-swapping
 * functions, and compares the merged meeting with the side whose change should survive. The
 * helpers abort through qFatal when a step of the preparation fails, so a comparison never runs on
 * a half-built meeting. Questions start out as callbacks that abort when called; a test that
 * expects a question replaces just that one callback and counts its calls.
 */
#include "base/meetingfile.h"
#include "base/meetingmerge.h"

#include <QTest>

using namespace tarvelon;

namespace {

// A text that does not parse makes std::get throw, so a mistake in a test's own typing cannot pass
// for a result. The text is parsed against the seats given, so they must be those of the heat
// being stored.
HeatResult typed(const HeatSeats& seats, const char* typing)
{
    return std::get<ParsedResult>(parseResult(typing, seats)).result;
}

// Four raced heats of two cars, then finals built by `setup`.
Meeting racedWithFinals(const FinalsSetup& setup)
{
    Meeting m;
    m.peoples = 4;
    m.cars = 2;
    m.heats = {{1, 2}, {3, 4}, {1, 3}, {2, 4}};
    for (const auto& [heat, typing] : {std::pair{1, "1 2"}, {2, "1 2"}, {3, "1 2"}, {4, "2 1"}})
        storeResult(m, heat, typed(heatSeatsOf(m, heat), typing));
    // qFatal stands in for QVERIFY, which leaves the function by a plain return and so cannot be
    // used in one that returns a Meeting.
    if (auto failure = setFinals(m, setup))
        qFatal("%s", failure->message.c_str());
    return m;
}

void storeFinal(Meeting& m, int heat, const char* typing)
{
    // The seats are read from the meeting as it stands at this call, so finals stored earlier are
    // already taken into account.
    if (auto failure = storeFinalResult(m, heat, typed(finalHeatSeatsOf(m, heat), typing)))
        qFatal("%s", failure->message.c_str());
}

MergeQuestions noQuestions()
{
    // The lambdas spell out their bool return type because their bodies return nothing: left to
    // deduction it would be void, which cannot serve as an answer.
    MergeQuestions questions;
    questions.keepOurResult = [](std::int32_t, const auto&, const auto&) -> bool { qFatal("asked of a heat"); };
    questions.keepOurFinalResult = [](std::int32_t, const auto&, const auto&) -> bool { qFatal("asked of a final"); };
    questions.keepOurPlan = []() -> bool { qFatal("asked of the plan"); };
    return questions;
}

} // namespace

class MeetingMergeTest : public QObject {
    Q_OBJECT
private slots:
    // Two windows store and correct results of one file: every change of both
    // stays in the history, in time order, through a save and an open.
    void bothWritersKeepTheirResultHistory()
    {
        Meeting base;
        base.peoples = 4;
        base.cars = 2;
        base.heats = {{1, 2}, {3, 4}, {1, 3}, {2, 4}};
        // Recorded before the copies are made, so both sides carry this same change; the merged
        // history must list it once, not twice.
        QVERIFY(!recordResult(base, 1, typed(heatSeatsOf(base, 1), "1 2"), "2026-12-18 10:00:00"));
        Meeting ours = base;
        // The times of the two sides interleave: ours at 10:05 and 10:20, theirs at 10:10 and
        // 10:15. Appending one side's changes after the other's would fail the comparison below.
        QVERIFY(!recordResult(ours, 1, typed(heatSeatsOf(ours, 1), "2 1"), "2026-12-18 10:05:00"));
        QVERIFY(!recordResult(ours, 3, typed(heatSeatsOf(ours, 3), "1 2"), "2026-12-18 10:20:00"));
        Meeting theirs = base;
        QVERIFY(!recordResult(theirs, 2, typed(heatSeatsOf(theirs, 2), "2 1"), "2026-12-18 10:10:00"));
        QVERIFY(!recordResult(theirs, 2, typed(heatSeatsOf(theirs, 2), "1 2сх"), "2026-12-18 10:15:00"));

        const Meeting merged = mergeMeetings(base, ours, theirs, noQuestions());
        // Our side has results for heats 1 and 3, theirs for 1 and 2, which together make three.
        // Heats count from 1 but results from 0, so results[1] is heat 2.
        QCOMPARE(merged.racedHeats, 3);
        QVERIFY(merged.results[0] == ours.results[0]);
        QVERIFY(merged.results[1] == theirs.results[1]);
        QVERIFY(merged.results[2] == ours.results[2]);
        QStringList lines;
        for (const ResultChange& change : merged.resultHistory)
            lines << QString::fromStdString(resultChangeText(change));
        QCOMPARE(lines, (QStringList{
                            QStringLiteral("2026-12-18 10:00:00 — заезд 1: записан результат «1 2»"),
                            QStringLiteral("2026-12-18 10:05:00 — заезд 1: исправлен результат «1 2» → «2 1»"),
                            QStringLiteral("2026-12-18 10:10:00 — заезд 2: записан результат «2 1»"),
                            QStringLiteral("2026-12-18 10:15:00 — заезд 2: исправлен результат «2 1» → «1 2сх»"),
                            QStringLiteral("2026-12-18 10:20:00 — заезд 3: записан результат «1 2»"),
                        }));
        const Reading<Meeting> opened = readMeeting(meetingFileBytes(merged));
        QVERIFY(std::holds_alternative<Meeting>(opened));
        QVERIFY(std::get<Meeting>(opened) == merged);
        // The merged history undoes as one: the latest change, heat 3's, goes first.
        Meeting undone = merged;
        // Heat 3 was recorded once and never corrected, so undoing that change removes its result
        // and three raced heats become two. Undoing heat 2's correction instead would leave the
        // count at three.
        QVERIFY(!undoLastResultChange(undone, "2026-12-18 10:30:00"));
        QCOMPARE(undone.racedHeats, 2);
    }

    // Two windows type different finals of one file: both results stay, nobody is asked.
    void finalsTypedByTwoWritersBothStay()
    {
        FinalsSetup mains;
        mains.finals = 2;
        const Meeting base = racedWithFinals(mains);
        Meeting ours = base;
        // Our side fills heat 2 and theirs heat 1, so neither side's finals could pass both
        // comparisons below.
        storeFinal(ours, 2, "2 1");
        Meeting theirs = base;
        storeFinal(theirs, 1, "1 2");
        const Meeting merged = mergeMeetings(base, ours, theirs, noQuestions());
        QVERIFY(merged.finals.heats[0].result == theirs.finals.heats[0].result);
        QVERIFY(merged.finals.heats[1].result == ours.finals.heats[1].result);
        QVERIFY(!checkMeeting(merged));
    }

    // One writer completes the lower final of a ladder while the other renames
    // someone: the move-up is no change of the plan, and it stays.
    void aMoveUpIsNoQuarrelOverThePlan()
    {
        FinalsSetup ladder;
        ladder.finals = 2;
        ladder.moveUp = 1;
        ladder.series = true;
        Meeting base = racedWithFinals(ladder);
        storeFinal(base, 1, "1 2");
        Meeting ours = base;
        storeFinal(ours, 2, "2 1");
        // Makes sure the premise holds: without a move-up in our copy the test would pass without
        // trying anything.
        QVERIFY(!ours.finals.fields[0].movedUp.empty());
        Meeting theirs = base;
        theirs.names = {"Анна"};
        const Meeting merged = mergeMeetings(base, ours, theirs, noQuestions());
        QCOMPARE(merged.names, theirs.names);
        // Compares the finals whole, so the move-up has to survive together with the result that
        // caused it.
        QVERIFY(merged.finals == ours.finals);
        QVERIFY(!checkMeeting(merged));
    }

    void differentResultsOfOneFinalHeatAreAsked()
    {
        FinalsSetup mains;
        const Meeting base = racedWithFinals(mains);
        Meeting ours = base;
        storeFinal(ours, 1, "2 1");
        Meeting theirs = base;
        storeFinal(theirs, 1, "1 2");
        MergeQuestions questions = noQuestions();
        int asked = 0;
        questions.keepOurFinalResult = [&](std::int32_t heat, const auto&, const auto&) {
            ++asked;
            // False for heat 1, which picks their result. A merge that passed the index 0 instead
            // of the heat number would get true, keep ours and fail the last check.
            return heat != 1;
        };
        const Meeting merged = mergeMeetings(base, ours, theirs, questions);
        QCOMPARE(asked, 1);
        QVERIFY(merged.finals.heats[0].result == theirs.finals.heats[0].result);
    }

    // Swaps of unraced heats by two writers: both swapping differently is the
    // plan question; a swap of a heat the other writer raced meanwhile gives
    // way unasked, since that heat's result was typed for its old seats.
    void heatEditsOfTwoWritersMerge()
    {
        Meeting base;
        base.peoples = 4;
        base.cars = 2;
        base.heats = {{1, 2}, {3, 4}, {4, 1}, {2, 3}, {1, 3}, {4, 2}};
        base.id = "0123456789abcdef0123456789abcdef";
        const auto swapped = [&](SeatRef first, SeatRef second) {
            Meeting m = base;
            if (auto failure = swapSeats(m, first, second, "10:00"))
                qFatal("%s", failure->message.c_str());
            return m;
        };
        // The swaps touch different heats, 5 and 6, yet they are not combined: the plan is asked
        // about once and one side's plan is taken whole.
        const Meeting ourSwap = swapped({5, 1}, {5, 2});
        const Meeting theirSwap = swapped({6, 1}, {6, 2});

        for (const bool keepOurs : {true, false}) {
            MergeQuestions asked = noQuestions();
            int questions = 0;
            // The comma operator counts the call and then returns the answer.
            asked.keepOurPlan = [&] { return ++questions, keepOurs; };
            const Meeting merged = mergeMeetings(base, ourSwap, theirSwap, asked);
            QCOMPARE(questions, 1);
            QVERIFY(merged == (keepOurs ? ourSwap : theirSwap));
        }

        Meeting theirRace = base;
        for (int heat = 1; heat <= 5; ++heat)
            storeResult(theirRace, heat, typed(heatSeatsOf(theirRace, heat), "1 2"));
        Meeting expected = theirRace;
        // Heat 5 is both swapped on one side and raced on the other. The sides are tried in both
        // orders, since the raced heat must win whichever of them is ours.
        QVERIFY(mergeMeetings(base, ourSwap, theirRace, noQuestions()) == expected);
        QVERIFY(mergeMeetings(base, theirRace, ourSwap, noQuestions()) == expected);

        // A swap after the heats they raced stays, with their results.
        expected = theirSwap;
        // Heat 6 is swapped but lies past the five raced heats, so nothing collides: the expected
        // meeting is the swapped one with the results laid over it. The count of raced heats is a
        // field of its own and has to be set as well for the meetings to compare equal.
        expected.results = theirRace.results;
        expected.racedHeats = 5;
        const Meeting merged = mergeMeetings(base, theirSwap, theirRace, noQuestions());
        QVERIFY(merged == expected);
        QVERIFY(!checkMeeting(merged));
    }
};

QTEST_GUILESS_MAIN(MeetingMergeTest)
#include "meetingmerge_test.moc"
