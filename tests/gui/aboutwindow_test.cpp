#include "engine/planning/search.h"
#include "gui/mainwindow.h"
#include "gui/aboutwindow.h"
#include "gui/embossedlogo.h"
#include "gui/linklabel.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formfixture.h"
#include "tests/gui/formcontrols.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tarvelon;
using namespace tarvelon::testing;

class AboutWindowTest : public QObject {
    Q_OBJECT
private slots:
    void contents();
    void opensModallyAndOkClosesIt();
    void linkOpensTheManualAndStaysOpen();
    void aMissingManualIsSaid();
};

void AboutWindowTest::contents()
{
    RecordingLinkOpener opener;
    AboutWindow form(opener);
    auto* image = child<QLabel>(form, "Image1");
    auto* logo = child<EmbossedLogo>(form, "Logo");
    auto* title = child<QLabel>(form, "Title");
    auto* subtitle = child<QLabel>(form, "Subtitle");
    auto* notice = child<QLabel>(form, "Notice");
    auto* note = child<QPlainTextEdit>(form, "Note");
    auto* link = child<LinkLabel>(form, "Label7");
    auto* ok = child<QPushButton>(form, "Ok");
    // QVERIFY leaves the test function when it fails, so a missing widget ends the test here and
    // not in a null dereference below.
    QVERIFY(image && logo && title && subtitle && notice && note && link && ok);

    QCOMPARE(form.objectName(), QString("Form2"));
    QCOMPARE(form.windowTitle(), QString::fromUtf8("Сведения о программе"));
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(title->text(), QString("Tarvelon 2.01"));
    QVERIFY(title->font().bold());
    QCOMPARE(logo->text(), QString("TRV"));
    QCOMPARE(image->pixmap().size(), QSize(32, 32));
    QCOMPARE(link->toolTip(), QString::fromUtf8("Показать..."));
    QCOMPARE(ok->text(), QString("Ok"));
    for (const QLabel* label : {subtitle, notice})
        QVERIFY(!label->text().isEmpty());
    QVERIFY(!note->toPlainText().isEmpty());
    QVERIFY(form.width() >= 306 && form.height() >= 306);
}

void AboutWindowTest::opensModallyAndOkClosesIt()
{
    RecordingLinkOpener opener;
    FormFixture fixture({}, FormOptions{3, false, {}});
    MainWindow& Form1 = *fixture.form;
    AboutWindow Form2(opener, &Form1);
    // The main window is given the about window to show, so Form2 has to be set before the action
    // is triggered.
    Form1.setAboutWindow(Form2);
    auto* about = child<QAction>(Form1, "N1");
    auto* ok = child<QPushButton>(Form2, "Ok");
    QVERIFY(about && ok);
    Form1.show();

    bool wasModal = false;
    bool okHadFocus = false;
    QTimer answerer;
    // Runs inside the modal window's own event loop. Ticks before the window is the active modal
    // one return at once and the timer tries again 10 ms later.
    connect(&answerer, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &Form2)
            return;
        // Stopped before the click, so no further tick arrives once the window is closing.
        answerer.stop();
        // State and focus are read while the window is open; after the click it is hidden and they
        // could not be judged.
        wasModal = Form2.isVisible() && Form2.isModal();
        okHadFocus = Form2.focusWidget() == ok;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // Started before the action, since nothing after the trigger runs until Ok has been clicked.
    answerer.start(10);

    QVERIFY(trigger(about)); // returns only when the window is closed

    QVERIFY(wasModal);
    QVERIFY(okHadFocus);
    QVERIFY(!Form2.isVisible());
    QCOMPARE(Form2.result(), int(QDialog::Accepted));
}

void AboutWindowTest::linkOpensTheManualAndStaysOpen()
{
    QTemporaryDir dir;
    const QString manual = dir.filePath(QStringLiteral("manual.html"));
    RecordingLinkOpener opener;
    AboutWindow form(opener, nullptr, manual);
    auto* link = child<LinkLabel>(form, "Label7");
    QVERIFY(link);
    QCOMPARE(link->text(), QString::fromUtf8("Руководство пользователя"));
    form.show();

    QTest::mouseClick(link, Qt::LeftButton);

    // Comparing the whole list also catches a link opened twice.
    QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(manual)});
    QVERIFY(form.isVisible());
}

void AboutWindowTest::aMissingManualIsSaid()
{
    RecordingMessageBoxes boxes;
    // Declared after `boxes`, so it is destroyed before the object it refers to.
    ScopedMessageBoxes useBoxes(boxes);
    RecordingLinkOpener opener;
    AboutWindow form(opener, nullptr, QString());
    form.show();

    QTest::mouseClick(child<LinkLabel>(form, "Label7"), Qt::LeftButton);

    QVERIFY(opener.opened.isEmpty());
    // The count is checked first because constFirst needs a list that is not empty.
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY(boxes.shown.constFirst().text.startsWith(QString::fromUtf8("Руководство пользователя не найдено")));
}

QTEST_MAIN(AboutWindowTest)
#include "aboutwindow_test.moc"
