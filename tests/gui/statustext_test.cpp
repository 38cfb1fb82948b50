/*
 * Checks the Russian texts of the status line and the progress bar word for word, so a changed
 * comma, plural form or sentence order fails a test. The run texts and the plain improvement texts
 * are table-driven: a _data slot fills rows and the slot of the same name compares one row at a
 * time. The other text slots call the functions directly, and where they pass an ImproveResult or
 * ReplanResult they change one object between comparisons, so a comparison depends on the fields
 * set before it. The last slot feeds a time-left estimate a sequence of values and times, in which
 * the order matters too.
 */
#include "gui/progresstext.h"
#include "gui/statustext.h"

#include <QTest>

using namespace tarvelon;

namespace {

// The summary holds no score of its own here: the expected texts show it worked out as repeats
// plus five for each miss, so 45 repeats and 5 misses read 45 + 5 * 5 = 70. A row that needs a
// field not passed here, such as restful, sets it on the returned object.
RunSummary summaryOf(std::int64_t repeats, std::int64_t misses, std::int64_t bound, double grids, double seconds,
                     bool stopped = false)
{
    RunSummary run;
    run.totals = MeetingTotals{repeats, misses};
    run.lowerBound = bound;
    run.grids = grids;
    run.seconds = seconds;
    run.stopped = stopped;
    return run;
}

} // namespace

class StatusTextTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests and pairs a slot with the one named the same plus
    // "_data", which it calls first to get the rows. Renaming one of the two without the other
    // breaks the pair.
    void runTexts_data();
    void runTexts();
    void improvementTexts_data();
    void improvementTexts();
    void improvementTextsCountBackToBackDrives();
    void replanTexts();
    void progressBarTexts();
    void timeLeftFollowsThePaceOfTheRunOnly();
};

void StatusTextTest::runTexts_data()
{
    // The names and types must match the QFETCH lines in runTexts(), which look the columns up by
    // name at run time, so the compiler doesn't catch a mismatch.
    QTest::addColumn<RunSummary>("run");
    QTest::addColumn<QString>("text");
    const QString hint = QString::fromUtf8(" Снизить оценку: Меню → Улучшить расстановку (Ctrl+U)");
    // Score 70 lies above the bound of 60, so there is something left to gain and the hint is
    // appended. Below ten seconds the time keeps one decimal, with a comma: 0.43 becomes "0,4".
    QTest::newRow("above the bound: the hint")
        << summaryOf(45, 5, 60, 100000, 0.43)
        << QString::fromUtf8("Оценка 70: повторов 45, пропусков 5. Лучшая возможная — 60. Таблиц: 100000 за 0,4 с.")
               + hint;
    QTest::newRow("at the bound: no hint, whole seconds from ten on")
        << summaryOf(120, 0, 120, 1000000000, 754.6)
        << QString::fromUtf8("Оценка 120: повторов 120, пропусков 0. Лучшая возможная — 120. "
                             "Таблиц: 1000000000 за 755 с.");
    // 9.96 is below ten, yet with one decimal it would read "10,0". The choice between one decimal
    // and whole seconds therefore has to follow the rounded value, not the raw one.
    QTest::newRow("just under ten seconds rounds up to ten")
        << summaryOf(0, 0, 0, 7, 9.96)
        << QString::fromUtf8("Оценка 0: повторов 0, пропусков 0. Лучшая возможная — 0. Таблиц: 7 за 10 с.");
    // A stopped run opens with the number of tables tried and gives no time. The hint still
    // depends on the score alone: 3 + 5 = 8 is above the bound of 0.
    QTest::newRow("stopped") << summaryOf(3, 1, 0, 5000, 2, true)
                             << QString::fromUtf8("Остановлено: лучшая из 5000 таблиц. "
                                                  "Оценка 8: повторов 3, пропусков 1. Лучшая возможная — 0.")
                                    + hint;
    // After "из" the noun is in the genitive: 21 takes the singular "таблицы", while 111 in the
    // next row also ends in 1 but takes the plural "таблиц", as 11 does.
    QTest::newRow("stopped after 21: one table, singular")
        << summaryOf(0, 0, 0, 21, 2, true)
        << QString::fromUtf8("Остановлено: лучшая из 21 таблицы. Оценка 0: повторов 0, пропусков 0. "
                             "Лучшая возможная — 0.");
    QTest::newRow("stopped after 111: plural")
        << summaryOf(0, 0, 0, 111, 2, true)
        << QString::fromUtf8("Остановлено: лучшая из 111 таблиц. Оценка 0: повторов 0, пропусков 0. "
                             "Лучшая возможная — 0.");
    RunSummary restful = summaryOf(45, 5, 60, 100000, 0.43);
    restful.restful = true;
    QTest::newRow("above the bound with rest to lose: improving with rest")
        << restful
        << QString::fromUtf8("Оценка 70: повторов 45, пропусков 5. Лучшая возможная — 60. Таблиц: 100000 за 0,4 с. "
                             "Снизить оценку, сохранив отдых между заездами: Меню → Улучшить расстановку (Ctrl+U), "
                             "«Отдых между заездами».");
    // Zero grids drops the whole sentence about tables, including the time, although seconds isn't
    // zero.
    QTest::newRow("the best grid shown again: no tables of its own")
        << summaryOf(2, 0, 0, 0, 0.01)
        << QString::fromUtf8("Оценка 2: повторов 2, пропусков 0. Лучшая возможная — 0.") + hint;
}

void StatusTextTest::runTexts()
{
    QFETCH(RunSummary, run);
    QFETCH(QString, text);
    QCOMPARE(runStatusText(run), text);
}

void StatusTextTest::improvementTexts_data()
{
    // The rows wrap their numbers in qint64() because Qt Test checks the type of each value
    // against its column; a plain int literal would be rejected when the test runs.
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<QString>("text");
    QTest::newRow("down to the bound") << qint64(170) << qint64(120) << qint64(120)
                                       << QString::fromUtf8("Улучшено с 170 до 120. Лучшая возможная оценка достигнута.");
    // Two comparisons choose the text: whether the score fell (130 < 170) and whether it reached
    // the bound (130 > 120). The four rows cover the four combinations.
    QTest::newRow("lower, not at the bound") << qint64(170) << qint64(130) << qint64(120)
                                             << QString::fromUtf8("Улучшено с 170 до 130. Лучшая возможная — 120.");
    QTest::newRow("already at the bound") << qint64(120) << qint64(120) << qint64(120)
                                          << QString::fromUtf8("Лучшая возможная оценка достигнута.");
    QTest::newRow("no lower grid found") << qint64(130) << qint64(130) << qint64(120)
                                         << QString::fromUtf8("Улучшить не удалось: оценка 130. Лучшая возможная — 120.");
}

void StatusTextTest::improvementTexts()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(qint64, bound);
    QFETCH(QString, text);
    QCOMPARE(improvedStatusText(from, to, bound), text);
}

void StatusTextTest::improvementTextsCountBackToBackDrives()
{
    // This one object goes through all five comparisons below, and a field keeps its value until
    // it is set again. The 348 and 84, for instance, hold up to the 9/4/9 case, so a new case in
    // the middle must restore what it changes.
    ImproveResult improved;
    improved.startScore = 348;
    improved.bestScore = 84;
    improved.lowerBound = 84;
    improved.backToBack = 23;
    QCOMPARE(improvedStatusText(improved, false),
             QString::fromUtf8("Улучшено с 348 до 84. Лучшая возможная оценка достигнута. Подряд ездят: 23 раза."));
    // With true as the second argument the text also gives the range of meetings per pair. Its
    // noun follows the upper number: "до 2 раз" here, but "до 1 раза" in the last case.
    improved.backToBack = 0;
    improved.fewestMeetings = 1;
    improved.mostMeetings = 2;
    QCOMPARE(improvedStatusText(improved, true),
             QString::fromUtf8("Улучшено с 348 до 84. Лучшая возможная оценка достигнута. Подряд не ездит никто. "
                               "Пары встречаются от 1 до 2 раз."));
    // 24/6/24 at the bound with rest, yet uneven: the status says what rest cost.
    improved.mostMeetings = 6;
    improved.twinPairs = 2;
    QCOMPARE(improvedStatusText(improved, true),
             QString::fromUtf8("Улучшено с 348 до 84. Лучшая возможная оценка достигнута. Подряд не ездит никто. "
                               "Пары встречаются от 1 до 6 раз. У 2 пар участников одни и те же заезды."));
    // Setting the two rest flags adds the reason after the count, and twinPairs back at 0 removes
    // the sentence about identical heats. The count picks its own form: 22 takes "раза", 6 and 12
    // take "раз".
    improved.backToBack = 22;
    improved.restImpossible = true;
    improved.restGivenUp = true;
    improved.mostMeetings = 2;
    improved.twinPairs = 0;
    QCOMPARE(improvedStatusText(improved, true),
             QString::fromUtf8("Улучшено с 348 до 84. Лучшая возможная оценка достигнута. "
                               "Подряд ездят: 22 раза — без этого при этих числах не обойтись. "
                               "Пары встречаются от 1 до 2 раз."));
    // 9/4/9: the grid at the bound had no order with rest; some pairs never meet.
    improved.startScore = 18;
    // The score ends higher than it began, 54 against 18, so the text speaks of what rest cost
    // instead of an improvement.
    improved.bestScore = 54;
    improved.lowerBound = 18;
    improved.backToBack = 0;
    improved.restImpossible = improved.restGivenUp = false;
    improved.fewestMeetings = 0;
    improved.mostMeetings = 1;
    QCOMPARE(improvedStatusText(improved, true),
             QString::fromUtf8("Отдых между заездами стоил оценки: была 18, стала 54. Лучшая возможная — 18. "
                               "Подряд не ездит никто. Пары встречаются от 0 до 1 раза."));
}

void StatusTextTest::replanTexts()
{
    // The arguments are the score, the bound and whether the run was stopped. Equal numbers say
    // that the bound is reached; 400 against 301 names the bound and adds the hint.
    QCOMPARE(replannedStatusText(195, 195, false),
             QString::fromUtf8("Состав изменен. Оценка всей встречи 195. Лучшая возможная оценка достигнута."));
    QCOMPARE(replannedStatusText(400, 301, true),
             QString::fromUtf8("Остановлено. Состав изменен. Оценка всей встречи 400. Лучшая возможная — 301. "
                               "Снизить оценку: Меню → Улучшить расстановку (Ctrl+U)"));
    // The last argument only picks the reason for a count above zero: false says no better order
    // was found, true says these numbers allow none. With a count of 0 there is nothing to
    // explain.
    QCOMPARE(orderedStatusText(true, 0, false), QString::fromUtf8("Заезды упорядочены. Подряд не ездит никто."));
    QCOMPARE(orderedStatusText(true, 6, false),
             QString::fromUtf8("Заезды упорядочены. Подряд ездят: 6 раз — порядка без этого не нашлось."));
    QCOMPARE(orderedStatusText(true, 22, true),
             QString::fromUtf8("Заезды упорядочены. Подряд ездят: 22 раза — без этого при этих числах не обойтись."));
    // With rest, how often somebody drives two heats in a row after the raced ones, and why.
    ReplanResult replanned;
    replanned.bestScore = 195;
    replanned.lowerBound = 195;
    QCOMPARE(replannedStatusText(replanned, false),
             QString::fromUtf8("Состав изменен. Оценка всей встречи 195. Лучшая возможная оценка достигнута."));
    QCOMPARE(replannedStatusText(replanned, true),
             QString::fromUtf8("Состав изменен. Оценка всей встречи 195. Лучшая возможная оценка достигнута. "
                               "Подряд не ездит никто."));
    replanned.bestScore = 57;
    replanned.lowerBound = 45;
    replanned.backToBack = 12;
    replanned.restImpossible = true;
    // The sentence about driving in a row goes before the hint, so the hint stays last in the
    // line.
    QCOMPARE(replannedStatusText(replanned, true),
             QString::fromUtf8("Состав изменен. Оценка всей встречи 57. Лучшая возможная — 45. "
                               "Подряд ездят: 12 раз — без этого при этих числах не обойтись. "
                               "Снизить оценку: Меню → Улучшить расстановку (Ctrl+U)"));
}

void StatusTextTest::progressBarTexts()
{
    // The value is in thousandths of the bar and the percentage is cut, not rounded: 999 gives
    // 99%, so 100% appears only at 1000. Values outside the range are held at its ends, as 5000
    // and -3 show.
    QCOMPARE(progressBarText(0, std::nullopt), QString("0%"));
    QCOMPARE(progressBarText(999, std::nullopt), QString("99%"));
    QCOMPARE(progressBarText(1000, std::nullopt), QString("100%"));
    QCOMPARE(progressBarText(5000, std::nullopt), QString("100%"));
    QCOMPARE(progressBarText(-3, std::nullopt), QString("0%"));
    QCOMPARE(progressBarText(421, 65.4), QString::fromUtf8("42% — осталось 1:05"));
    // 7384 s is 2 * 3600 + 3 * 60 + 4, hence 2:03:04. Hours appear only when there are some, and
    // the fields after the first are padded to two digits.
    QCOMPARE(progressBarText(10, 7384), QString::fromUtf8("1% — осталось 2:03:04"));
    QCOMPARE(clockText(0.4), QString("0:00"));
}

void StatusTextTest::timeLeftFollowsThePaceOfTheRunOnly()
{
    TimeLeftEstimate estimate;
    // The pace starts at the first value; a bar that goes back starts it again.
    QCOMPARE(estimate.update(1000, 0.5), std::nullopt);
    // The drop from 1000 to 100 makes this the new start, so the later guess is measured from 100
    // at 1.0 s and not from the first call.
    QCOMPARE(estimate.update(100, 1.0), std::nullopt);
    // Too early to say.
    QCOMPARE(estimate.update(150, 2.0), std::nullopt);
    // 300 units in 4 s: the 600 left take 8 s.
    QCOMPARE(estimate.update(400, 5.0), std::optional<double>(8.0));
    // A full bar has nothing left to do, so there is no guess rather than one of zero seconds.
    QCOMPARE(estimate.update(1000, 8.0), std::nullopt);

    estimate.restart();
    QCOMPARE(estimate.update(0, 0.1), std::nullopt);
    // A bar that has not moved gives no guess.
    QCOMPARE(estimate.update(0, 10.0), std::nullopt);
}

QTEST_MAIN(StatusTextTest)
#include "statustext_test.moc"
