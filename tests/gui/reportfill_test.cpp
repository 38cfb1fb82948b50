/*
 * Checks how a long report gets into a text box in batches: the first goes in at once, the others
 * as the event loop turns, and the end state must equal a plain setPlainText(). Some tests drive a
 * ReportFiller on a bare box, including finishing early and being overtaken by other text. The
 * others use the whole window, saving while the box is still filling and letting the worker job
 * throw. The tests depend on nothing being added after the first batch until events are processed
 * or finishNow() is called.
 */
#include "base/reportfile.h"
#include "engine/planning/planner.h"
#include "engine/planning/search.h"
#include "gui/mainwindow.h"
#include "gui/progresswindow.h"
#include "gui/reportfiller.h"
#include "gui/searchrunner.h"
#include "tests/base/filecontent.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formfixture.h"
#include "tests/gui/meetingservices.h"
#include "tests/gui/formcontrols.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <memory>
#include <new>
#include <stdexcept>

using namespace tarvelon;
using namespace tarvelon::testing;
using namespace std::chrono_literals;

namespace {

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}

} // namespace

class ReportFillTest : public QObject {
    Q_OBJECT
private slots:
    void fillsBySlicesAndEndsAsSetPlainText_data();
    void fillsBySlicesAndEndsAsSetPlainText();
    void readersGetTheWholeReport();
    void aNewReportOrForeignTextEndsTheFill_data();
    void aNewReportOrForeignTextEndsTheFill();
    void savingDuringTheFillWritesTheWholeReport();
    void aFailedJobIsShownAndTheWindowGoesOn_data();
    void aFailedJobIsShownAndTheWindowGoesOn();
};

void ReportFillTest::fillsBySlicesAndEndsAsSetPlainText_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<bool>("readOnlyBefore");
    QTest::newRow("one batch, at once") << 5 << false;
    // Four full batches, and the 7 lines left over make the fifth.
    QTest::newRow("five batches") << 4 * ReportFiller::BatchLines + 7 << false;
    QTest::newRow("read-only box stays so") << 2 * ReportFiller::BatchLines << true;
    QTest::newRow("nothing") << 0 << false;
}

void ReportFillTest::fillsBySlicesAndEndsAsSetPlainText()
{
    QFETCH(int, lineCount);
    QFETCH(bool, readOnlyBefore);
    QPlainTextEdit box;
    box.setPlainText(QStringLiteral("earlier\nreport"));
    // Leaves the box modified and with something to undo, so the checks at the end show that the
    // fill clears both.
    box.textCursor().insertText(QStringLiteral("an edit"));
    box.setReadOnly(readOnlyBefore);
    ReportFiller filler(box, 0ms);
    // Connected before fill(), because a report of a single batch sends the signal inside that
    // call, and the count of 1 is then checked without waiting.
    QSignalSpy filled(&filler, &ReportFiller::filled);
    const QStringList lines = numberedLines(lineCount);

    filler.fill(lines);

    // The first batch at once; the rest waits for the event loop.
    const bool slices = lineCount > ReportFiller::BatchLines;
    QCOMPARE(filler.isFilling(), slices);
    QCOMPARE(boxLines(box), lines.mid(0, ReportFiller::BatchLines));
    if (slices) {
        // The box is locked while text is still being added. Afterwards its earlier state comes
        // back, whether it was locked or not.
        QVERIFY(box.isReadOnly());
        QVERIFY(filled.wait(5000));
    }
    QCOMPARE(filled.count(), 1);
    QCOMPARE(box.toPlainText(), lines.join(u'\n'));
    QCOMPARE(box.isReadOnly(), readOnlyBefore);
    QVERIFY(!box.document()->isUndoAvailable());
    QVERIFY(!box.document()->isModified());
    QCOMPARE(box.textCursor().position(), 0);
}

void ReportFillTest::readersGetTheWholeReport()
{
    QPlainTextEdit box;
    ReportFiller filler(box, 0ms);
    const QStringList lines = numberedLines(3 * ReportFiller::BatchLines);
    filler.fill(lines);
    QVERIFY(filler.isFilling());

    // The test runs no event loop here, so the remaining two batches have to go in within this
    // call.
    filler.finishNow();

    QVERIFY(!filler.isFilling());
    QCOMPARE(box.toPlainText(), lines.join(u'\n'));
    QVERIFY(!box.isReadOnly());
}

void ReportFillTest::aNewReportOrForeignTextEndsTheFill_data()
{
    QTest::addColumn<bool>("foreign");
    QTest::newRow("a newer report") << false;
    QTest::newRow("text set by other code") << true;
}

void ReportFillTest::aNewReportOrForeignTextEndsTheFill()
{
    QFETCH(bool, foreign);
    QPlainTextEdit box;
    ReportFiller filler(box, 0ms);
    filler.fill(numberedLines(3 * ReportFiller::BatchLines));
    QVERIFY(filler.isFilling());

    const QStringList newer = numberedLines(2 * ReportFiller::BatchLines + 1).mid(1);
    // Text set past the filler must end the fill just as a second fill() does, and the lock on the
    // box must be lifted in both cases.
    if (foreign)
        box.setPlainText(newer.join(u'\n'));
    else
        filler.fill(newer);
    QTRY_VERIFY(!filler.isFilling());
    // A slice of the dropped fill still queued would go in now.
    QCoreApplication::processEvents();

    QCOMPARE(box.toPlainText(), newer.join(u'\n'));
    QVERIFY(!box.isReadOnly());
}

void ReportFillTest::savingDuringTheFillWritesTheWholeReport()
{
    // Declared before the fixture, so it outlives the form whose services point to it.
    ScriptedSaveDialog dialog;
    FormFixture f([&](CommandServices& services) { services.saveDialog = &dialog; }, FormOptions{4, true, {}});
    dialog.answer = f.path("report.txt");
    const MeetingDocument& document = f.document;
    RecordingMessageBoxes& boxes = f.boxes;
    MainWindow& form = *f.form;
    const Form1Controls ui(form);
    child<ReportFiller>(*ui.Memo1, "ReportFiller")->setSliceTime(0ms);

    // Two seats each: some 20 000 pairs never meet, so the report is ten batches long.
    ui.Peoples->setText(QStringLiteral("200"));
    ui.Cars->setText(QStringLiteral("2"));
    ui.ComboBox1->setCurrentText(QStringLiteral("200"));
    ui.ComboBox2->setCurrentText(QStringLiteral("10"));
    // Saved as the run's end is handled, before the event loop can put in a second slice.
    auto* filler = child<ReportFiller>(*ui.Memo1, "ReportFiller");
    bool fillingWhenSaved = false;
    bool saved = false;
    // Slots run in the order they were connected, and an enabled Button1 shows that the window has
    // already dealt with the end of the run. The save thus starts while the box holds only part of
    // the report.
    connect(child<SearchRunner>(form, "SearchRunner"), &SearchRunner::finished, &form, [&] {
        fillingWhenSaved = filler->isFilling() && ui.Button1->isEnabled();
        saved = trigger(ui.N4);
    });
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    QVERIFY(waitUntilIdle(form, ui));
    QVERIFY(fillingWhenSaved);
    QVERIFY(saved);

    // Built from the document and not read from the box, so the file is compared with a whole
    // report made independently.
    const QStringList report = reportLinesOf(*document.params(), *tableOf(document.meeting()));
    QVERIFY(report.size() > 5 * ReportFiller::BatchLines);
    QCOMPARE(contentOf(*dialog.answer), reportFileBytes(report));
    QVERIFY(!filler->isFilling());
    QCOMPARE(boxLines(*ui.Memo1), report);
    QVERIFY(boxes.shown.isEmpty());
}

void ReportFillTest::aFailedJobIsShownAndTheWindowGoesOn_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("no memory") << 0 << "Out of memory.";
    // The text shown is the exception's what() with a full stop added. The int thrown in the next
    // row has no what(), so a fixed text is expected there.
    QTest::newRow("standard exception") << 1 << "engine fault.";
    QTest::newRow("anything else") << 2 << "Unknown error.";
}

void ReportFillTest::aFailedJobIsShownAndTheWindowGoesOn()
{
    QFETCH(int, fault);
    QFETCH(QString, message);
    FormFixture f({}, FormOptions{std::nullopt, true, {}});
    RecordingMessageBoxes& boxes = f.boxes;
    MainWindow& form = *f.form;
    const Form1Controls ui(form);
    ui.Memo1->setPlainText(QStringLiteral("earlier report"));

    auto* runner = child<SearchRunner>(form, "SearchRunner");
    runner->start(
        [fault](const std::atomic<bool>&, ProgressSink&) -> JobOutcome {
            if (fault == 0)
                throw std::bad_alloc();
            if (fault == 1)
                throw std::runtime_error("engine fault");
            throw 42;
        },
        0);
    // The job throws at once, yet the window counts as running until the end is delivered. That
    // happens inside waitForFinished(), so the checks after it need no event loop.
    QVERIFY(form.isRunning());
    runner->waitForFinished();

    QVERIFY(!form.isRunning());
    QVERIFY(ui.Button1->isEnabled());
    QVERIFY(!f.progress->isVisible());
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, message);
    QCOMPARE(boxes.shown[0].icon, MessageBoxes::Icon::Stop);
    // A failed job has no report to show, so the earlier text must still be there.
    QCOMPARE(ui.Memo1->toPlainText(), QStringLiteral("earlier report"));

    // The window runs the next job as usual.
    ui.ComboBox2->setCurrentText(QStringLiteral("100"));
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    QVERIFY(waitUntilIdle(form, ui));
    QCOMPARE(boxLines(*ui.Memo1).last(), QStringLiteral("16. 1"));
}

QTEST_MAIN(ReportFillTest)
#include "reportfill_test.moc"
