/*
 * Drives the season window through its menu command and checks what the user would see: table
 * cells, labels, message boxes and written files. Meetings are built in memory by raced, saved as
 * real files in a temporary folder, and handed to the command by scripted dialogs in place of the
 * system's. Triggering the action makes the SeasonDialog, whose controls are then found by object
 * name, so renaming a control there breaks these tests. A test sets the scripted answer first and
 * clicks afterwards, because the dialog is asked during the click. The two rounds saved once at
 * the start are shared by several tests and must stay unchanged.
 */
#include "base/meetingfile.h"
#include "engine/planning/planner.h"
#include "gui/commandcontext.h"
#include "gui/errordisplay.h"
#include "gui/meetingdocument.h"
#include "gui/seasoncommands.h"
#include "gui/seasondialog.h"
#include "tests/gui/fakes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

// The season's command as the program makes it: through the one command
// context, on a meeting of its own.
struct SeasonMenu {
    // The window, the menu and the services behind the pointers in `season` belong to the caller.
    // The tests declare them before the SeasonMenu, so they outlive it.
    SeasonMenu(QWidget& window, QMenu& menu, const SeasonServices& season)
    {
        CommandServices services;
        services.season = season;
        context = std::make_unique<CommandContext>(document, services);
        context->setWindow(&window);
        commands = std::make_unique<SeasonCommands>(*context, menu);
    }

    // The order of these members matters. The document takes the planner, the context takes the
    // document, and the commands take the context; destruction runs backwards, so nothing is left
    // holding a reference to something already gone.
    MeetingPlanner planner;
    MeetingDocument document{planner};
    std::unique_ptr<CommandContext> context;
    std::unique_ptr<SeasonCommands> commands;
};


// Three in one heat, car c driven by participant c; `places` by car.
Meeting raced(const std::string& title, const std::string& date, std::vector<std::string> names,
              const std::vector<int>& places)
{
    // The grid, the number of raced heats and the list of results have to agree: one heat,
    // racedHeats 1, one result. With places {2, 1, 3} participant 1 comes second, participant 2
    // wins and participant 3 is last, and names go in participant order.
    Meeting meeting;
    meeting.peoples = 3;
    meeting.cars = 3;
    meeting.heats = {{1, 2, 3}};
    meeting.racedHeats = 1;
    meeting.title = title;
    meeting.date = date;
    meeting.names = std::move(names);
    HeatResult result;
    for (const int place : places)
        result.cars.push_back({place, Mark::None});
    meeting.results = {result};
    return meeting;
}

// Each question returns at once with the field set beforehand, so no real dialog blocks the run. A
// field never set stays nullopt, the answer that carries no choice. Opening and saving a season
// share the one `season` field, so a test doing both must set it before each.
class ScriptedSeasonFiles final : public SeasonFilesDialog {
public:
    std::optional<QStringList> askFiles(QWidget*, const QString&) override { return files; }
    std::optional<QString> askFolder(QWidget*, const QString&) override { return folder; }
    std::optional<QString> askSeasonToOpen(QWidget*, const QString&) override { return season; }
    std::optional<QString> askSeasonToSave(QWidget*, const QString& preset) override
    {
        // The name offered to the user is kept even though the answer ignores it, so a test can
        // check which folder and file name the window proposed.
        savePresets << preset;
        return season;
    }
    std::optional<QStringList> files;
    std::optional<QString> folder;
    std::optional<QString> season;
    QStringList savePresets;
};

QStringList row(const QTableWidget& table, int at)
{
    // A cell without an item gives an empty text, so the list is as long as the table is wide and
    // can be compared by position.
    QStringList texts;
    for (int c = 0; c < table.columnCount(); ++c)
        texts << (table.item(at, c) ? table.item(at, c)->text() : QString());
    return texts;
}

// Typed as a person types: QTest::keyClicks knows only ASCII.
void type(QWidget* widget, const QString& text)
{
    // Events go straight to the widget, so it needs no focus. The text enters at the cursor and
    // joins whatever is already there; to replace the contents, select them first.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QStringList headers(const QTableWidget& table)
{
    // Every column must have a header item here; unlike the cells in row, a missing one is not
    // replaced by an empty text.
    QStringList texts;
    for (int c = 0; c < table.columnCount(); ++c)
        texts << table.horizontalHeaderItem(c)->text();
    return texts;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase before the
// tests. The tests share dir_, so whatever a test writes there needs a name of its own, and
// nothing more may go into its "season" folder, which one test reads as a whole.
class SeasonWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString may_, june_, unraced_;

    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    // saveMeetingFile gives a value that is false on success, hence the negated checks. If one of
    // them fails here, Qt Test does not go on to the tests.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // The folder must exist before the meetings are saved into it. The unraced meeting is kept
        // outside, so that choosing the folder finds two usable rounds.
        QDir().mkpath(path(QStringLiteral("season")));
        may_ = path(QStringLiteral("season/may.tarvelon"));
        june_ = path(QStringLiteral("season/june.tarvelon"));
        unraced_ = path(QStringLiteral("unraced.tarvelon"));
        QVERIFY(!saveMeetingFile(may_, raced("Май", "2026-05-01", {"Анна", "Борис", "Вера"}, {1, 2, 3})));
        // Борис wins the later round; "Вара" is one letter off "Вера".
        QVERIFY(!saveMeetingFile(june_, raced("Июнь", "2026-06-01", {"Анна", "Борис", "Вара"}, {2, 1, 3})));
        // Starts from a raced meeting and takes the result and the count back together, which
        // leaves a valid grid with nothing raced.
        Meeting unraced = raced("Июль", "2026-07-01", {"Анна", "Борис", "Вера"}, {1, 2, 3});
        unraced.results.clear();
        unraced.racedHeats = 0;
        QVERIFY(!saveMeetingFile(unraced_, unraced));
    }

    // Chosen in the menu, given out of date order: the table by date, the
    // similar names under it, and the worst round dropped on request.
    void theTableComesFromTheChosenFilesAndRecomputesOnDrop()
    {
        QMainWindow window;
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Меню"));
        ScriptedSeasonFiles files;
        // June comes before May on purpose: had they been given in date order, the column check
        // below could not tell sorting from keeping the order of choice.
        files.files = QStringList{june_, may_};
        ScriptedSaveDialog csv;
        csv.answer = path(QStringLiteral("season.csv"));
        ScriptedSaveDialog pdf;
        pdf.answer = path(QStringLiteral("season.pdf"));
        ScriptedPrintDialog printer;
        printer.outputFile = path(QStringLiteral("printed.pdf"));
        RecordingMessageBoxes boxes;
        ScopedMessageBoxes scoped(boxes);
        // The services are filled by position: files, message boxes, printer, PDF, CSV. The last
        // two have the same type, so swapping them would still compile and send each export to the
        // other's file.
        SeasonMenu season(window, *menu, {&files, &boxes, &printer, &pdf, &csv});
        SeasonCommands& commands = *season.commands;
        QCOMPARE(commands.action()->text(), QStringLiteral("Ч&емпионат..."));

        // The dialog is fetched only after the trigger, which is what opens it.
        commands.action()->trigger();
        SeasonDialog* dialog = commands.dialog();
        QVERIFY(dialog && dialog->isVisible());
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("seasonTable"));
        QCOMPARE(headers(*table), (QStringList{"Место", "Имя", "Май\n01.05.26", "Июнь\n01.06.26", "Итого", "Решило"}));
        // Four rows from two meetings of three: «Вера» and «Вара» count as different people until
        // the user says otherwise.
        QCOMPARE(table->rowCount(), 4);
        // First place brings 100, second 51 and third 1. Борис has 51 + 100 and Анна 100 + 51,
        // both 151, so the order of these two rows comes from the tie-break. The sixth column
        // holds wording, so it is cut off here and only checked for not being empty.
        QCOMPARE(row(*table, 0).mid(0, 5), (QStringList{"1", "Борис", "51", "100", "151"}));
        QCOMPARE(row(*table, 1).mid(0, 5), (QStringList{"2", "Анна", "100", "51", "151"}));
        QVERIFY(!row(*table, 0).last().isEmpty()); // the latest round decided
        // contains on a string list matches a whole cell, so the dash must be the cell's entire
        // text.
        QVERIFY(row(*table, 2).contains(QStringLiteral("—"))); // a round not attended
        auto* similar = dialog->findChild<QLabel*>(QStringLiteral("similarNames"));
        QVERIFY2(similar->text().startsWith(QStringLiteral("Похожие имена: ")), qPrintable(similar->text()));
        QVERIFY(similar->text().contains(QStringLiteral("Вара")));
        QVERIFY(boxes.shown.isEmpty());

        // Setting the value is all it takes; no button follows. The same table pointer is read
        // again, so the dialog must refill its table and not replace it.
        dialog->findChild<QSpinBox*>(QStringLiteral("dropWorst"))->setValue(1);
        // The dropped round stays visible in brackets but leaves the total: 151 - 51 = 100.
        QCOMPARE(row(*table, 0).mid(0, 5), (QStringList{"1", "Борис", "(51)", "100", "100"}));

        dialog->findChild<QPushButton*>(QStringLiteral("csv"))->click();
        QFile saved(path(QStringLiteral("season.csv")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        // The file starts with a byte order mark and ends its lines with CRLF. Its round headings
        // are the bare titles, without the date that the window's headers carry.
        QVERIFY(bytes.startsWith(QStringLiteral("\uFEFFplace,name,Май,Июнь,total\r\n").toUtf8()));
        // A dropped round is in square brackets here, while the table on screen uses round ones.
        QVERIFY2(bytes.contains(QStringLiteral("1,Борис,[51],100,100\r\n").toUtf8()), bytes.constData());

        dialog->findChild<QPushButton*>(QStringLiteral("pdf"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("print"))->click();
        QCOMPARE(printer.pages.size(), 1);
        // One file comes from the PDF button and the other from the print button, whose scripted
        // printer writes to a file.
        for (const QString& name : {QStringLiteral("season.pdf"), QStringLiteral("printed.pdf")}) {
            QFile pdfFile(path(name));
            QVERIFY2(pdfFile.open(QIODevice::ReadOnly), qPrintable(name));
            QVERIFY(pdfFile.readAll().startsWith("%PDF"));
        }
        // The message is guarded as well as the check: the macro may evaluate its description even
        // when the check passes, and front() on an empty list is undefined.
        QVERIFY2(boxes.shown.isEmpty(), boxes.shown.isEmpty() ? "" : qPrintable(boxes.shown.front().text));
    }

    // A season of six rounds at the window's own size: every round and
    // «Итого» stand whole in view; only what decided may give way.
    void everyRoundAndTheTotalStayInView()
    {
        QStringList rounds;
        QVERIFY(QDir().mkpath(path(QStringLiteral("five"))));
        std::vector<std::int32_t> seats{1, 2, 3};
        // Months 3 to 8 give titles 1 to 6. The date is built with a fixed "0" before the month,
        // so this loop works only for single-digit months.
        for (int month = 3; month <= 8; ++month) {
            const QString file = path(QStringLiteral("five/%1.tarvelon").arg(month));
            // The remainders turn the places round by one each month: 1, 2, 3 for month 3, then 2,
            // 3, 1, then 3, 1, 2. Each triple is a full set of places without a tie.
            Meeting round = raced("Этап " + std::to_string(month - 2), "2026-0" + std::to_string(month) + "-01",
                                  {"Александрова Екатерина", "Борисов Константин", "Васильева Виктория"},
                                  {1 + month % 3, 1 + (month + 1) % 3, 1 + (month + 2) % 3});
            // Each round its own grid: no two files are one meeting.
            round.heats = {seats};
            // Three seats have exactly six orders, enough for the six rounds. A seventh round
            // would wrap back to 1, 2, 3 and repeat the first grid.
            std::next_permutation(seats.begin(), seats.end());
            QVERIFY(!saveMeetingFile(file, round));
            rounds << file;
        }
        QMainWindow window;
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Меню"));
        ScriptedSeasonFiles files;
        files.files = rounds;
        RecordingMessageBoxes boxes;
        ScopedMessageBoxes scoped(boxes);
        // Nothing is printed or exported in this test, so the printer and both save dialogs are
        // left null.
        SeasonMenu season(window, *menu, {&files, &boxes, nullptr, nullptr, nullptr});
        SeasonCommands& commands = *season.commands;
        commands.action()->trigger();
        SeasonDialog* dialog = commands.dialog();
        QVERIFY(dialog && dialog->isVisible());
        // The checks below hold for this size only, so it is pinned first; a new default size
        // means looking at the column widths again.
        QCOMPARE(dialog->size(), QSize(1040, 600));
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("seasonTable"));
        // Place and name, six rounds, then the total and what decided. The total therefore stands
        // at index 2 + 6 = 8.
        QCOMPARE(table->columnCount(), 2 + 6 + 2);
        QCOMPARE(table->horizontalHeaderItem(8)->text(), QStringLiteral("Итого"));
        const QHeaderView* header = table->horizontalHeader();
        const QFontMetrics metrics(table->font());
        // Stops one short of the end: the last column, «Решило», is the one allowed to be cut.
        for (int c = 0; c + 1 < table->columnCount(); ++c) {
            QVERIFY2(header->sectionViewportPosition(c) >= 0, qPrintable(table->horizontalHeaderItem(c)->text()));
            // The left edge is checked against 0 and the right edge against the viewport, so a
            // column scrolled or squeezed out on either side fails.
            QVERIFY2(header->sectionViewportPosition(c) + header->sectionSize(c) <= table->viewport()->width(),
                     qPrintable(table->horizontalHeaderItem(c)->text()));
            // The comparison is strict, so a text exactly as wide as its column fails too; the
            // cell needs some room around it.
            for (int r = 0; r < table->rowCount(); ++r)
                QVERIFY(metrics.horizontalAdvance(table->item(r, c)->text()) < header->sectionSize(c));
        }
        QVERIFY(!table->horizontalScrollBar()->isVisible());
        QVERIFY(boxes.shown.isEmpty());
    }

    // A file that cannot be used is named; the table comes from the others
    // only when the user agrees.
    void badFilesAreNamedAndLeftOutOnlyWhenAgreed()
    {
        QFile broken(path(QStringLiteral("broken.tarvelon")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The JSON object is cut off after a comma, so the file exists and can be read but does
        // not parse.
        broken.write("{ \"format\": 1,");
        broken.close();

        QMainWindow window;
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Меню"));
        ScriptedSeasonFiles files;
        // One usable file, one without results and one unreadable, so both reasons for leaving a
        // file out meet in a single question.
        files.files = QStringList{may_, unraced_, broken.fileName()};
        RecordingMessageBoxes boxes;
        boxes.answer = MessageBoxes::Answer::Cancel;
        ScopedMessageBoxes scoped(boxes);
        ScriptedSaveDialog unused;
        ScriptedPrintDialog printer;
        SeasonMenu season(window, *menu, {&files, &boxes, &printer, &unused, &unused});
        SeasonCommands& commands = *season.commands;

        commands.action()->trigger();
        auto* table = commands.dialog()->findChild<QTableWidget*>(QStringLiteral("seasonTable"));
        // Two bad files, yet one box: the problems are collected and asked about together.
        QCOMPARE(boxes.shown.size(), 1);
        const QString question = boxes.shown.front().text;
        QVERIFY2(question.contains(QDir::toNativeSeparators(unraced_) + QStringLiteral(": во встрече нет")),
                 qPrintable(question));
        QVERIFY2(question.contains(QDir::toNativeSeparators(broken.fileName()) + QStringLiteral(": ")),
                 qPrintable(question));
        QVERIFY(!question.contains(QDir::toNativeSeparators(may_)));
        QCOMPARE(boxes.shown.front().buttons, MessageBoxes::Buttons::OkCancel);
        // Cancel leaves out the good meeting as well, and with an empty table there is nothing to
        // export.
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(!commands.dialog()->findChild<QPushButton*>(QStringLiteral("csv"))->isEnabled());

        boxes.answer = MessageBoxes::Answer::Ok;
        // The button asks for files again and gets the same three, so the same question comes a
        // second time, now answered with Ok.
        commands.dialog()->findChild<QPushButton*>(QStringLiteral("files"))->click();
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(table->rowCount(), 3);
        // With a single round the total is the fourth column, so four cells are compared here
        // where two rounds need five.
        QCOMPARE(row(*table, 0).mid(0, 4), (QStringList{"1", "Анна", "100", "100"}));

        // The folder holds the two good meetings only.
        files.folder = path(QStringLiteral("season"));
        commands.dialog()->findChild<QPushButton*>(QStringLiteral("folder"))->click();
        // Still two boxes: the folder's files raised no question.
        QCOMPARE(boxes.shown.size(), 2);
        // 2 + 2 rounds + 2. The folder's meetings took the place of the earlier choice, in which
        // May was the only round.
        QCOMPARE(table->columnCount(), 6);
    }

    // An earlier save of a meeting is no problem to agree to: one round from
    // the file with more results, and the line under the table names both.
    void anEarlierSaveOfAMeetingIsOneRoundNamedUnderTheTable()
    {
        Meeting day = raced("Август", "2026-08-01", {"Анна", "Борис", "Вера"}, {1, 2, 3});
        // The second heat is in the grid before the first save, so both files hold the same grid
        // and differ only in how many results they have.
        day.heats.push_back({3, 1, 2});
        const QString earlier = path(QStringLiteral("day-before.tarvelon"));
        QVERIFY(!saveMeetingFile(earlier, day));
        // The count of raced heats moves together with the results: 1 and one result in the
        // earlier file, 2 and two in the later.
        day.racedHeats = 2;
        day.results.push_back(HeatResult{{{1, Mark::None}, {2, Mark::None}, {3, Mark::None}}});
        const QString later = path(QStringLiteral("day.tarvelon"));
        QVERIFY(!saveMeetingFile(later, day));

        QMainWindow window;
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Меню"));
        ScriptedSeasonFiles files;
        files.files = QStringList{earlier, later};
        RecordingMessageBoxes boxes;
        ScopedMessageBoxes scoped(boxes);
        ScriptedSaveDialog unused;
        ScriptedPrintDialog printer;
        SeasonMenu season(window, *menu, {&files, &boxes, &printer, &unused, &unused});
        SeasonCommands& commands = *season.commands;
        commands.action()->trigger();
        // The user is not asked anything, although one of the two chosen files is left out of the
        // table.
        QVERIFY(boxes.shown.isEmpty());
        auto* table = commands.dialog()->findChild<QTableWidget*>(QStringLiteral("seasonTable"));
        QCOMPARE(headers(*table), (QStringList{"Место", "Имя", "Август\n01.08.26", "Итого", "Решило"}));
        // The label for similar names carries this note too. The whole text is compared, which
        // works because no two of these names are alike. %2 stands twice in the pattern and one
        // argument fills both.
        const QString note = commands.dialog()->findChild<QLabel*>(QStringLiteral("similarNames"))->text();
        QCOMPARE(note, QStringLiteral("%1: та же встреча, что и в файле %2; в таблицу взят %2, в нем больше результатов")
                           .arg(QDir::toNativeSeparators(earlier), QDir::toNativeSeparators(later)));
    }

    // The season edited in the window, saved, and opened again from a moved
    // folder by a window of its own: every choice comes back.
    void theSeasonIsEditedSavedAndOpenedAgain()
    {
        // A folder apart from dir_, because it is renamed halfway through and the shared rounds
        // must keep their paths.
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("club/rounds")));
        const QString club = root.filePath(QStringLiteral("club"));
        const QString may = club + QStringLiteral("/rounds/may.tarvelon");
        const QString june = club + QStringLiteral("/rounds/june.tarvelon");
        const QString july = club + QStringLiteral("/rounds/july.tarvelon");
        QVERIFY(!saveMeetingFile(may, raced("Май", "2026-05-01", {"Анна", "Борис", "Вера"}, {1, 2, 3})));
        QVERIFY(!saveMeetingFile(june, raced("", "2026-06-01", {"Анна", "Борис", "Вара"}, {2, 1, 3})));
        // July's second heat has no result yet.
        Meeting unfinished = raced("Июль", "2026-07-01", {"Анна", "Борис", "Вера"}, {3, 2, 1});
        // The grid grows to two heats while racedHeats and the results stay at one; that
        // difference is what makes July unfinished.
        unfinished.heats.push_back({2, 3, 1});
        QVERIFY(!saveMeetingFile(july, unfinished));
        // The same bytes under another path, so the copy can be recognised only by its contents.
        QFile::copy(may, club + QStringLiteral("/may-copy.tarvelon"));

        QMainWindow window;
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Меню"));
        ScriptedSeasonFiles files;
        files.files = QStringList{june, may};
        RecordingMessageBoxes boxes;
        ScopedMessageBoxes scoped(boxes);
        SeasonMenu season(window, *menu, {&files, &boxes, nullptr, nullptr, nullptr});
        season.commands->action()->trigger();
        SeasonDialog* dialog = season.commands->dialog();
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("seasonTable"));
        auto* rounds = dialog->findChild<QListWidget*>(QStringLiteral("rounds"));
        auto* roundName = dialog->findChild<QLineEdit*>(QStringLiteral("roundName"));
        // Reads the list anew on each call, so it shows the state after the latest click.
        const auto roundTexts = [&] {
            QStringList texts;
            for (int r = 0; r < rounds->count(); ++r)
                texts << rounds->item(r)->text();
            return texts;
        };
        const auto click = [&](const char* name) { dialog->findChild<QPushButton*>(QLatin1String(name))->click(); };
        // By date; a round without a title goes by its date and file.
        QCOMPARE(roundTexts(), (QStringList{"1. Май", "2. 01.06.2026 june.tarvelon"}));

        // A copy of a round is refused, naming both files; July is added.
        files.files = QStringList{club + QStringLiteral("/may-copy.tarvelon")};
        click("addRound");
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown.front().text.contains(
                     QStringLiteral("%1: та же встреча, что и в файле %2")
                         .arg(QDir::toNativeSeparators(club + QStringLiteral("/may-copy.tarvelon")),
                              QDir::toNativeSeparators(may))),
                 qPrintable(boxes.shown.front().text));
        // The same path again, not a copy, which gets a different message from the one above.
        files.files = QStringList{june};
        click("addRound");
        QCOMPARE(boxes.shown.size(), 2);
        QVERIFY2(boxes.shown.back().text.contains(QDir::toNativeSeparators(june) + QStringLiteral(": этот файл уже в чемпионате")),
                 qPrintable(boxes.shown.back().text));
        // Cleared so that the counts below start from zero: the next box expected is the one about
        // the wrong points.
        boxes.shown.clear();
        files.files = QStringList{july};
        click("addRound");
        QCOMPARE(roundTexts(), (QStringList{"1. Май", "2. 01.06.2026 june.tarvelon", "3. Июль (не окончен)"}));
        // July is in the list of rounds but has no column yet: two rounds are counted until the
        // box for unfinished ones is ticked.
        QCOMPARE(table->columnCount(), 2 + 2 + 2);
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("similarNames"))
                    ->text()
                    .contains(QStringLiteral("Не окончены и не в зачете: «Июль».")));
        dialog->findChild<QCheckBox*>(QStringLiteral("countUnfinished"))->click();
        QCOMPARE(table->columnCount(), 2 + 3 + 2);

        // June renamed and moved first; the title typed.
        rounds->setCurrentRow(1);
        // June was saved without a title, so the typed text becomes the whole name.
        type(roundName, QStringLiteral("Открытие"));
        click("roundUp");
        QCOMPARE(roundTexts(), (QStringList{"1. Открытие", "2. Май", "3. Июль (не окончен)"}));
        // The selection moves along with the round. If it stayed on row 1, the name field would
        // now belong to May.
        QCOMPARE(rounds->currentRow(), 0);
        QCOMPARE(roundName->text(), QStringLiteral("Открытие"));
        type(dialog->findChild<QLineEdit*>(QStringLiteral("seasonTitle")), QStringLiteral("Кубок клуба"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Чемпионат — Кубок клуба"));

        // Вера and Вара confirmed one person, shown as Вера.
        auto* pairs = dialog->findChild<QComboBox*>(QStringLiteral("similarPairs"));
        QCOMPARE(pairs->count(), 1);
        auto* shown = dialog->findChild<QComboBox*>(QStringLiteral("mergeShown"));
        // Looked up by text, so the test does not depend on the order in which the two names are
        // offered.
        shown->setCurrentIndex(shown->findText(QStringLiteral("Вера")));
        click("merge");
        QCOMPARE(pairs->count(), 0);
        QCOMPARE(table->rowCount(), 3);
        // The rounds now stand June, May, July. Вера is third, third and first: 1 + 1 + 100 = 102,
        // with the June points taken over from «Вара».
        QCOMPARE(row(*table, 2).mid(0, 6), (QStringList{"3", "Вера", "1", "1", "100", "102"}));

        // Points by place in place of each meeting's; a wrong list is refused and changes nothing.
        auto* points = dialog->findChild<QLineEdit*>(QStringLiteral("seasonPoints"));
        // Comma and space are mixed on purpose; both separate numbers, and the reopened season
        // shows them evenly as "25, 18, 15".
        type(points, QStringLiteral("25, 18 15"));
        // Return is what applies the list. With 25, 18, 15 by place, Вера gets 15 + 15 + 25 = 55.
        QTest::keyClick(points, Qt::Key_Return);
        QCOMPARE(row(*table, 2).mid(0, 6), (QStringList{"3", "Вера", "15", "15", "25", "55"}));
        // Without the selection the new text would be added to the old list and not replace it.
        points->selectAll();
        type(points, QStringLiteral("25, -1"));
        QTest::keyClick(points, Qt::Key_Return);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.front().text,
                 QStringLiteral("Очки за места — целые числа от 0 через запятую, например: 25, 18, 15."));
        QCOMPARE(row(*table, 2).mid(0, 6), (QStringList{"3", "Вера", "15", "15", "25", "55"}));

        // Saved beside its rounds, the folder moved, opened by another window.
        files.season = club + QStringLiteral("/cup");
        click("saveSeason");
        // Offered beside the first round until the season has a file of its own.
        QCOMPARE(files.savePresets, QStringList{club + QStringLiteral("/rounds/Чемпионат.tarvelon-season")});
        // The answer was "cup" without an ending, so the ending is added when saving.
        QVERIFY(QFile::exists(club + QStringLiteral("/cup.tarvelon-season")));
        // The rounds' old paths stop existing here, so a reopened season cannot lean on them.
        QVERIFY(QDir(root.path()).rename(QStringLiteral("club"), QStringLiteral("moved")));

        QMainWindow other;
        QMenu* otherMenu = other.menuBar()->addMenu(QStringLiteral("&Меню"));
        ScriptedSeasonFiles opened;
        // No files are chosen in this window: the trigger only brings up the dialog, and the
        // season comes from the open button.
        opened.files = std::nullopt;
        opened.season = root.filePath(QStringLiteral("moved/cup.tarvelon-season"));
        SeasonMenu again(other, *otherMenu, {&opened, &boxes, nullptr, nullptr, nullptr});
        again.commands->action()->trigger();
        SeasonDialog* reopened = again.commands->dialog();
        reopened->findChild<QPushButton*>(QStringLiteral("openSeason"))->click();
        // This window shares `boxes` with the first, and the one box is still the refused points.
        // Opening the moved season added none.
        QCOMPARE(boxes.shown.size(), 1);
        auto* reopenedRounds = reopened->findChild<QListWidget*>(QStringLiteral("rounds"));
        QStringList texts;
        for (int r = 0; r < reopenedRounds->count(); ++r)
            texts << reopenedRounds->item(r)->text();
        QCOMPARE(texts, (QStringList{"1. Открытие", "2. Май", "3. Июль (не окончен)"}));
        QCOMPARE(reopened->findChild<QLineEdit*>(QStringLiteral("seasonTitle"))->text(), QStringLiteral("Кубок клуба"));
        QVERIFY(reopened->findChild<QCheckBox*>(QStringLiteral("countUnfinished"))->isChecked());
        auto* reopenedTable = reopened->findChild<QTableWidget*>(QStringLiteral("seasonTable"));
        QCOMPARE(reopenedTable->rowCount(), 3);
        // This row proves two choices at once: the merge, since Вера has points in June, and the
        // season's own points, since the total is 55 and not 102.
        QCOMPARE(row(*reopenedTable, 2).mid(0, 6), (QStringList{"3", "Вера", "15", "15", "25", "55"}));
        QCOMPARE(reopened->findChild<QLineEdit*>(QStringLiteral("seasonPoints"))->text(), QStringLiteral("25, 18, 15"));

        // Removing a round leaves the others.
        reopenedRounds->setCurrentRow(2);
        reopened->findChild<QPushButton*>(QStringLiteral("removeRound"))->click();
        QCOMPARE(reopenedRounds->count(), 2);
        // Back to two rounds: the table follows the removal as well as the list.
        QCOMPARE(reopenedTable->columnCount(), 2 + 2 + 2);
    }

    void everyControlHasAnAccessibleNameAndLabelsHaveBuddies()
    {
        SeasonDialog dialog;
        for (QWidget* widget : dialog.findChildren<QWidget*>()) {
            // Qt gives its inner widgets such names, for example the line edit inside a spin box.
            // The name read out belongs to the outer control.
            if (widget->objectName().startsWith(QStringLiteral("qt_"))) // a part of another control
                continue;
            // Only the types listed here are checked, so a new kind of control in the dialog has
            // to be added to this condition.
            if (qobject_cast<QPushButton*>(widget) || qobject_cast<QSpinBox*>(widget)
                || qobject_cast<QTableWidget*>(widget) || qobject_cast<QLineEdit*>(widget)
                || qobject_cast<QListWidget*>(widget) || qobject_cast<QComboBox*>(widget)
                || qobject_cast<QCheckBox*>(widget))
                QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        }
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // In a label the ampersand marks a shortcut letter, and that letter works only when
            // the label has a buddy to pass the focus to.
            if (label->text().contains(u'&'))
                QVERIFY2(label->buddy(), qPrintable(label->text()));
        }
    }
};

// Makes main with a QApplication, which widgets need. The .moc include after it is required
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(SeasonWindowTest)
#include "seasonwindow_test.moc"
