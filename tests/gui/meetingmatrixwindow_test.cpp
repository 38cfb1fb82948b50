#include "engine/planning/pairmeetings.h"
#include "gui/meetingmatrixcommands.h"
#include "gui/meetingmatrixwindow.h"
#include "print/meetingmatrixchart.h"
#include "tests/gui/formfixture.h"

#include <QAction>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace tarvelon;
using namespace tarvelon::testing;

// "Кто с кем встречался..." on the main window's meeting: the matrix and its table say
// what the meeting's heats say, and follow the meeting when it changes.
class MeetingMatrixWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture_ = std::make_unique<FormFixture>(); }
    void cleanup() { fixture_.reset(); }

    void theTableAndChartAreTheMeetingsPairs();

private:
    MeetingMatrixCommands& commands() const { return *fixture_->form->findChild<MeetingMatrixCommands*>(); }
    // The counts of the document's meeting, as the engine counts them.
    PairMeetings expected() const
    {
        const Meeting& meeting = fixture_->document.meeting();
        const auto grid = std::make_unique<HeatTable>();
        fillGrid(meeting, *grid);
        return pairMeetings(paramsOf(meeting), *grid);
    }
    void checkWindowShows(const PairMeetings& meetings);

    std::unique_ptr<FormFixture> fixture_;
};

void MeetingMatrixWindowTest::checkWindowShows(const PairMeetings& meetings)
{
    MeetingMatrixWindow* window = commands().window();
    QVERIFY(window);
    const QTableWidget& table = *window->table();
    QCOMPARE(table.rowCount(), meetings.peoples);
    QCOMPARE(table.columnCount(), meetings.peoples);
    for (int p1 = 1; p1 <= meetings.peoples; ++p1)
        for (int p2 = 1; p2 <= meetings.peoples; ++p2)
            QCOMPARE(table.item(p1 - 1, p2 - 1)->text(),
                     p1 == p2 ? QStringLiteral("—") : QString::number(meetings.at(p1, p2)));
    QCOMPARE(table.accessibleDescription(), meetingMatrixTitle(meetings));
    QVERIFY(window->chart());
    QCOMPARE(window->chart()->title(), meetingMatrixTitle(meetings));
    QCOMPARE(window->chart()->numbers().size(), qsizetype(meetings.peoples) * (meetings.peoples - 1));
}

void MeetingMatrixWindowTest::theTableAndChartAreTheMeetingsPairs()
{
    QVERIFY(!commands().action()->isEnabled());
    QVERIFY(fixture_->run(8, 4));
    QVERIFY(commands().action()->isEnabled());
    commands().action()->trigger();
    QVERIFY(commands().window()->isVisible());
    checkWindowShows(expected());

    // Another run with the window open: it shows the new meeting.
    QVERIFY(fixture_->run(10, 5));
    QCOMPARE(commands().window()->table()->rowCount(), 10);
    checkWindowShows(expected());
    // Kept for a look at the window, as the board's screenshots are.
    if (const QString keep = qEnvironmentVariable("TARVELON_SCREENSHOT_DIR"); !keep.isEmpty())
        commands().window()->grab().save(keep + QStringLiteral("/meeting-matrix-window.png"));
}

QTEST_MAIN(MeetingMatrixWindowTest)
#include "meetingmatrixwindow_test.moc"
