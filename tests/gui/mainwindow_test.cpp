/*
 * Drives the main window through its own controls and checks its start-up state, texts and focus
 * order, the list of heat counts worked out from the typed numbers, and the saving of the report
 * box. init() builds a fresh window for every test, not yet shown, with scripted save and print
 * dialogs; a test that needs focus, activation or the first show calls show() itself. Error
 * messages are recorded rather than displayed, so tests count them, and an empty record means no
 * complaint. Saves go through a replaceable target, by which some rows inject write faults while
 * others make the file system itself refuse.
 */
#include "engine/planning/search.h"
#include "gui/mainwindow.h"
#include "tests/base/filecontent.h"
#include "tests/base/savefaults.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formfixture.h"
#include "tests/gui/meetingservices.h"
#include "tests/gui/formcontrols.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Both ends are included: 1 and 6 give "1" to "6".
QStringList countsFrom(int first, int last)
{
    QStringList counts;
    for (int h = first; h <= last; ++h)
        counts << QString::number(h);
    return counts;
}

// Key presses carrying the text, so that Cyrillic arrives as typed.
void typeText(QWidget* widget, const QString& text)
{
    // One press and release for each QChar. The key code says nothing, so the widget can go only
    // by the text, and sendEvent() delivers at once, so the change is complete on return.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Replaces the field's text as a user would: select everything, then paste
// over it (one change, as some texts pass through invalid ones when typed),
// or delete it when `text` is empty.
void retype(QLineEdit* field, const QString& text)
{
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        field->insert(text);
}

// Works on a copy, as remove() edits in place. Tests can then compare the wording without fixing
// which letter is the mnemonic.
QString withoutMnemonic(QString text)
{
    return text.remove(u'&');
}

// How a save is made to fail. FullDisk, WriteErrorMidway and FolderRefusesNewFile put a faulty
// target in place of the real one; the other three keep the real target and let the system refuse
// the work.
enum class SaveFailure {
    FullDisk,
    WriteErrorMidway,
    FileSizeLimitMidway,
    ReadOnlyFolder,
    FolderRefusesNewFile,
    ParentIsAFile,
};

// Gives the folder its rights back, so that the temporary folder can go.
class FolderRightsBack {
public:
    // Make it before the rights are taken away: the destructor then restores them on every way out
    // of the test, a failed check or a skip included.
    explicit FolderRightsBack(QString path) : path_(std::move(path)) {}
    ~FolderRightsBack() { QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    FolderRightsBack(const FolderRightsBack&) = delete;
    FolderRightsBack& operator=(const FolderRightsBack&) = delete;

private:
    QString path_;
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startUpInputs();
    void controlsTextsAndLook();
    void focusOrder();
    void heatsListAfterTyping_data();
    void heatsListAfterTyping();
    void heatsTakeTheCountTypedAfterSelectAll();
    void emptiedFieldShowsErrorAndKeepsTheList();
    void carsTextIsReadBeforeParticipants();
    void savesTheBoxAsWindows1251();
    void remembersThePathAndOverwrites();
    void cancelledDialogWritesNothing();
    void emptyBoxGivesEmptyFile();
    void folderThatDoesNotExist();
    void failedSaveKeepsTheEarlierFile_data();
    void failedSaveKeepsTheEarlierFile();
    void exitClosesTheWindow();
    void menuShortcuts();

private:
    // Owns the window, document and message boxes that document_, boxes_, form_ and ui_ point
    // into; those pointers are good only from init() to cleanup().
    std::unique_ptr<FormFixture> fixture_;
    MeetingDocument* document_ = nullptr;
    RecordingMessageBoxes* boxes_ = nullptr;
    // The window's services hold plain pointers to both dialogs, so the dialogs must outlive the
    // fixture.
    std::unique_ptr<ScriptedSaveDialog> dialog_;
    std::unique_ptr<ScriptedPrintDialog> printDialog_;
    // Where the window's saves go: the real file unless a test puts in a fault.
    ReportTargetFactory makeTarget_;
    MainWindow* form_ = nullptr;
    Form1Controls ui_;
};

// No fixed seed and no show(): the planner starts as it does in the program, and tests can look at
// the window before its first show.
void MainWindowTest::init()
{
    // Made before the fixture, whose constructor runs the lambda below and takes their addresses.
    dialog_ = std::make_unique<ScriptedSaveDialog>();
    printDialog_ = std::make_unique<ScriptedPrintDialog>();
    // Set anew each time, since one test object runs all the tests and a fault put in by an
    // earlier one would otherwise stay.
    makeTarget_ = atomicFileTarget;
    fixture_ = std::make_unique<FormFixture>(
        [this](CommandServices& services) {
            services.saveDialog = dialog_.get();
            services.printDialog = printDialog_.get();
            // Looks makeTarget_ up at each save instead of copying it now, so a test can still
            // swap in a fault after the window is made.
            services.makeReportTarget = [this](const QString& path) { return makeTarget_(path); };
        },
        FormOptions{std::nullopt, false, {}});
    document_ = &fixture_->document;
    boxes_ = &fixture_->boxes;
    form_ = fixture_->form.get();
    ui_ = fixture_->ui;
}

void MainWindowTest::cleanup()
{
    // Goes in reverse order of init(): the borrowed pointers first, then the window, and last the
    // dialogs that its services point to.
    ui_ = Form1Controls();
    form_ = nullptr;
    fixture_.reset();
    printDialog_.reset();
    dialog_.reset();
}

void MainWindowTest::startUpInputs()
{
    MainWindow& form = *form_;
    QCOMPARE(ui_.Peoples->text(), QString("16"));
    QCOMPARE(ui_.Cars->text(), QString("4"));
    // Checked before show(): the texts are there as soon as the window is made, but the heat count
    // is chosen only by the first show.
    QCOMPARE(ui_.ComboBox2->currentText(), QString("100000"));
    // Filling in the initial texts is no edit: the stored counts stay.
    QCOMPARE(itemsOf(ui_.ComboBox1), (QStringList{"4", "8", "12", "16"}));

    form.show();
    // The last of the four stored counts. Typing the same 16 and 4 would give eight counts up to
    // 32, as the first row of heatsListAfterTyping shows.
    QCOMPARE(ui_.ComboBox1->currentIndex(), 3);
    QCOMPARE(ui_.ComboBox1->currentText(), QString("16"));
    QVERIFY(form.windowState() & Qt::WindowMaximized);
    // The keyboard starts in the participant count, where Enter runs.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // focusWidget() is null while no window of the program is active, hence the wait above.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui_.Peoples));
    QVERIFY(boxes_->shown.isEmpty());
}

void MainWindowTest::controlsTextsAndLook()
{
    MainWindow& form = *form_;
    QCOMPARE(form.objectName(), QString("Form1"));
    // Looked up as plain QObjects, so this checks the names alone; the typed lookups are in
    // Form1Controls, which finds its controls by these same names.
    for (const char* name : {"Memo1", "Panel1", "Button1", "Peoples", "Cars", "ComboBox1", "ComboBox2", "Label1",
                             "Label3", "Label4", "Label5", "N1", "N2", "N3", "N4", "N6", "N7", "N8", "N9"})
        QVERIFY2(form.findChild<QObject*>(name), name);

    QCOMPARE(form.windowTitle(), QString("Tarvelon"));
    QCOMPARE(ui_.Button1->text(), QString::fromUtf8("Расставить"));

    struct Labelled {
        QLabel* label;
        const char* text;
        QWidget* input;
    };
    for (const Labelled& pair : {Labelled{ui_.Label3, "Участников", ui_.Peoples},
                                 Labelled{ui_.Label4, "Машин", ui_.Cars},
                                 Labelled{ui_.Label1, "Заездов", ui_.ComboBox1},
                                 Labelled{ui_.Label5, "Перебор", ui_.ComboBox2}}) {
        QCOMPARE(withoutMnemonic(pair.label->text()), QString::fromUtf8(pair.text));
        // A label's mnemonic moves the focus to its buddy, so a wrong buddy would send the user's
        // keys to another field.
        QCOMPARE(pair.label->buddy(), pair.input);
        QVERIFY(!pair.input->accessibleName().isEmpty());
    }

    QVERIFY(!ui_.ComboBox1->isEditable());
    QVERIFY(ui_.ComboBox2->isEditable());
    QCOMPARE(itemsOf(ui_.ComboBox2), (QStringList{"1000", "10000", "100000", "1000000", "10000000", "100000000",
                                                  "1000000000"}));
    QCOMPARE(ui_.ComboBox2->toolTip(), QString::fromUtf8("Количество таблиц для выбора лучшей"));

    QCOMPARE(withoutMnemonic(ui_.N6->title()), QString::fromUtf8("Меню"));
    auto* N20 = child<QAction>(*form_, "N20");
    auto* N21 = child<QAction>(*form_, "N21");
    // Compares the whole menu in order, so an item added, removed or moved has to be changed here
    // too. The board submenu appears in the list as its menuAction().
    QCOMPARE(ui_.N6->actions(),
             (QList<QAction*>{N20, child<QAction>(*form_, "saveMeeting"), ui_.N4, ui_.N8, ui_.N9, ui_.N7, N21, child<QAction>(*form_, "orderHeats"),
                              child<QAction>(*form_, "participants"), child<QAction>(*form_, "exportCsv"),
                              child<QAction>(*form_, "startChart"), child<QAction>(*form_, "swapDrivers"),
                              child<QAction>(*form_, "undoEdit"), child<QAction>(*form_, "results"),
                              child<QAction>(*form_, "scoringRules"), child<QAction>(*form_, "standingsSheet"),
                              child<QAction>(*form_, "finals"), child<QAction>(*form_, "season"), child<QAction>(*form_, "cars"),
                              child<QAction>(*form_, "meetingMatrix"),
                              child<QMenu>(*form_, "boardMenu")->menuAction(), ui_.N2,
                              ui_.N3}));
    QCOMPARE(withoutMnemonic(N20->text()), QString::fromUtf8("Открыть..."));
    QCOMPARE(withoutMnemonic(N21->text()), QString::fromUtf8("Изменить состав..."));
    QCOMPARE(withoutMnemonic(ui_.N4->text()), QString::fromUtf8("Сохранить результаты..."));
    QCOMPARE(withoutMnemonic(ui_.N8->text()), QString::fromUtf8("Экспорт в PDF..."));
    QCOMPARE(withoutMnemonic(ui_.N9->text()), QString::fromUtf8("Печать..."));
    QCOMPARE(withoutMnemonic(ui_.N7->text()), QString::fromUtf8("Улучшить расстановку..."));
    // One letter, one item: a clash would make the letter cycle instead of choose.
    QSet<QChar> mnemonics;
    for (const QAction* item : ui_.N6->actions()) {
        // Separators have no text and so no letter to check.
        if (item->isSeparator())
            continue;
        const QString text = item->text();
        const qsizetype amp = text.indexOf(u'&');
        // The ampersand must be there and must not be the last character, because the character
        // after it is read next.
        QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
        // Compared in lower case, so the same letter in capital and small form counts as a clash.
        QVERIFY2(!mnemonics.contains(text[amp + 1].toLower()), qPrintable(text));
        mnemonics.insert(text[amp + 1].toLower());
    }
    QVERIFY(ui_.N2->isSeparator());
    QCOMPARE(withoutMnemonic(ui_.N3->text()), QString::fromUtf8("Выход..."));
    QCOMPARE(withoutMnemonic(ui_.N1->text()), QString::fromUtf8("О программе..."));

    QVERIFY(ui_.Memo1->toPlainText().isEmpty());
    // A hint in the empty box tells what to do; it is no text of the box.
    QVERIFY(ui_.Memo1->placeholderText().contains(QString::fromUtf8("нажмите «Расставить»")));
    QVERIFY(!ui_.Memo1->isReadOnly());
    // Improving needs a grid: greyed out until a run has made one.
    QVERIFY(!ui_.N7->isEnabled());
    QCOMPARE(ui_.N7->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    QVERIFY(child<QLabel>(*form_, "StatusText")->text().isEmpty());
    QCOMPARE(ui_.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(ui_.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Grid columns line up only if every character, Cyrillic too, is as wide as a digit.
    const QFontMetrics metrics(ui_.Memo1->font());
    for (const char* sample : {"i", "W", " ", "Ш", "ы"})
        QCOMPARE(metrics.horizontalAdvance(QString::fromUtf8(sample)), metrics.horizontalAdvance("0"));
    // QFontInfo reports the font actually in use after matching, whereas QFont would only repeat
    // the size that was asked for.
    QCOMPARE(QFontInfo(ui_.Memo1->font()).pixelSize(), 16);
}

void MainWindowTest::focusOrder()
{
    const QList<QWidget*> inputs = {ui_.Memo1, ui_.Button1, ui_.Peoples, ui_.Cars, ui_.ComboBox1, ui_.ComboBox2};
    QList<QWidget*> order;
    QWidget* widget = ui_.Memo1;
    // The focus chain is a ring through all the window's widgets, labels and inner parts included.
    // The walk therefore ends when it is back at Memo1 and notes only the six inputs, each at its
    // first appearance.
    do {
        if (inputs.contains(widget) && !order.contains(widget))
            order << widget;
        widget = widget->nextInFocusChain();
    } while (widget != ui_.Memo1);
    QCOMPARE(order, inputs);
}

void MainWindowTest::heatsListAfterTyping_data()
{
    QTest::addColumn<QString>("peoples");
    QTest::addColumn<QString>("cars");
    QTest::addColumn<QStringList>("counts");
    // The rows follow one rule: a count h is listed when h times the cars divides evenly by the
    // participants, from 1 up to twice the participants but not past 1000. For 6 and 4 the
    // smallest is 3, as 3 × 4 = 12 gives everyone two starts, and the last is 2 × 6 = 12.
    QTest::newRow("16 and 4") << "16" << "4"
                              << QStringList{"4", "8", "12", "16", "20", "24", "28", "32"};
    QTest::newRow("6 and 4") << "6" << "4" << QStringList{"3", "6", "9", "12"};
    QTest::newRow("7 and 4") << "7" << "4" << QStringList{"7", "14"};
    QTest::newRow("no participants") << "0" << "4" << QStringList();
    QTest::newRow("negative participants") << "-3" << "4" << QStringList();
    // With no cars the product is 0, which divides evenly by 3, so every count up to 2 × 3 = 6 is
    // listed.
    QTest::newRow("no cars") << "3" << "0" << countsFrom(1, 6);
    // The sign does not matter for divisibility: 2 × -2 = -4 divides by 4, so the step is 2.
    QTest::newRow("negative cars") << "4" << "-2" << QStringList{"2", "4", "6", "8"};
    // Twice 600 would be 1200; the list stops at 1000.
    QTest::newRow("never past the table") << "600" << "0" << countsFrom(1, 1000);
    // The largest signed 32-bit number in both fields: doubling it, or multiplying it by a heat
    // count, no longer fits in 32 bits. Equal numbers divide at every count, so the list runs up
    // to the limit.
    QTest::newRow("no product overflows") << "2147483647" << "2147483647" << countsFrom(1, 1000);
    // With one car the first even division would come at 2000000000 heats, far past 1000, so
    // nothing is left to list.
    QTest::newRow("billions of participants") << "2000000000" << "1" << QStringList();
    // Read as 16 and 4, so the list is that of the first row.
    QTest::newRow("hexadecimal texts count too") << "$10" << "x4"
                                                 << QStringList{"4", "8", "12", "16", "20", "24", "28", "32"};
}

void MainWindowTest::heatsListAfterTyping()
{
    QFETCH(QString, peoples);
    QFETCH(QString, cars);
    QFETCH(QStringList, counts);
    MainWindow& form = *form_;
    form.show();

    // The list follows each change, so between these two lines it belongs to the new cars with the
    // old 16 participants; only the final state is compared.
    retype(ui_.Cars, cars);
    retype(ui_.Peoples, peoples);

    QCOMPARE(itemsOf(ui_.ComboBox1), counts);
    // The largest count is preselected; an empty list has no selection and no text.
    QCOMPARE(ui_.ComboBox1->currentText(), counts.isEmpty() ? QString() : counts.constLast());
    // For an empty list this is -1, which is what QComboBox reports when nothing is selected.
    QCOMPARE(ui_.ComboBox1->currentIndex(), static_cast<int>(counts.size()) - 1);
    QVERIFY(boxes_->shown.isEmpty());
}

void MainWindowTest::heatsTakeTheCountTypedAfterSelectAll()
{
    // As typed on the day: Ctrl+A 24, Tab, Ctrl+A 6, Tab, Ctrl+A 24, Enter.
    const auto selectAllAndType = [](QWidget* input, const char* text) {
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(input, QString::fromLatin1(text));
    };
    form_->show();
    // Few tables to try, so that the run at the end is short.
    ui_.ComboBox2->setCurrentText("10");
    selectAllAndType(ui_.Peoples, "24");
    selectAllAndType(ui_.Cars, "6");
    // Twice the 24 participants, the largest count and so the preselected one; the typing below
    // has to move away from it.
    QCOMPARE(ui_.ComboBox1->currentText(), QString("48"));
    // The heats box is not editable, so typed digits do not change a text but search the list for
    // an item starting with them.
    selectAllAndType(ui_.ComboBox1, "24");
    QCOMPARE(ui_.ComboBox1->currentText(), QString("24"));
    // Typed again at once, a count replaces the one chosen before instead of adding to it.
    selectAllAndType(ui_.ComboBox1, "8");
    // Had the search gone on from before, it would be looking for "248", which is not in the list,
    // and 24 would have stayed chosen.
    QCOMPARE(ui_.ComboBox1->currentText(), QString("8"));
    selectAllAndType(ui_.ComboBox1, "24");
    QTest::keyClick(ui_.ComboBox1, Qt::Key_Return);
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(boxes_->shown.isEmpty());
    // Read from the document once the run is over, so it shows the count the run was really made
    // with, not just what the box displays.
    QCOMPARE(document_->params()->heats, 24);
}

void MainWindowTest::emptiedFieldShowsErrorAndKeepsTheList()
{
    MainWindow& form = *form_;
    form.show();
    // Moves the list away from its start-up counts first, so that a list put back to the defaults
    // could not pass for one that was kept.
    ui_.Peoples->selectAll();
    typeText(ui_.Peoples, "7");
    QCOMPARE(itemsOf(ui_.ComboBox1), (QStringList{"7", "14"}));

    retype(ui_.Peoples, "");

    QCOMPARE(boxes_->shown.size(), 1);
    const ShownBox& box = boxes_->shown.constFirst();
    QCOMPARE(box.text, QString("'' is not a valid integer value."));
    QCOMPARE(box.title, QString("mainwindow_test"));
    QCOMPARE(box.icon, MessageBoxes::Icon::Stop);
    // The counts for 7 participants stay, since an unreadable field gives nothing to work out new
    // ones from.
    QCOMPARE(itemsOf(ui_.ComboBox1), (QStringList{"7", "14"}));
    QCOMPARE(ui_.ComboBox1->currentText(), QString("14"));
}

void MainWindowTest::carsTextIsReadBeforeParticipants()
{
    retype(ui_.Peoples, "x");
    retype(ui_.Cars, "y");

    // The first box comes from "x" beside a valid 4. After the second change both fields are
    // unreadable, yet only "y" is reported: the cars are read first, and their failure ends the
    // reading before the participants' turn. The other order would show "x" twice.
    QCOMPARE(boxes_->shown.size(), 2);
    QCOMPARE(boxes_->shown[0].text, QString("'x' is not a valid integer value."));
    QCOMPARE(boxes_->shown[1].text, QString("'y' is not a valid integer value."));
}

void MainWindowTest::savesTheBoxAsWindows1251()
{
    MainWindow& form = *form_;
    form.show();
    QTemporaryDir dir;
    dialog_->answer = dir.filePath("grid");
    // A no-break space is a character of the code page too, not an ordinary space.
    ui_.Memo1->setPlainText(QString::fromUtf8("\nСтартовые позиции по заездам:\n1.\u00A0  1   2   "));
    // The user's own edit: a mark after the last line and a new line of their own.
    ui_.Memo1->moveCursor(QTextCursor::End);
    typeText(ui_.Memo1, "!");
    QTest::keyClick(ui_.Memo1, Qt::Key_Return);
    typeText(ui_.Memo1, QString::fromUtf8("Ёж"));

    QVERIFY(trigger(ui_.N4));

    QCOMPARE(dialog_->presets, QStringList{QString::fromUtf8("Стартовая решетка")});
    QVERIFY(boxes_->shown.isEmpty());
    // The name "grid" was chosen without an ending, and ".txt" is added. Each character takes one
    // byte, such as A8 E6 for "Ёж", and every line, the last too, ends in CR LF.
    // QPlainTextEdit::toPlainText() turns a no-break space into an ordinary one, so a save that
    // took its text that way would fail here on the A0 byte.
    QCOMPARE(contentOf(dir.filePath("grid.txt")),
             QByteArray("\r\n"
                        "\xD1\xF2\xE0\xF0\xF2\xEE\xE2\xFB\xE5 \xEF\xEE\xE7\xE8\xF6\xE8\xE8 \xEF\xEE "
                        "\xE7\xE0\xE5\xE7\xE4\xE0\xEC:\r\n"
                        "1.\xA0  1   2   !\r\n"
                        "\xA8\xE6\r\n"));
}

void MainWindowTest::remembersThePathAndOverwrites()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.txt");
    dialog_->answer = path;
    ui_.Memo1->setPlainText("first report\nwith two lines");
    QVERIFY(trigger(ui_.N4));
    // Shorter than the first text, so remains of the old file would show if it were written over
    // without being cut.
    ui_.Memo1->setPlainText("second");

    QVERIFY(trigger(ui_.N4));

    // The first save is offered the default name, the next one the path used before.
    QCOMPARE(dialog_->presets, (QStringList{QString::fromUtf8("Стартовая решетка"), path}));
    QCOMPARE(contentOf(path), QByteArray("second\r\n"));
    QVERIFY(boxes_->shown.isEmpty());
}

void MainWindowTest::cancelledDialogWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.txt");
    dialog_->answer = path;
    ui_.Memo1->setPlainText("kept");
    QVERIFY(trigger(ui_.N4));

    // An answer without a value is the user's cancel.
    dialog_->answer.reset();
    ui_.Memo1->setPlainText("not written");
    QVERIFY(trigger(ui_.N4));
    // Asked a second time to show that a cancel does not make the window forget the path: the last
    // preset is still the file saved first.
    QVERIFY(trigger(ui_.N4));

    QCOMPARE(contentOf(path), QByteArray("kept\r\n"));
    QCOMPARE(dialog_->presets.constLast(), path);
    QVERIFY(boxes_->shown.isEmpty());
}

void MainWindowTest::emptyBoxGivesEmptyFile()
{
    QTemporaryDir dir;
    dialog_->answer = dir.filePath("empty.txt");

    QVERIFY(trigger(ui_.N4));

    // Not even a line break, although any other text gets one after its last line.
    QCOMPARE(contentOf(dir.filePath("empty.txt")), QByteArray());
}

void MainWindowTest::folderThatDoesNotExist()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/grid.txt");
    dialog_->answer = path;
    ui_.Memo1->setPlainText("report");

    QVERIFY(trigger(ui_.N4));

    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown[0].text, "Cannot create file " + QDir::toNativeSeparators(path) + ".");
    QCOMPARE(boxes_->shown[0].icon, MessageBoxes::Icon::Stop);
    // The missing folder is not made on the way, and hidden files are listed too, so that a
    // leftover temporary file would be seen.
    QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QCOMPARE(ui_.Memo1->toPlainText(), QString("report"));
}

void MainWindowTest::failedSaveKeepsTheEarlierFile_data()
{
    QTest::addColumn<SaveFailure>("failure");
    // Decides which message is expected: one naming the path when no file could be opened, or the
    // general write error once writing had begun.
    QTest::addColumn<bool>("cannotCreate"); // else the write fails
    QTest::newRow("full disk: the write stores half") << SaveFailure::FullDisk << false;
    QTest::newRow("write error midway") << SaveFailure::WriteErrorMidway << false;
    QTest::newRow("write error midway, real: file size limit") << SaveFailure::FileSizeLimitMidway << false;
    QTest::newRow("read-only folder, real") << SaveFailure::ReadOnlyFolder << true;
    QTest::newRow("read-only folder, as the writer meets it") << SaveFailure::FolderRefusesNewFile << true;
    QTest::newRow("parent is a regular file, real") << SaveFailure::ParentIsAFile << true;
}

void MainWindowTest::failedSaveKeepsTheEarlierFile()
{
    QFETCH(SaveFailure, failure);
    QFETCH(bool, cannotCreate);
    QTemporaryDir dir;
    // The read-only row locks a folder of its own inside the temporary one, so that the temporary
    // folder itself keeps its rights.
    const QString folder = failure == SaveFailure::ReadOnlyFolder ? dir.filePath("locked") : dir.path();
    QVERIFY(QDir().mkpath(folder));
    // The last report saved; no failure may touch it.
    const QString earlier = folder + "/grid.txt";
    const QByteArray earlierBytes = "the good report\r\nof two lines\r\n";
    writeFile(earlier, earlierBytes);
    QString chosen = earlier;
    std::unique_ptr<FileSizeLimit> sizeLimit;
    // Declared after dir and so destroyed before it: the folder is writable again by the time
    // QTemporaryDir removes it.
    std::unique_ptr<FolderRightsBack> rightsBack;

    switch (failure) {
    case SaveFailure::FullDisk:
        makeTarget_ = FaultyTarget::factory(FaultyTarget::Fault::ShortWrite);
        break;
    case SaveFailure::WriteErrorMidway:
        makeTarget_ = FaultyTarget::factory(FaultyTarget::Fault::ErrorMidway);
        break;
    case SaveFailure::FileSizeLimitMidway:
        // The report set below comes to 333 bytes in the file: 29 characters of heading, 300
        // digits and two line breaks of two bytes each.
        sizeLimit = std::make_unique<FileSizeLimit>(100);
        break;
    case SaveFailure::ReadOnlyFolder: {
        rightsBack = std::make_unique<FolderRightsBack>(folder);
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        // Tries a real file, since the bits alone do not tell whether they bind this user. If it
        // opens, it is removed again and only this row is skipped.
        QFile probe(folder + "/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("Permission bits do not stop this user (root); the other rows fail for real regardless.");
        }
        break;
    }
    case SaveFailure::FolderRefusesNewFile:
        makeTarget_ = FaultyTarget::factory(FaultyTarget::Fault::RefusedOpen);
        break;
    case SaveFailure::ParentIsAFile:
        // Takes the earlier file as if it were a folder, so no file can be made under it, and the
        // earlier one must come through unharmed.
        chosen = earlier + "/grid.txt";
        break;
    }
    // Longer than the file size limit, so that the write fails midway.
    const QString report = QString::fromUtf8("Стартовые позиции по заездам:\n") + QString(300, u'7');
    ui_.Memo1->setPlainText(report);
    dialog_->answer = chosen;

    QVERIFY(trigger(ui_.N4));
    // Lifted as soon as the save is over, so that nothing the test does afterwards runs under the
    // limit.
    sizeLimit.reset();

    QCOMPARE(boxes_->shown.size(), 1);
    const ShownBox& box = boxes_->shown.constFirst();
    // The refused path is shown as the user chose it, in the system's own separators; the write
    // error names no file.
    QCOMPARE(box.text, cannotCreate ? "Cannot create file " + QDir::toNativeSeparators(chosen) + "."
                                    : QString("Stream write error."));
    QCOMPARE(box.title, QString("mainwindow_test"));
    QCOMPARE(box.icon, MessageBoxes::Icon::Stop);
    QCOMPARE(contentOf(earlier), earlierBytes);
    // Nothing half-written is left beside it either.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{"grid.txt"});
    // The report is still in the box, so the user can save it again elsewhere.
    QCOMPARE(ui_.Memo1->toPlainText(), report);
}

void MainWindowTest::exitClosesTheWindow()
{
    MainWindow& form = *form_;
    form.show();
    QVERIFY(form.isVisible());

    QVERIFY(trigger(ui_.N3));

    QVERIFY(!form.isVisible());
}

void MainWindowTest::menuShortcuts()
{
    MainWindow& form = *form_;
    QTemporaryDir dir;
    // Lets the print go into a file, so its existence proves that the shortcut really printed.
    printDialog_->outputFile = dir.filePath("printed.pdf");
    ui_.Memo1->setPlainText("report");
    form.show();
    // Shortcuts reach only the active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    ui_.Peoples->setFocus();
    // No answer is scripted here, so nothing is saved; the recorded preset alone shows that the
    // dialog came up.
    QTest::keyClick(ui_.Peoples, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dialog_->presets, QStringList{QString::fromUtf8("Стартовая решетка")});

    // The second shortcut is pressed from the report box, which handles many keys itself: the menu
    // item must still get it, and the last check below shows that the text was not changed.
    ui_.Memo1->setFocus();
    QTest::keyClick(ui_.Memo1, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(printDialog_->pages.size(), 1);
    QVERIFY(QFile::exists(dir.filePath("printed.pdf")));

    QVERIFY(boxes_->shown.isEmpty());
    QCOMPARE(ui_.Memo1->toPlainText(), QString("report"));
}

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
