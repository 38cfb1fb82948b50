/*
 * Checks the commands used around a race day: putting the heats in order, entering participant
 * names, exporting the grid as CSV and printing the start chart. The scripted editor and dialogs
 * are members of the test; init() clears them and passes their addresses to a new window, so a
 * test sets an answer, triggers the menu action and reads what was recorded. Commands that work on
 * a grid must refuse until runSearch() has produced one. Names and the chosen CSV form are also
 * read back from the settings file in the fixture's folder.
 */
#include "base/participantnames.h"
#include "engine/planning/planner.h"
#include "engine/planning/order.h"
#include "engine/planning/search.h"
#include "gui/mainwindow.h"
#include "gui/progresswindow.h"
#include "gui/participantsdialog.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formfixture.h"
#include "tests/gui/meetingservices.h"
#include "tests/gui/formcontrols.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

// The heat lines of a report, between the heading and the first repeat or total.
QStringList heatLines(const QStringList& report)
{
    QStringList heats;
    // The first two lines are the heading. The heats end at the first line that is empty or does
    // not begin with a digit.
    for (const QString& line : report.mid(2)) {
        if (line.isEmpty() || !line.front().isDigit())
            break;
        // Reordering numbers the heats anew, so only the participants are kept: "12. 3 5 1" gives
        // "3 5 1".
        heats << QString(line).remove(QRegularExpression(R"(^\d+\. *)")); // without the heat number
    }
    return heats;
}

// The lines that give the number of repeats and of skips; the order of the heats must not change
// them.
QStringList totals(const QStringList& report)
{
    return report.filter(QRegularExpression(QString::fromUtf8("^(Повторов|Пропусков) - ")));
}

// Confirms the names it is given, and records what it was shown.
class ScriptedNamesEditor final : public NamesEditor {
public:
    std::optional<ParticipantNames> edit(QWidget*, const ParticipantNames& names, int peoples) override
    {
        // Recorded before answering, so that a test can see what was offered even when the dialog
        // is then cancelled.
        shown = names;
        shownPeoples = peoples;
        return answer;
    }
    // Left empty, it plays a cancelled dialog.
    std::optional<ParticipantNames> answer;
    ParticipantNames shown;
    // -1 is no possible count and means that the editor was not opened.
    int shownPeoples = -1;
};

} // namespace

class RaceDayTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void orderingNeedsAGrid();
    void orderingRebuildsTheReportInTheSameForm();
    void namesAreRememberedInTheSettings();
    void participantsDialogTakesPastedNames();
    void csvExportWritesTheGridWithNames();
    void csvExportOffersTheSemicolonFormAndRemembersIt();
    void startChartPrintsOrGoesToPdf();

private:
    void runSearch();

    std::unique_ptr<FormFixture> fixture_;
    MeetingDocument* document_ = nullptr;
    RecordingMessageBoxes* boxes_ = nullptr;
    MainWindow* form_ = nullptr;
    ProgressWindow* progress_ = nullptr;
    Form1Controls ui_;
    // Held by value: init() assigns to them instead of making new ones, so their addresses stay
    // the same for the window's services.
    ScriptedNamesEditor namesEditor_;
    ScriptedSaveDialog csvDialog_;
    ScriptedPrintDialog chartPrint_;
    ScriptedSaveDialog chartPdf_;
};

void RaceDayTest::init()
{
    // Wipes the answers and records of the test before; this has to happen before the new window
    // gets the pointers.
    namesEditor_ = ScriptedNamesEditor();
    csvDialog_ = ScriptedSaveDialog();
    chartPrint_ = ScriptedPrintDialog();
    chartPdf_ = ScriptedSaveDialog();
    fixture_ = std::make_unique<FormFixture>(
        [this](CommandServices& services) {
            services.raceDay.namesEditor = &namesEditor_;
            services.raceDay.csvDialog = &csvDialog_;
            services.raceDay.chartPrintDialog = &chartPrint_;
            services.raceDay.chartPdfDialog = &chartPdf_;
        },
        FormOptions{5, true, {}});
    document_ = &fixture_->document;
    boxes_ = &fixture_->boxes;
    form_ = fixture_->form.get();
    progress_ = fixture_->progress.get();
    ui_ = fixture_->ui;
}

void RaceDayTest::cleanup()
{
    // The pointers into the fixture are dropped before it is destroyed. The scripted dialogs stay,
    // being members that the next init() clears.
    ui_ = Form1Controls();
    form_ = nullptr;
    progress_ = nullptr;
    fixture_.reset();
}

// Sets only ComboBox2. The participants and cars are those the form shows, unless the test has
// typed others beforehand.
void RaceDayTest::runSearch()
{
    ui_.ComboBox2->setCurrentText("1000");
    QTest::mouseClick(ui_.Button1, Qt::LeftButton);
    QVERIFY(waitUntilIdle(*form_, ui_));
}

void RaceDayTest::orderingNeedsAGrid()
{
    QAction* order = child<QAction>(*form_, "orderHeats");
    QCOMPARE(order->text(), QString::fromUtf8("Упорядочить &заезды"));
    QVERIFY(ui_.N6->actions().indexOf(order) < ui_.N6->actions().indexOf(ui_.N2));
    // Nothing has been run yet, so the command must not be available; the same action is enabled
    // after the search.
    QVERIFY(!trigger(order));
    runSearch();
    QVERIFY(order->isEnabled());
}

void RaceDayTest::orderingRebuildsTheReportInTheSameForm()
{
    runSearch();
    const QStringList before = boxLines(*ui_.Memo1);
    // A copy, so that the order before and after is measured with the same parameters.
    const GridParams params = *document_->params();
    // A precondition of the test: somebody must ride in consecutive heats, or the ordering would
    // have nothing to improve.
    QVERIFY(measureHeatOrder(params, *tableOf(document_->meeting())).backToBack > 0);

    QVERIFY(trigger(child<QAction>(*form_, "orderHeats")));
    const QStringList after = boxLines(*ui_.Memo1);
    QVERIFY(boxes_->shown.isEmpty());
    QCOMPARE(measureHeatOrder(params, *tableOf(document_->meeting())).backToBack, 0);
    QCOMPARE(statusOf(*form_), QString::fromUtf8("Заезды упорядочены. Подряд не ездит никто."));
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.mid(0, 2), before.mid(0, 2));
    // Ordering may move heats but not alter them. The lists must differ as they stand and be equal
    // once sorted, so the first check has to come before the sorting.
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

    // Ordered again: nothing moves, and the status bar says so instead of staying silent.
    form_->setWindowModified(false);
    QVERIFY(trigger(child<QAction>(*form_, "orderHeats")));
    QCOMPARE(boxLines(*ui_.Memo1), after);
    QCOMPARE(statusOf(*form_), QString::fromUtf8("Порядок уже лучший из найденных. Подряд не ездит никто."));
    // The flag was cleared just before the second ordering, so it would show if the command had
    // counted as a change.
    QVERIFY(!form_->isWindowModified());
}

void RaceDayTest::namesAreRememberedInTheSettings()
{
    QAction* participants = child<QAction>(*form_, "participants");
    QCOMPARE(participants->text(), QString::fromUtf8("У&частники..."));
    ui_.Peoples->setText("6");
    // The empty entry keeps its place: participant 2 has no name and "Cid" stays participant 3.
    namesEditor_.answer = ParticipantNames({"Ann", "", "Cid"});
    QVERIFY(trigger(participants));
    QCOMPARE(namesEditor_.shownPeoples, 6);
    QCOMPARE(namesEditor_.shown, ParticipantNames());

    // A cancelled dialog changes nothing; the next one shows what was kept.
    namesEditor_.answer.reset();
    // Fewer participants do not shorten the list: the editor is told 2 but still receives all
    // three names.
    ui_.Peoples->setText("2");
    QVERIFY(trigger(participants));
    QCOMPARE(namesEditor_.shownPeoples, 2);
    QCOMPARE(namesEditor_.shown, ParticipantNames({"Ann", "", "Cid"}));
    QSettings settings(fixture_->dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // Read from the file after the cancelled dialog, so it also shows that cancelling did not
    // erase the stored names.
    QCOMPARE(loadNames(settings), ParticipantNames({"Ann", "", "Cid"}));
}

void RaceDayTest::participantsDialogTakesPastedNames()
{
    // Five names for four participants: the table gets four rows and the fifth name is kept aside.
    ParticipantsDialog dialog(ParticipantNames({"Ann", "Bob", "Cid", "Dan", "Eve"}), 4);
    auto* table = child<QTableWidget>(dialog, "namesTable");
    auto* notice = child<QLabel>(dialog, "notice");
    QCOMPARE(table->rowCount(), 4);
    // Column 0 shows the participant's number, one more than the row, and cannot be edited; the
    // names are in column 1.
    QCOMPARE(table->item(2, 0)->text(), QStringLiteral("3"));
    QVERIFY(!(table->item(2, 0)->flags() & Qt::ItemIsEditable));
    // Pasting starts at the current cell, here participant 2, so "Ann" above it must survive.
    table->setCurrentCell(1, 1);
    // Four pasted lines meet three free rows: "Bea" goes to row 1, "Cat" to row 2 without its
    // control character, the 150 letters to row 3 cut to 100, and "Extra" finds no row. The notice
    // therefore counts one name cut and one line skipped.
    dialog.paste(QStringLiteral("Bea\r\nCat\x07\r\n") + QString(150, u'x') + QStringLiteral("\r\nExtra\r\n"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Ann"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Bea"));
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("Cat"));
    QCOMPARE(table->item(3, 1)->text(), QString(100, u'x'));
    QCOMPARE(notice->text(), QString::fromUtf8("Имена длиннее 100 знаков обрезаны: 1. "
                                               "Строки сверх числа участников пропущены: 1."));
    // A number and a tab before the name say whose it is: "Al" replaces "Ann" as participant 1.
    // Nothing is cut or skipped this time, so the old notice must disappear.
    dialog.paste(QStringLiteral("1\tAl\n"));
    QCOMPARE(notice->text(), QString());
    // Clearing a cell must leave an empty name in its place, not move the later names up.
    table->item(1, 1)->setText(QString());
    // Participant 5 is past N and keeps the name for a larger N.
    QCOMPARE(dialog.names(), ParticipantNames({"Al", "", "Cat", QString(100, u'x'), "Eve"}));
    // The meeting's title is edited beside the names, labelled for screen readers.
    auto* title = child<QLineEdit>(dialog, "meetingTitle");
    QCOMPARE(title->accessibleName(), QString::fromUtf8("Название встречи"));
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    // A label whose buddy is the title field ties the visible caption to it.
    QVERIFY(std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) { return label->buddy() == title; }));
    title->setText(QString::fromUtf8("Кубок клуба, 3 этап"));
    QCOMPARE(dialog.names().title(), QString::fromUtf8("Кубок клуба, 3 этап"));
    // The keyboard starts in the table, so that a paste fills the names, not the title.
    dialog.show();
    // No widget has the focus until the window is active, so the check below has to wait for that.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(table));
    // Typed names are cleaned the same way, with the same notice.
    table->item(0, 1)->setText(QString(120, u'y') + QStringLiteral("\t"));
    QCOMPARE(table->item(0, 1)->text(), QString(100, u'y'));
    QCOMPARE(notice->text(), QString::fromUtf8("Имена длиннее 100 знаков обрезаны: 1."));
}

void RaceDayTest::csvExportWritesTheGridWithNames()
{
    QAction* exportCsv = child<QAction>(*form_, "exportCsv");
    QCOMPARE(exportCsv->text(), QString::fromUtf8("Экспорт в &CSV..."));
    QVERIFY(!trigger(exportCsv));
    ui_.Peoples->setText("8");
    // The comma and the quotes in this name force the CSV field to be quoted.
    namesEditor_.answer = ParticipantNames({QString::fromUtf8("Пётр, \"Быстрый\"")});
    QVERIFY(trigger(child<QAction>(*form_, "participants")));
    runSearch();
    const QString path = fixture_->dir.filePath(QStringLiteral("заезды"));
    csvDialog_.answer = path;
    QVERIFY(trigger(exportCsv));
    QVERIFY(boxes_->shown.isEmpty());
    QFile file(path + QStringLiteral(".csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file opens with the UTF-8 byte order mark, directly followed by the column names.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBFheat,car,number,name\r\n"));
    // One line for the heading and one for each place in a heat: 16 heats of 4 cars make 64, so 65
    // in all.
    QCOMPARE(bytes.count("\r\n"), 1 + 16 * 4); // 8 participants offer 16 heats at most
    // The field is wrapped in quotes and each quote inside it is doubled.
    QVERIFY(bytes.contains(",1,\"" + QString::fromUtf8("Пётр, \"\"Быстрый\"\"").toUtf8() + "\"\r\n"));
    // Participant 2 was given no name, so the last field is empty but its comma remains.
    QVERIFY(bytes.contains(",2,\r\n"));

    // An unwritable target: the save command's kind of message, no file.
    csvDialog_.answer = fixture_->dir.filePath(QStringLiteral("нет/такой.csv"));
    QVERIFY(trigger(exportCsv));
    QCOMPARE(boxes_->shown.size(), 1);
    QVERIFY(boxes_->shown[0].text.startsWith(QStringLiteral("Cannot create file ")));
}

// "CSV для Excel (;)" chosen once is offered first the next time, kept in
// the settings, until the comma form is chosen again.
void RaceDayTest::csvExportOffersTheSemicolonFormAndRemembersIt()
{
    QAction* exportCsv = child<QAction>(*form_, "exportCsv");
    runSearch();
    const QString path = fixture_->dir.filePath(QStringLiteral("заезды.csv"));
    // Opens the file anew on each call, so it shows the latest export; a file that cannot be
    // opened gives an empty result.
    const auto header = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readLine() : QByteArray();
    };
    csvDialog_.answer = path;
    // Form 1 separates with semicolons and form 0 with commas.
    csvDialog_.formAnswer = 1;
    QVERIFY(trigger(exportCsv));
    QCOMPARE(header(), QByteArray("\xEF\xBB\xBFheat;car;number;name\r\n"));

    // Kept: the user leaves the form offered.
    csvDialog_.formAnswer.reset();
    QVERIFY(trigger(exportCsv));
    QCOMPARE(header(), QByteArray("\xEF\xBB\xBFheat;car;number;name\r\n"));
    // The form offered is recorded at each showing: the comma form at first, then the semicolon
    // form chosen the time before.
    QCOMPARE(csvDialog_.formsOffered, (QList<int>{0, 1}));
    // A cancelled dialog changes nothing.
    csvDialog_.answer.reset();
    // The comma form is picked but the dialog is cancelled, so the pick must not be remembered.
    csvDialog_.formAnswer = 0;
    QVERIFY(trigger(exportCsv));
    QCOMPARE(csvDialog_.formsOffered, (QList<int>{0, 1, 1}));
    QVERIFY(boxes_->shown.isEmpty());

    // Kept in the settings, where the next start finds it.
    QCOMPARE(QSettings(fixture_->dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
                 .value(QStringLiteral("csvSemicolons")),
             QVariant(true));

    // The comma form chosen again is kept in turn.
    csvDialog_.answer = path;
    // formAnswer is still 0 from the cancelled dialog; now that a path is given as well, the
    // choice takes effect.
    QVERIFY(trigger(exportCsv));
    QCOMPARE(header(), QByteArray("\xEF\xBB\xBFheat,car,number,name\r\n"));
    csvDialog_.formAnswer.reset();
    QVERIFY(trigger(exportCsv));
    // The fourth showing still offers 1, because the cancelled third changed nothing; the fifth
    // offers the 0 chosen in the fourth.
    QCOMPARE(csvDialog_.formsOffered, (QList<int>{0, 1, 1, 1, 0}));
}

void RaceDayTest::startChartPrintsOrGoesToPdf()
{
    QAction* chart = child<QAction>(*form_, "startChart");
    QCOMPARE(chart->text(), QString::fromUtf8("&Таблица заездов..."));
    QVERIFY(!trigger(chart));
    runSearch();

    // With a printer: the preview and print dialog, on an A4 page.
    chartPrint_.outputFile = fixture_->dir.filePath(QStringLiteral("printed.pdf"));
    QVERIFY(trigger(chart));
    QVERIFY(boxes_->shown.isEmpty());
    QCOMPARE(chartPrint_.pages.size(), 1);
    QCOMPARE(chartPrint_.pages[0].pageSize().id(), QPageSize::A4);
    QFile printed(chartPrint_.outputFile);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    // A PDF file begins with these five bytes, which is enough to tell that a document was really
    // printed.
    QVERIFY(printed.read(5) == "%PDF-");

    // Without one: straight to a PDF file, named as the user chose.
    chartPrint_.printerInstalled = false;
    chartPdf_.answer = fixture_->dir.filePath(QStringLiteral("chart"));
    QVERIFY(trigger(chart));
    QVERIFY(boxes_->shown.isEmpty());
    // Exactly one name offered: the PDF dialog was not opened in the round with a printer.
    QCOMPARE(chartPdf_.presets, QStringList{QString::fromUtf8("Таблица заездов.pdf")});
    QVERIFY(QFile::exists(fixture_->dir.filePath(QStringLiteral("chart.pdf"))));
    // The message gives the file name with the added extension, but not its folder.
    QCOMPARE(statusOf(*form_), QString::fromUtf8("Таблица заездов сохранена в PDF «chart.pdf»."));
}

QTEST_MAIN(RaceDayTest)
#include "raceday_test.moc"
