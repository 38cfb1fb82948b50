/*
 * Drives the "Машины..." action of a real form and the window it opens. Each test starts from a
 * fresh fixture holding a meeting without results; store puts a heat's result into the document,
 * and openCars triggers the action. Nothing tells the form about a change, so the checks pass only
 * if the action and the open window follow the document by themselves.
 */
#include "engine/day/carperformance.h"
#include "engine/day/results.h"
#include "gui/carscommands.h"
#include "gui/carswindow.h"
#include "tests/gui/formfixture.h"

#include <QAction>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <variant>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

QStringList headerOf(const QTableWidget& table)
{
    // horizontalHeaderItem returns null for a column without a header item, so each column must
    // have one.
    QStringList names;
    for (int c = 0; c < table.columnCount(); ++c)
        names << table.horizontalHeaderItem(c)->text();
    return names;
}

QStringList columnOf(const QTableWidget& table, int column)
{
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r)
        cells << table.item(r, column)->text();
    return cells;
}

// Works the verdict out from the meeting, apart from the window, so a window left with an old text
// fails the comparison.
QString engineVerdict(const Meeting& meeting)
{
    return QString::fromStdString(carPerformanceTables(carPerformance(standingsInputOf(meeting)), meeting.names).verdict);
}

} // namespace

// "Машины..." on the main window's meeting: offered once a heat has a result,
// its window shows the engine's verdict and tables and follows new results.
class CarsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void offeredOnlyOnceAHeatHasAResult();
    void theWindowShowsTheVerdictAndFollowsNewResults();

private:
    // Stores `typing` as the result of heat `heat` in the document.
    void store(int heat, const char* typing);
    CarsCommands& commands() const { return *fixture_->form->findChild<CarsCommands*>(); }
    CarsWindow* openCars();

    std::unique_ptr<FormFixture> fixture_;
};

void CarsWindowTest::init()
{
    fixture_ = std::make_unique<FormFixture>();
    QVERIFY(fixture_->run(8, 4));
    QVERIFY(fixture_->document.hasMeeting());
}

// Runs after each test, so the old form is gone before init builds the next one; the assignment
// there would otherwise construct the second while the first still exists.
void CarsWindowTest::cleanup()
{
    fixture_.reset();
}

void CarsWindowTest::store(int heat, const char* typing)
{
    const Meeting& meeting = fixture_->document.meeting();
    const auto parsed = parseResult(typing, heatSeatsOf(meeting, heat));
    // A failed check returns from store only, which keeps std::get off the wrong alternative; the
    // calling test itself goes on.
    QVERIFY(std::holds_alternative<ParsedResult>(parsed));
    QVERIFY(!fixture_->document.storeResult(heat, std::get<ParsedResult>(parsed).result));
}

// Reports a disabled action or a hidden window as null, since QVERIFY's bare return does not
// compile in a function with a result. Callers check the pointer.
CarsWindow* CarsWindowTest::openCars()
{
    QAction* action = commands().action();
    if (!action->isEnabled())
        return nullptr;
    action->trigger();
    CarsWindow* window = commands().window();
    return window && window->isVisible() ? window : nullptr;
}

void CarsWindowTest::offeredOnlyOnceAHeatHasAResult()
{
    QAction* action = commands().action();
    QCOMPARE(action->text(), QStringLiteral("&Машины..."));
    QVERIFY(!action->isEnabled());
    QVERIFY(!openCars());

    store(1, "1 2 3 4");
    QVERIFY(action->isEnabled());

    // A job owns the meeting: nothing reads it meanwhile.
    fixture_->document.setBusy(true);
    QVERIFY(!action->isEnabled());
    fixture_->document.setBusy(false);
    QVERIFY(action->isEnabled());
}

void CarsWindowTest::theWindowShowsTheVerdictAndFollowsNewResults()
{
    store(1, "1 2 3 4");
    CarsWindow* window = openCars();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Машины"));
    QVERIFY(!window->isModal());
    // Bound once and read again after later results, so the window has to refill this same table,
    // not replace it.
    const QTableWidget& cars = *window->carsTable();
    QCOMPARE(cars.accessibleName(), QStringLiteral("Машины"));
    QCOMPARE(headerOf(cars), (QStringList{"Машина", "Заездов", "Среднее место", "Влияние", "Интервал"}));
    QCOMPARE(columnOf(cars, 0), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(columnOf(cars, 1), (QStringList{"1", "1", "1", "1"}));
    QCOMPARE(window->verdict(), engineVerdict(fixture_->document.meeting()));
    const QString early = window->verdict();

    // Car 4 last in every heat, the others taking turns in front: each
    // stored result reaches the open window.
    const int heats = fixture_->document.params()->heats;
    QVERIFY(heats >= 8);
    const char* const turns[] = {"1 2 3 4", "2 3 1 4", "3 1 2 4"};
    // Heat 1 already has its result, so the loop starts at 2: heat 2 takes turns[2], heat 3
    // turns[0], heat 4 turns[1].
    for (int heat = 2; heat <= heats; ++heat)
        store(heat, turns[heat % 3]);
    QCOMPARE(columnOf(cars, 1), QStringList(4, QString::number(heats)));
    // Fourth place in each heat gives a mean of exactly 4, shown with one decimal and a comma.
    QCOMPARE(columnOf(cars, 2).last(), QStringLiteral("4,0"));
    QCOMPARE(window->verdict(), engineVerdict(fixture_->document.meeting()));
    QVERIFY2(window->verdict().startsWith(QStringLiteral("Вывод: машина 4 медленнее остальных: в среднем на ")),
             qPrintable(window->verdict()));
    // Rules out that both sides of the comparison above simply stayed at the text after heat 1.
    QVERIFY(window->verdict() != early);

    // The participants with the cars taken out, for information.
    const QTableWidget& adjusted = *window->adjustedTable();
    QVERIFY(adjusted.isVisible());
    QCOMPARE(adjusted.accessibleName(), QStringLiteral("С поправкой на машины"));
    QCOMPARE(headerOf(adjusted), (QStringList{"Место", "№", "Имя", "Заездов", "Среднее место", "С поправкой"}));
    QCOMPARE(adjusted.rowCount(), 8);
}

QTEST_MAIN(CarsWindowTest)
#include "carswindow_test.moc"
