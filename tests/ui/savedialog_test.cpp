/*
 * Checks the save dialog and the default extension rule. The extension cases come from a data
 * table. The dialog cases open a real QFileDialog, whose exec() blocks inside ask(), so a
 * repeating timer started beforehand answers it from the dialog's own event loop. What the timer
 * callback noted is compared after ask() has returned.
 */
#include "savedialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tarvelon;

class SaveDialogTest : public QObject {
    Q_OBJECT
private slots:
    void defaultExtension_data();
    void defaultExtension();
    void qtDialogAcceptsAPathInAFolderThatDoesNotExist();
    void qtDialogCancelled();
};

void SaveDialogTest::defaultExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "/home/u/grid" << "/home/u/grid.txt";
    QTest::newRow("preset name") << QString::fromUtf8("Стартовая решетка")
                                 << QString::fromUtf8("Стартовая решетка.txt");
    QTest::newRow("txt kept") << "/home/u/grid.txt" << "/home/u/grid.txt";
    QTest::newRow("other extension kept") << "/home/u/grid.csv" << "/home/u/grid.csv";
    // Only the part after the last slash is searched for a dot, so the one in "u.v" is ignored and
    // ".txt" is still added.
    QTest::newRow("a dot in a folder does not count") << "/home/u.v/grid" << "/home/u.v/grid.txt";
}

void SaveDialogTest::defaultExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(withDefaultExtension(chosen), saved);
}

void SaveDialogTest::qtDialogAcceptsAPathInAFolderThatDoesNotExist()
{
    QTemporaryDir dir;
    const QString preset = dir.filePath("grid.txt");
    const QString chosen = dir.filePath("missing/grid.txt");
    // Noted inside, checked outside: a failed check must not leave the dialog open.
    bool sawDialog = false;
    // This and the next two start at values other than the expected ones, so a setting that was
    // not read from the dialog fails its check.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    bool asksBeforeOverwriting = true;
    Qt::WindowModality modality = Qt::NonModal;
    QStringList presetShown;
    QTimer answerer;
    // Ticks every 10 ms; until the file dialog is the active modal widget the cast gives null and
    // the timer keeps running for another try.
    connect(&answerer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answerer.stop();
        sawDialog = true;
        mode = dialog->acceptMode();
        asksBeforeOverwriting = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        modality = dialog->windowModality();
        presetShown = dialog->selectedFiles();
        dialog->selectFile(chosen);
        // QFileDialog declares accept() protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    answerer.start(10);

    QtSaveDialog saveDialog;
    const std::optional<QString> answer = saveDialog.ask(nullptr, preset);

    QVERIFY(sawDialog);
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QVERIFY(!asksBeforeOverwriting);
    QCOMPARE(modality, Qt::ApplicationModal);
    QCOMPARE(presetShown, QStringList{preset});
    QCOMPARE(answer, std::optional<QString>(chosen));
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
    QCOMPARE(saveDialog.ask(nullptr, QStringLiteral("grid")), std::nullopt);
}

QTEST_MAIN(SaveDialogTest)
#include "savedialog_test.moc"
