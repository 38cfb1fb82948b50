#include "gui/qttranslations.h"
#include "gui/savedialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace tarvelon;

namespace {

// Opens the save dialog as the save command does, and reads the caption of
// its accept button before cancelling it.
QString acceptButtonOfTheSaveDialog()
{
    QString caption;
    QTimer::singleShot(0, [&caption] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
            for (QAbstractButton* button : buttons->buttons()) {
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    caption = button->text().remove(u'&');
            }
        }
        dialog->reject();
    });
    QtSaveDialog dialog;
    const std::optional<QString> chosen = dialog.ask(nullptr, QStringLiteral("report"));
    Q_UNUSED(chosen);
    return caption;
}

} // namespace

// Run under the C locale (see the test's environment): the texts must not
// depend on the desktop's language.
class QtTranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void missingFileLeavesQtsOwnTexts();
    void saveDialogReadsRussianUnderTheCLocale();
};

void QtTranslationsTest::missingFileLeavesQtsOwnTexts()
{
    QTemporaryDir empty;
    QVERIFY(!installRussianQtTexts(*qApp, empty.path()));
    QCOMPARE(acceptButtonOfTheSaveDialog(), QString("Save"));
}

void QtTranslationsTest::saveDialogReadsRussianUnderTheCLocale()
{
    QVERIFY(installRussianQtTexts(*qApp));
    QCOMPARE(acceptButtonOfTheSaveDialog(), QString::fromUtf8("Сохранить"));
}

QTEST_MAIN(QtTranslationsTest)
#include "qttranslations_test.moc"
