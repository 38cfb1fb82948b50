#include "gui/Unit1.h"
#include "gui/Unit2.h"
#include "gui/embossedlogo.h"
#include "tests/gui/fakes.h"
#include "tests/gui/formcontrols.h"
#include "gui/linklabel.h"
#include "engine/search.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tarvelon;
using namespace tarvelon::testing;

class AboutWindowTest : public QObject {
    Q_OBJECT
private slots:
    void contents();
    void opensModallyAndOkClosesIt();
    void linkHandsTheAddressToTheOpenerAndStaysOpen();
};

void AboutWindowTest::contents()
{
    RecordingLinkOpener opener;
    TForm2 form(opener);

    QCOMPARE(form.objectName(), QString("Form2"));
    QCOMPARE(form.windowTitle(), QString::fromUtf8("Сведения о программе"));
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(form.Title->text(), QString("Tarvelon 2.01"));
    QVERIFY(form.Title->font().bold());
    QCOMPARE(form.Logo->text(), QString("TRV"));
    QCOMPARE(form.Image1->pixmap().size(), QSize(32, 32));
    QCOMPARE(form.Label7->toolTip(), QString::fromUtf8("Показать..."));
    QCOMPARE(form.Ok->text(), QString("Ok"));
    for (const QLabel* label : {form.Subtitle, form.Notice})
        QVERIFY(!label->text().isEmpty());
    QVERIFY(!form.Note->toPlainText().isEmpty());
    QVERIFY(form.width() >= 306 && form.height() >= 306);
}

void AboutWindowTest::opensModallyAndOkClosesIt()
{
    RecordingLinkOpener opener;
    ScriptedSaveDialog saveDialog;
    GridEngine engine;
    TForm1 Form1(engine, {.saveDialog = &saveDialog});
    TForm2 Form2(opener, &Form1);
    Form1.setAboutWindow(Form2);
    auto* about = child<QAction>(Form1, "N1");
    QVERIFY(about);
    Form1.show();

    bool wasModal = false;
    bool okHadFocus = false;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &Form2)
            return;
        answerer.stop();
        wasModal = Form2.isVisible() && Form2.isModal();
        okHadFocus = Form2.focusWidget() == Form2.Ok;
        QTest::mouseClick(Form2.Ok, Qt::LeftButton);
    });
    answerer.start(10);

    QVERIFY(trigger(about)); // returns only when the window is closed

    QVERIFY(wasModal);
    QVERIFY(okHadFocus);
    QVERIFY(!Form2.isVisible());
    QCOMPARE(Form2.result(), int(QDialog::Accepted));
}

void AboutWindowTest::linkHandsTheAddressToTheOpenerAndStaysOpen()
{
    RecordingLinkOpener opener;
    TForm2 form(opener);
    form.show();

    QTest::mouseClick(form.Label7, Qt::LeftButton);

    QCOMPARE(opener.opened, QList<QUrl>{QUrl(TForm2::SiteAddress)});
    QCOMPARE(opener.opened.constFirst().toString(), form.Label7->text().prepend("https://").append("/"));
    QVERIFY(form.isVisible());
}

QTEST_MAIN(AboutWindowTest)
#include "aboutwindow_test.moc"
