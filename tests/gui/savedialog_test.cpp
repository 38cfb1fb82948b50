/*
 * Checks how a default extension is added to a chosen path and how the save dialog behaves when a
 * user accepts or cancels it. Asking for a path blocks in a modal dialog, so the dialog tests
 * start a timer beforehand, and its handler finds the open dialog from within that blocked call
 * and answers it. What the handler sees is stored in local variables and compared after the call
 * has returned.
 */
#include "gui/savedialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QLineEdit>

using namespace tarvelon;

class SaveDialogTest : public QObject {
    Q_OBJECT
private slots:
    void defaultExtension_data();
    void defaultExtension();
    void qtDialogAcceptsAPathInAFolderThatDoesNotExist_data();
    void qtDialogAcceptsAPathInAFolderThatDoesNotExist();
    void qtDialogCancelled();
    void csvDialogShowsAndReportsTheChosenForm();
};

void SaveDialogTest::defaultExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("saved");
    // An empty extension cell makes the test call the one-argument form, which adds "txt". Only a
    // dot in the last part of the path counts: "/home/u.v/grid" becomes "/home/u.v/grid.txt",
    // while "/home/u/grid.csv" already has an extension and stays.
    QTest::newRow("no extension") << "/home/u/grid" << QString() << "/home/u/grid.txt";
    QTest::newRow("preset name") << QString::fromUtf8("Стартовая решетка") << QString()
                                 << QString::fromUtf8("Стартовая решетка.txt");
    QTest::newRow("txt kept") << "/home/u/grid.txt" << QString() << "/home/u/grid.txt";
    QTest::newRow("other extension kept") << "/home/u/grid.csv" << QString() << "/home/u/grid.csv";
    QTest::newRow("a dot in a folder does not count") << "/home/u.v/grid" << QString() << "/home/u.v/grid.txt";
    QTest::newRow("pdf added") << "/home/u.v/grid" << "pdf" << "/home/u.v/grid.pdf";
    QTest::newRow("pdf not doubled") << "/home/u/grid.pdf" << "pdf" << "/home/u/grid.pdf";
}

void SaveDialogTest::defaultExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, extension);
    QFETCH(QString, saved);
    QCOMPARE(extension.isEmpty() ? withDefaultExtension(chosen) : withDefaultExtension(chosen, extension), saved);
}

void SaveDialogTest::qtDialogAcceptsAPathInAFolderThatDoesNotExist_data()
{
    QTest::addColumn<QtSaveDialog::Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("confirmsOverwrite");
    QTest::addColumn<QStringList>("filters");
    // The text dialog is the one that does not ask before overwriting. The CSV dialog is the one
    // with two filters, and their order matters, since csvDialogShowsAndReportsTheChosenForm()
    // refers to them by index.
    QTest::newRow("text") << QtSaveDialog::Kind::Text << "grid.txt" << false << QStringList{"*.txt (*)"};
    QTest::newRow("pdf") << QtSaveDialog::Kind::Pdf << "grid.pdf" << true << QStringList{"PDF (*.pdf)"};
    QTest::newRow("csv") << QtSaveDialog::Kind::Csv << "grid.csv" << true
                         << QStringList{"CSV (*.csv)", QString::fromUtf8("CSV для Excel (;) (*.csv)")};
}

void SaveDialogTest::qtDialogAcceptsAPathInAFolderThatDoesNotExist()
{
    QFETCH(QtSaveDialog::Kind, kind);
    QFETCH(QString, name);
    QFETCH(bool, confirmsOverwrite);
    QFETCH(QStringList, filters);
    QTemporaryDir dir;
    const QString preset = dir.filePath(name);
    // The "missing" folder is never created, and the dialog must still return this path.
    const QString chosen = dir.filePath("missing/" + name);
    // Noted inside, checked outside: a failed check must not leave the dialog open.
    bool sawDialog = false;
    // The starting values of this flag, the mode and the modality are the opposite of what is
    // expected, so a check cannot pass on a value the handler never wrote.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    bool asksBeforeOverwriting = !confirmsOverwrite;
    QStringList filtersShown;
    Qt::WindowModality modality = Qt::NonModal;
    QStringList presetShown;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The timer may fire before the dialog is up; it then simply tries again 10 ms later.
        if (!dialog)
            return;
        // Stopped before the dialog is answered, so that a later tick cannot answer a second time.
        answerer.stop();
        sawDialog = true;
        mode = dialog->acceptMode();
        asksBeforeOverwriting = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        modality = dialog->windowModality();
        filtersShown = dialog->nameFilters();
        presetShown = dialog->selectedFiles();
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        field->setText(chosen);
        // Called by name through the meta-object because accept() is protected in QFileDialog.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // Must be started before ask(), which does not return until the dialog is closed.
    answerer.start(10);

    QtSaveDialog saveDialog(kind);
    const std::optional<QString> answer = saveDialog.ask(nullptr, preset);

    QVERIFY(sawDialog);
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(asksBeforeOverwriting, confirmsOverwrite);
    QCOMPARE(filtersShown, filters);
    QCOMPARE(modality, Qt::ApplicationModal);
    QCOMPARE(presetShown, QStringList{preset});
    QCOMPARE(answer.value_or("<none>"), chosen);
}

void SaveDialogTest::qtDialogCancelled()
{
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            answerer.stop();
            dialog->reject();
        }
    });
    answerer.start(10);

    QtSaveDialog saveDialog;
    // Cancelling gives no value at all, even though a preset name was passed in.
    QCOMPARE(saveDialog.ask(nullptr, QStringLiteral("grid")), std::nullopt);
}

// The CSV dialog opens on the form asked for and reports the one the user
// left selected: the semicolon filter is form 1.
void SaveDialogTest::csvDialogShowsAndReportsTheChosenForm()
{
    QTemporaryDir dir;
    const QString semicolons = QString::fromUtf8("CSV для Excel (;) (*.csv)");
    // Covers both directions: offering 1 and switching must report 0, and offering 0 must report
    // 1. Since the user always switches, a dialog that only echoed the offered form would fail.
    for (const int offered : {1, 0}) {
        QString shown;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answerer.stop();
            // Read before the switch below, as this is the filter the dialog opened with.
            shown = dialog->selectedNameFilter();
            // The user switches to the other form.
            dialog->selectNameFilter(offered == 1 ? QStringLiteral("CSV (*.csv)") : semicolons);
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(dir.filePath("grid.csv"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        answerer.start(10);

        QtSaveDialog saveDialog(QtSaveDialog::Kind::Csv);
        // Has to come before ask(), since it decides which filter the dialog opens on.
        saveDialog.selectForm(offered);
        QVERIFY(saveDialog.ask(nullptr, dir.filePath("grid.csv")));
        QCOMPARE(shown, offered == 1 ? semicolons : QStringLiteral("CSV (*.csv)"));
        // 1 - offered is the other of the two forms: 0 for 1, and 1 for 0.
        QCOMPARE(saveDialog.selectedForm(), 1 - offered);
    }
}

QTEST_MAIN(SaveDialogTest)
#include "savedialog_test.moc"
