/*
 * Checks the choice offered after an improvement with rest ticked, where fewer back-to-back drives
 * are traded against a better score. One test goes through the whole window, from planning a small
 * grid to the status line after a cancel and after a choice. The others feed hand-made rows
 * straight to the dialog and to the status text, so the wording can be compared exactly. In those
 * rows the first has no back-to-back drives and the last has the lowest score, and the status
 * compares the row taken with these two ends.
 */
#include "engine/planning/order.h"
#include "engine/planning/planner.h"
#include "engine/planning/score.h"
#include "gui/restchoicedialog.h"
#include "gui/statustext.h"
#include "tests/gui/formfixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

// twins comes last and defaults to 0, since only the strict-rest row of the sample data has such
// pairs.
RestChoice rowOf(std::int64_t backToBack, std::int64_t score, std::int64_t neverMeet, std::int32_t fewest,
                 std::int32_t most, std::int64_t twins = 0)
{
    RestChoice choice;
    choice.backToBack = backToBack;
    choice.score = score;
    choice.neverMeet = neverMeet;
    choice.fewestMeetings = fewest;
    choice.mostMeetings = most;
    choice.twinPairs = twins;
    return choice;
}

// 8/4/8 as the improvement finds it: strict rest splits the field in two halves.
const std::vector<RestChoice> EightOfFour = {rowOf(0, 116, 16, 0, 4, 12), rowOf(3, 44, 4, 0, 3), rowOf(7, 20, 0, 1, 2)};

} // namespace

// Lets Qt keep the vector in its generic value type, which addColumn() and QFETCH rely on. The
// macro has to stand outside any namespace and ahead of its first use.
Q_DECLARE_METATYPE(std::vector<tarvelon::RestChoice>)

class RestChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void improvingWithRestOffersTheTradeOffAndTakesTheChoice();
    void theDialogOffersTheRecommendedRowAndReadsEachOut();
    void statusTellsWhatWasTraded_data();
    void statusTellsWhatWasTraded();
};

// 8/4/8 with rest: the window offers the choices, computed on the worker,
// the one recommended is a grid where every pair meets, and the grid taken
// goes into the meeting; left as it was, the meeting keeps its grid.
void RestChoiceTest::improvingWithRestOffersTheTradeOffAndTakesTheChoice()
{
    FormFixture fixture;
    fixture.ui.Peoples->setText(QStringLiteral("8"));
    fixture.ui.Cars->setText(QStringLiteral("4"));
    fixture.ui.ComboBox1->setCurrentText(QStringLiteral("8"));
    fixture.ui.ComboBox2->setCurrentText(QStringLiteral("20"));
    QTest::mouseClick(fixture.ui.Button1, Qt::LeftButton);
    QVERIFY(waitUntilIdle(*fixture.form, fixture.ui));
    QCOMPARE(fixture.document.params()->heats, 8);
    const GridParams params = *fixture.document.params();

    fixture.duration.rest = true;
    fixture.duration.answer = 0.05;
    // The first round cancels: the choices are still offered, but the heats must stay and the
    // status must say so.
    fixture.restChoice.cancel = true;
    // A copy and not a reference, so it still holds the old heats after the second round changes
    // the document.
    const Meeting before = fixture.document.meeting();
    QVERIFY(trigger(fixture.ui.N7));
    QVERIFY(waitUntilIdle(*fixture.form, fixture.ui));
    QCOMPARE(fixture.restChoice.offered.size(), std::size_t{1});
    QCOMPARE(fixture.document.meeting().heats, before.heats);
    QCOMPARE(statusOf(*fixture.form), QString::fromUtf8("Вариант не выбран: расстановка прежняя."));

    fixture.restChoice.cancel = false;
    QVERIFY(trigger(fixture.ui.N7));
    QVERIFY(waitUntilIdle(*fixture.form, fixture.ui));
    QCOMPARE(fixture.restChoice.offered.size(), std::size_t{2});
    // Refers into the fake's own list, so it is good only as long as no further round adds an
    // entry.
    const std::vector<RestChoice>& choices = fixture.restChoice.offered.back();
    QVERIFY(choices.size() >= 2);
    QCOMPARE(choices.front().backToBack, std::int64_t{0});
    // Without back-to-back drives two neighbouring heats of four share nobody, so the 8
    // participants split into two fours that take turns. The 4 x 4 = 16 pairs across the halves
    // never meet.
    QVERIFY(choices.front().neverMeet > 0);
    const std::size_t taken = fixture.restChoice.recommendations.back();
    QCOMPARE(choices[taken].neverMeet, std::int64_t{0});
    // For the same reason a grid where all pairs meet needs some back-to-back drives, so the
    // recommended row cannot be the first.
    QVERIFY(choices[taken].backToBack > 0);

    const std::unique_ptr<HeatTable> grid = tableOf(fixture.document.meeting());
    // Measures the stored grid itself: its figures must be those of the row taken, which shows
    // that row and grid belong together.
    QCOMPARE(meetingTotals(params, *grid).misses, std::int64_t{0});
    QCOMPARE(measureHeatOrder(params, *grid).backToBack, choices[taken].backToBack);
    // Same id but other heats: the choice changes the current meeting and does not start a new
    // one.
    QCOMPARE(fixture.document.meeting().id, before.id);
    QVERIFY(fixture.document.meeting().heats != before.heats);
    QCOMPARE(fixture.ui.Memo1->toPlainText().isEmpty(), false);
    const QString status = statusOf(*fixture.form);
    QVERIFY2(status.startsWith(QString::fromUtf8("Взят вариант %1 из %2: подряд ездят: ").arg(taken + 1).arg(choices.size())),
             qPrintable(status));
    QVERIFY2(status.contains(QString::fromUtf8("Отдых отдан за оценку: без езды подряд она была бы ")), qPrintable(status));
}

// The table holds a row per choice under an accessible name; the recommended
// row is selected, so that Enter on the default button takes it, and the
// sentence under the table is the command line's for the row selected.
void RestChoiceTest::theDialogOffersTheRecommendedRowAndReadsEachOut()
{
    // The recommended row is counted from 0, so 2 is shown to the user as variant 3.
    RestChoiceDialog dialog(EightOfFour, 2);
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("RestChoices"));
    auto* take = dialog.findChild<QPushButton*>(QStringLiteral("TakeChoice"));
    auto* text = dialog.findChild<QLabel*>(QStringLiteral("ChoiceText"));
    QVERIFY(table && take && text);
    QCOMPARE(table->accessibleName(), QString::fromUtf8("Варианты расстановки"));
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->currentRow(), 2);
    QVERIFY(take->isDefault());
    QCOMPARE(table->verticalHeaderItem(2)->text(), QString::fromUtf8("Вариант 3 (советуем)"));
    // The columns read here are 0 for back-to-back drives, 2 for pairs that never meet and 3 for
    // the range of meetings. A count of zero is put in words.
    QCOMPARE(table->item(0, 0)->text(), QString::fromUtf8("никто"));
    QCOMPARE(table->item(2, 0)->text(), QString::fromUtf8("7 раз"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("16"));
    QCOMPARE(table->item(1, 3)->text(), QString::fromUtf8("от 0 до 3"));
    QCOMPARE(text->text(), QString::fromUtf8("Подряд ездят: 7 раз, оценка 20, пары встречаются от 1 до 2 раз."));
    QCOMPARE(table->accessibleDescription(), text->text());

    table->selectRow(0);
    QCOMPARE(dialog.chosen(), std::size_t{0});
    // Each half of four has 6 pairs who drive all their heats together, which makes the 12 pairs
    // named at the end.
    QCOMPARE(text->text(), QString::fromUtf8("Подряд не ездит никто, оценка 116, не встречаются пар: 16, пары "
                                             "встречаются от 0 до 4 раз; у 12 пар участников одни и те же заезды."));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // Down moves the selection from row 0 to row 1, and Return, sent to the dialog, works through
    // the default button. chosen() must then give the row selected by key, not the recommended
    // one.
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.chosen(), std::size_t{1});
}

// The expected text follows from where the row taken lies. A row other than the first says what
// rest was given up for, a row other than the last says what rest cost, and the middle row says
// both.
void RestChoiceTest::statusTellsWhatWasTraded_data()
{
    QTest::addColumn<std::vector<RestChoice>>("choices");
    QTest::addColumn<int>("taken");
    QTest::addColumn<int>("lowerBound");
    QTest::addColumn<QString>("text");
    // The score of 20 equals the bound and no pair is left out, so the best possible score is said
    // to be reached.
    QTest::newRow("every pair meets, at the bound: rest given for it")
        << EightOfFour << 2 << 20
        << QString::fromUtf8("Взят вариант 3 из 3: подряд ездят: 7 раз, оценка 20, пары встречаются от 1 до 2 раз. "
                             "Лучшая возможная оценка достигнута. Отдых отдан за оценку: без езды подряд она была бы "
                             "116, а не встречались бы пар: 16.");
    QTest::newRow("rest kept: never the best possible while pairs never meet")
        << EightOfFour << 0 << 20
        << QString::fromUtf8("Взят вариант 1 из 3: подряд не ездит никто, оценка 116, не встречаются пар: 16, пары "
                             "встречаются от 0 до 4 раз; у 12 пар участников одни и те же заезды. Лучшая возможная — "
                             "20. Отдых стоил оценки: с ездой подряд она была бы 20, и встретились бы все пары.");
    QTest::newRow("between: both ends named")
        << EightOfFour << 1 << 20
        << QString::fromUtf8("Взят вариант 2 из 3: подряд ездят: 3 раза, оценка 44, не встречаются пар: 4, пары "
                             "встречаются от 0 до 3 раз. Лучшая возможная — 20. Отдых отдан за оценку: без езды "
                             "подряд она была бы 116, а не встречались бы пар: 16. Отдых стоил оценки: с ездой "
                             "подряд она была бы 20, и встретились бы все пары.");
    // The score of 30 equals the bound, but 2 pairs never meet while the first row has none, so
    // the text names the bound without calling it reached.
    QTest::newRow("at the bound, yet pairs never meet that another choice brings together")
        << std::vector<RestChoice>{rowOf(0, 40, 0, 1, 3), rowOf(3, 30, 2, 0, 3)} << 1 << 30
        << QString::fromUtf8("Взят вариант 2 из 2: подряд ездят: 3 раза, оценка 30, не встречаются пар: 2, пары "
                             "встречаются от 0 до 3 раз. Лучшая возможная — 30. Отдых отдан за оценку: без езды "
                             "подряд она была бы 40, и встретились бы все пары.");
}

void RestChoiceTest::statusTellsWhatWasTraded()
{
    QFETCH(std::vector<RestChoice>, choices);
    QFETCH(int, taken);
    QFETCH(int, lowerBound);
    QFETCH(QString, text);
    // The text depends only on the rows, the index and the bound, so no window is needed here.
    QCOMPARE(restChoiceStatusText(choices, static_cast<std::size_t>(taken), lowerBound), text);
}

QTEST_MAIN(RestChoiceTest)
#include "restchoice_test.moc"
