/*
 * Runs the main window's PDF export (N8) and print (N9) commands with scripted dialogs, then reads
 * the files they wrote back through pdftotext and compares the rows with the lines of the text
 * box. A test scripts the dialogs' answers first, triggers the action, and then looks at what was
 * recorded: message boxes, names offered, page layouts and the contents of a temporary folder.
 * init() builds the dialogs before the window that uses them, and cleanup() takes them down in the
 * opposite order. The pdftotext program must be installed.
 */
#include "engine/planning/search.h"
#include "gui/mainwindow.h"
#include "gui/progresswindow.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formfixture.h"
#include "tests/gui/meetingservices.h"
#include "tests/gui/formcontrols.h"
#include "tests/print/foldersnapshot.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

// Export and print must both refuse with this very text; it is compared letter by letter.
const QString EmptyReport =
    QString::fromUtf8("Отчет пуст, печатать нечего. Сначала расставьте участников кнопкой «Расставить».");

// Makes box lines and PDF rows comparable, since the PDF text has its own column gaps: "1.   1
// 2" becomes "1. 1 2", and a blank line becomes an empty string.
QString normalized(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(u' ');
}

// Every printed row of the PDF, its words one space apart.
QStringList pdfRows(const QString& pdf)
{
    QProcess process;
    // "-layout" keeps the words of one printed line on one row, and the last "-" sends the text to
    // standard output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A program that cannot be started ends up here too. Without rows there is nothing to compare,
    // so the whole test program stops.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("pdftotext failed: %s", process.readAllStandardError().constData());
    QStringList rows;
    // pdftotext ends a page with a form feed; splitting there as well keeps the last row of one
    // page apart from the first of the next.
    for (const QString& row : QString::fromUtf8(process.readAllStandardOutput()).split(QRegularExpression("[\n\f]")))
        rows.append(normalized(row));
    return rows;
}

// Report lines that are not printed, each on a row of its own.
QStringList linesMissingFrom(const QStringList& rows, const QStringList& lines)
{
    QStringList missing;
    for (const QString& line : lines) {
        // Blank lines are not looked for. A line counts as printed only if it equals a whole row,
        // so a row with extra words does not match; order and repeats are not compared.
        if (!normalized(line).isEmpty() && !rows.contains(normalized(line)))
            missing.append(line);
    }
    return missing;
}

// The first row that names the program, or an empty string if there is none: value(0) tolerates an
// empty list.
QString headerOf(const QStringList& rows)
{
    return rows.filter(QStringLiteral("Tarvelon")).value(0);
}


} // namespace

class PrintCommandTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls these two around each test function, and around each row of a function that
    // has a _data partner.
    void init();
    void cleanup();

    void exportWritesTheBoxUnderAHeaderWithTheRunsCounts();
    void textTypedIntoAnEmptiedBoxIsPrintedWithoutCounts();
    void emptyBoxSaysSoAndPrintsNothing_data();
    void emptyBoxSaysSoAndPrintsNothing();
    void exportThatCannotWriteSaysWhyAndKeepsTheEarlierFile_data();
    void exportThatCannotWriteSaysWhyAndKeepsTheEarlierFile();
    void printsTheBoxOnAnA4Page();
    void printingFailuresReachTheErrorDisplay_data();
    void printingFailuresReachTheErrorDisplay();

private:
    void runGrid(const QString& peoples, const QString& cars);

    std::unique_ptr<FormFixture> fixture_;
    // The raw pointers below lead into fixture_, which owns what they point to; they are good only
    // between init() and cleanup().
    MeetingDocument* document_ = nullptr;
    RecordingMessageBoxes* boxes_ = nullptr;
    // Declared after fixture_, so plain destruction would free the dialogs before the window.
    // cleanup() therefore resets them by hand, fixture first.
    std::unique_ptr<ScriptedSaveDialog> saveDialog_;
    std::unique_ptr<ScriptedSaveDialog> pdfDialog_;
    std::unique_ptr<ScriptedPrintDialog> printDialog_;
    MainWindow* form_ = nullptr;
    Form1Controls ui_;
    ProgressWindow* progress_ = nullptr;
    std::unique_ptr<QTemporaryDir> dir_;
};

void PrintCommandTest::init()
{
    // The dialogs have to exist before the fixture, because the lambda hands their raw pointers to
    // the window's services.
    saveDialog_ = std::make_unique<ScriptedSaveDialog>();
    pdfDialog_ = std::make_unique<ScriptedSaveDialog>();
    printDialog_ = std::make_unique<ScriptedPrintDialog>();
    fixture_ = std::make_unique<FormFixture>(
        [this](CommandServices& services) {
            services.saveDialog = saveDialog_.get();
            services.pdfDialog = pdfDialog_.get();
            services.printDialog = printDialog_.get();
        },
        FormOptions{std::nullopt, true, {}});
    document_ = &fixture_->document;
    boxes_ = &fixture_->boxes;
    form_ = fixture_->form.get();
    progress_ = fixture_->progress.get();
    ui_ = fixture_->ui;
    // A new folder for each test, so that an empty one proves that the command wrote nothing.
    dir_ = std::make_unique<QTemporaryDir>();
}

void PrintCommandTest::cleanup()
{
    dir_.reset();
    // The copied control pointers go before the fixture that owns the controls.
    ui_ = Form1Controls();
    form_ = nullptr;
    progress_ = nullptr;
    // The window goes before the dialogs, as its services were given pointers to them.
    fixture_.reset();
    printDialog_.reset();
    pdfDialog_.reset();
    saveDialog_.reset();
}

// A run of a few tries; the largest heat count offered is selected.
void PrintCommandTest::runGrid(const QString& peoples, const QString& cars)
{
    ui_.Peoples->setText(peoples);
    ui_.Cars->setText(cars);
    ui_.ComboBox2->setCurrentText(QStringLiteral("10"));
    QTest::mouseClick(ui_.Button1, Qt::LeftButton);
    // The click only starts the search; the box and the status bar may be read once the form is
    // idle again.
    QVERIFY(waitUntilIdle(*form_, ui_));
    QVERIFY(boxes_->shown.isEmpty());
}

void PrintCommandTest::exportWritesTheBoxUnderAHeaderWithTheRunsCounts()
{
    runGrid(QStringLiteral("6"), QStringLiteral("3"));
    // The user's own line below the report is printed too.
    ui_.Memo1->appendPlainText(QString::fromUtf8("Судья: Иванов"));
    // Taken after the extra line is added, so the comparison with the PDF covers that line too.
    const QStringList lines = boxLines(*ui_.Memo1);

    const QString runStatus = statusOf(*form_);
    // No answer plays a cancelled dialog: no file may appear and the status bar must keep the text
    // of the run.
    pdfDialog_->answer.reset();
    QVERIFY(trigger(ui_.N8));
    QVERIFY(QDir(dir_->path()).isEmpty());
    QCOMPARE(statusOf(*form_), runStatus);

    // The name is given without an extension, and the command has to add ".pdf".
    pdfDialog_->answer = dir_->filePath(QStringLiteral("grid"));
    QVERIFY(trigger(ui_.N8));
    const QString pdf = dir_->filePath(QStringLiteral("grid.pdf"));
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(statusOf(*form_), QString::fromUtf8("Отчет сохранен в PDF «grid.pdf»."));
    QVERIFY(trigger(ui_.N8));

    QVERIFY(boxes_->shown.isEmpty());
    // Three exports, three names offered: the default for the cancelled one, the default again
    // because nothing had been saved yet, and then the full path of the file just saved.
    QCOMPARE(pdfDialog_->presets, (QStringList{QString::fromUtf8("Стартовая решетка.pdf"),
                                               QString::fromUtf8("Стартовая решетка.pdf"), pdf}));
    // The text save keeps its own name.
    QVERIFY(saveDialog_->presets.isEmpty());
    const QStringList rows = pdfRows(pdf);
    QCOMPARE(linesMissingFrom(rows, lines), QStringList());
    // Three cars: the twelve heat lines hold three participants each.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^\\d+\\. +(\\d+ +){3}$"))).size(), 12);
    const QString header = headerOf(rows);
    QVERIFY2(header.contains(QString::fromUtf8("Участников 6, машин 3, заездов 12")), qPrintable(header));
    QVERIFY2(header.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))), qPrintable(header));
    // The text on one page, then the matrix of who met whom in the run on its own.
    QVERIFY(rows.contains(QString::fromUtf8("Страница 1 из 2")));
    QVERIFY(rows.contains(QString::fromUtf8("Страница 2 из 2")));
    // The number of repeats follows on the same row, so the phrase is searched in the joined text
    // rather than as a whole row.
    QVERIFY(rows.join(u'\n').contains(QString::fromUtf8("Кто с кем встречался: повторов — ")));
}

void PrintCommandTest::textTypedIntoAnEmptiedBoxIsPrintedWithoutCounts()
{
    // The run gives the document its counts first; the test then shows that they do not outlive
    // the report they describe.
    runGrid(QStringLiteral("6"), QStringLiteral("3"));
    // The box is emptied and filled through key events, as a user would do it.
    ui_.Memo1->selectAll();
    QTest::keyClick(ui_.Memo1, Qt::Key_Delete);
    QTest::keyClicks(ui_.Memo1, QStringLiteral("my own list"));
    pdfDialog_->answer = dir_->filePath(QStringLiteral("own.pdf"));

    QVERIFY(trigger(ui_.N8));

    QVERIFY(boxes_->shown.isEmpty());
    const QStringList rows = pdfRows(dir_->filePath(QStringLiteral("own.pdf")));
    QVERIFY(rows.contains(QStringLiteral("my own list")));
    QVERIFY2(!headerOf(rows).contains(QString::fromUtf8("Участников")), qPrintable(headerOf(rows)));
}

void PrintCommandTest::emptyBoxSaysSoAndPrintsNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("print");
    // Blank means no visible character: spaces, tabs and line breaks alone are refused like an
    // empty box.
    QTest::newRow("export of an empty box") << QString() << false;
    QTest::newRow("export of blank lines") << QStringLiteral("  \n\t\n") << false;
    QTest::newRow("print of an empty box") << QString() << true;
    QTest::newRow("print of blank lines") << QStringLiteral(" \n\n") << true;
}

void PrintCommandTest::emptyBoxSaysSoAndPrintsNothing()
{
    QFETCH(QString, text);
    QFETCH(bool, print);
    ui_.Memo1->setPlainText(text);
    // Both dialogs could deliver a usable file, so an empty folder at the end comes from the
    // refusal and not from a missing answer.
    pdfDialog_->answer = dir_->filePath(QStringLiteral("empty.pdf"));
    printDialog_->outputFile = dir_->filePath(QStringLiteral("printed.pdf"));

    QVERIFY(trigger(print ? ui_.N9 : ui_.N8));

    QCOMPARE(boxes_->shown.size(), 1);
    const ShownBox& box = boxes_->shown.constFirst();
    QCOMPARE(box.text, EmptyReport);
    QCOMPARE(box.title, QStringLiteral("printcommand_test"));
    QCOMPARE(box.icon, MessageBoxes::Icon::Information);
    QCOMPARE(box.buttons, MessageBoxes::Buttons::Ok);
    // Not even asked where to.
    QVERIFY(pdfDialog_->presets.isEmpty());
    QVERIFY(printDialog_->pages.isEmpty());
    QVERIFY(QDir(dir_->path()).isEmpty());
}

void PrintCommandTest::exportThatCannotWriteSaysWhyAndKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    // "%1" stands for the temporary folder, which is not known yet: Qt Test calls the _data
    // function before init().
    QTest::newRow("read-only folder") << "%1/locked/grid.pdf"
                                      << QString::fromUtf8("нет права записи в папку «%1/locked»");
    QTest::newRow("folder that does not exist") << "%1/missing/grid.pdf"
                                                << QString::fromUtf8("папки «%1/missing» нет");
}

void PrintCommandTest::exportThatCannotWriteSaysWhyAndKeepsTheEarlierFile()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    const QString root = dir_->path();
    QVERIFY(QDir(root).mkdir(QStringLiteral("locked")));
    ui_.Memo1->setPlainText(QStringLiteral("1.   1   2"));
    // A first export that succeeds leaves the earlier file that the failing one must not touch.
    pdfDialog_->answer = root + QStringLiteral("/locked/grid.pdf");
    QVERIFY(trigger(ui_.N8));
    QVERIFY(boxes_->shown.isEmpty());
    // The owner may still list and enter the folder but can no longer create files in it.
    QFile::setPermissions(root + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Runs on every way out, a failed check or a skip included. Without write permission the
    // temporary folder could not be removed in cleanup().
    const auto unlock = qScopeGuard([&] {
        QFile::setPermissions(root + QStringLiteral("/locked"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    // Permission bits do not stop the superuser, so this row could not fail as expected. The row
    // with the missing folder still runs.
    if (QTest::currentDataTag() == QByteArray("read-only folder") && geteuid() == 0)
        QSKIP("the superuser writes into a read-only folder");
    const auto before = snapshot(root);
    ui_.Memo1->setPlainText(QStringLiteral("2.   2   1"));
    pdfDialog_->answer = target.arg(root);

    QVERIFY(trigger(ui_.N8));

    QCOMPARE(boxes_->shown.size(), 1);
    // Both values go in with one arg() call, so a percent sign inside a path is not taken for a
    // marker.
    QCOMPARE(boxes_->shown[0].text,
             QString::fromUtf8("Не удалось создать файл «%1»: %2.").arg(target.arg(root), reason.arg(root)));
    QCOMPARE(boxes_->shown[0].icon, MessageBoxes::Icon::Stop);
    QCOMPARE(snapshot(root), before);
    QCOMPARE(ui_.Memo1->toPlainText(), QStringLiteral("2.   2   1"));
}

void PrintCommandTest::printsTheBoxOnAnA4Page()
{
    runGrid(QStringLiteral("8"), QStringLiteral("4"));
    const QStringList lines = boxLines(*ui_.Memo1);
    const QString pdf = dir_->filePath(QStringLiteral("printed.pdf"));
    // The scripted dialog prints to this file, which can then be read back like an export.
    printDialog_->outputFile = pdf;

    QVERIFY(trigger(ui_.N9));

    QVERIFY(boxes_->shown.isEmpty());
    // One layout is recorded for each time the dialog is shown, not for each sheet printed.
    QCOMPARE(printDialog_->pages.size(), 1);
    const QPageLayout page = printDialog_->pages.constFirst();
    QCOMPARE(page.pageSize().id(), QPageSize::A4);
    QCOMPARE(page.orientation(), QPageLayout::Portrait);
    QCOMPARE(page.margins(QPageLayout::Millimeter), QMarginsF(15, 15, 15, 15));
    const QStringList rows = pdfRows(pdf);
    QCOMPARE(linesMissingFrom(rows, lines), QStringList());
    QVERIFY2(headerOf(rows).contains(QString::fromUtf8("Участников 8, машин 4, заездов 16")),
             qPrintable(headerOf(rows)));
}

void PrintCommandTest::printingFailuresReachTheErrorDisplay_data()
{
    QTest::addColumn<bool>("printerInstalled");
    QTest::addColumn<QString>("outputFile");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("dialogsShown");
    // Without a printer the command stops before the dialog, hence 0 shown; a bad output file
    // comes to light only after the dialog was confirmed, hence 1.
    QTest::newRow("no printer") << false << QString()
                                << QString::fromUtf8("Не найден ни один принтер. Сохраните отчет в PDF: "
                                                     "«Меню» → «Экспорт в PDF...».")
                                << 0;
    QTest::newRow("print to a file in a missing folder")
        << true << "%1/missing/printed.pdf" << QString::fromUtf8("Не удалось создать файл «%1/missing/printed.pdf».")
        << 1;
}

void PrintCommandTest::printingFailuresReachTheErrorDisplay()
{
    QFETCH(bool, printerInstalled);
    QFETCH(QString, outputFile);
    QFETCH(QString, message);
    QFETCH(int, dialogsShown);
    ui_.Memo1->setPlainText(QStringLiteral("1.   1   2"));
    printDialog_->printerInstalled = printerInstalled;
    // replace() leaves a text without "%1" as it is, where arg() would print a warning for the row
    // without a printer.
    printDialog_->outputFile = outputFile.replace(QStringLiteral("%1"), dir_->path());

    QVERIFY(trigger(ui_.N9));

    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown[0].text, message.replace(QStringLiteral("%1"), dir_->path()));
    QCOMPARE(boxes_->shown[0].icon, MessageBoxes::Icon::Stop);
    QCOMPARE(printDialog_->pages.size(), dialogsShown);
    // Neither the missing folder nor part of a file may be left behind.
    QVERIFY(QDir(dir_->path()).isEmpty());
    QCOMPARE(ui_.Memo1->toPlainText(), QStringLiteral("1.   1   2"));
}

QTEST_MAIN(PrintCommandTest)
#include "printcommand_test.moc"
