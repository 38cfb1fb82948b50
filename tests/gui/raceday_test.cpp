#include "engine/order.h"
#include "engine/search.h"
#include "gui/Unit1.h"
#include "gui/Unit3.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formcontrols.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

// The heat lines of a report, between the heading and the first repeat or total.
QStringList heatLines(const QStringList& report)
{
    QStringList heats;
    for (const QString& line : report.mid(2)) {
        if (line.isEmpty() || !line.front().isDigit())
            break;
        heats << QString(line).remove(QRegularExpression(R"(^\d+\. *)")); // without the heat number
    }
    return heats;
}

QStringList totals(const QStringList& report)
{
    return report.filter(QRegularExpression(QString::fromUtf8("^(Повторов|Пропусков) - ")));
}

} // namespace

class RaceDayTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void orderingNeedsAGrid();
    void orderingRebuildsTheReportInTheSameForm();

private:
    void runSearch();

    std::unique_ptr<GridEngine> engine_;
    std::unique_ptr<RecordingMessageBoxes> boxes_;
    std::unique_ptr<ScopedMessageBoxes> useBoxes_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TForm3> progress_;
    Form1Controls ui_;
};

void RaceDayTest::init()
{
    engine_ = std::make_unique<GridEngine>();
    engine_->useFixedSeed(5);
    boxes_ = std::make_unique<RecordingMessageBoxes>();
    useBoxes_ = std::make_unique<ScopedMessageBoxes>(*boxes_);
    Form1Services services;
    services.messageBoxes = boxes_.get();
    form_ = std::make_unique<TForm1>(*engine_, services);
    ui_ = Form1Controls(*form_);
    progress_ = std::make_unique<TForm3>(form_.get());
    form_->setProgressWindow(*progress_);
    form_->show();
}

void RaceDayTest::cleanup()
{
    ui_ = Form1Controls();
    progress_.reset();
    form_.reset();
    useBoxes_.reset();
    boxes_.reset();
    engine_.reset();
}

void RaceDayTest::runSearch()
{
    ui_.ComboBox2->setCurrentText("1000");
    QTest::mouseClick(ui_.Button1, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([this] { return !form_->isRunning() && ui_.Button1->isEnabled(); }, 20000));
}

void RaceDayTest::orderingNeedsAGrid()
{
    QAction* order = child<QAction>(*form_, "orderHeats");
    QCOMPARE(order->text(), QString::fromUtf8("У&порядочить заезды"));
    QVERIFY(ui_.N6->actions().indexOf(order) < ui_.N6->actions().indexOf(ui_.N2));
    QVERIFY(!trigger(order));
    runSearch();
    QVERIFY(order->isEnabled());
}

void RaceDayTest::orderingRebuildsTheReportInTheSameForm()
{
    runSearch();
    const QStringList before = boxLines(*ui_.Memo1);
    const GridParams params = *engine_->lastRun();
    QVERIFY(measureHeatOrder(params, engine_->grid()).backToBack > 0);

    QVERIFY(trigger(child<QAction>(*form_, "orderHeats")));
    const QStringList after = boxLines(*ui_.Memo1);
    QVERIFY(boxes_->shown.isEmpty());
    QCOMPARE(measureHeatOrder(params, engine_->grid()).backToBack, 0);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.mid(0, 2), before.mid(0, 2));
    QStringList heatsBefore = heatLines(before);
    QStringList heatsAfter = heatLines(after);
    QVERIFY(heatsAfter != heatsBefore);
    heatsBefore.sort();
    heatsAfter.sort();
    QCOMPARE(heatsAfter, heatsBefore);
    QCOMPARE(totals(after), totals(before));
    // The points table does not depend on the order.
    QCOMPARE(after.mid(after.indexOf(QString::fromUtf8("Очки за гонку:"))),
             before.mid(before.indexOf(QString::fromUtf8("Очки за гонку:"))));
}

QTEST_MAIN(RaceDayTest)
#include "raceday_test.moc"
