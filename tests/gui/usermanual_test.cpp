#include "gui/boardcommands.h"
#include "gui/boardwindow.h"
#include "gui/manualkeys.h"
#include "gui/resultswindow.h"
#include "gui/usermanual.h"
#include "tests/gui/formfixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTest>

#include <functional>

using namespace tarvelon;
using namespace tarvelon::testing;

// F1 opens the user manual at the section about the window it is pressed in,
// and the manual the build makes has each of those sections.
class UserManualTest : public QObject {
    Q_OBJECT
private slots:
    void theBuiltManualHasEverySectionF1Opens();
    void f1OpensTheSectionOfItsWindow();
    void f1WithoutTheManualSaysSo();
};

namespace {

// F1 pressed where the keyboard is in `window`, once the window is the active one.
bool pressF1(QWidget& window)
{
    // A window that showed and hid the progress bar may not be active yet on
    // the offscreen platform; the desktop makes the window clicked active.
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window) || QApplication::activeWindow() != &window)
        return false;
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, Qt::Key_F1);
    return true;
}

} // namespace

void UserManualTest::theBuiltManualHasEverySectionF1Opens()
{
    QFile manual(QStringLiteral(TARVELON_BUILD_MANUAL));
    QVERIFY2(manual.open(QIODevice::ReadOnly), qPrintable(manual.fileName()));
    const QString html = QString::fromUtf8(manual.readAll());
    QVERIFY(html.contains(QString::fromUtf8("руководство пользователя")));
    for (const char* section : manualSection::All)
        QVERIFY2(html.contains(QStringLiteral("<a name=\"%1\">").arg(QLatin1String(section))), section);
}

void UserManualTest::f1OpensTheSectionOfItsWindow()
{
    FormFixture f;
    QVERIFY(f.run(8, 4));
    struct Case {
        const char* section;
        std::function<QWidget*()> open;
    };
    const Case cases[] = {
        {manualSection::Grid, [&]() -> QWidget* { return f.form.get(); }},
        {manualSection::Results,
         [&]() -> QWidget* {
             return trigger(child<QAction>(*f.form, "results")) ? child<ResultsWindow>(*f.form, "ResultsWindow")
                                                                 : nullptr;
         }},
        {manualSection::Board,
         [&]() -> QWidget* {
             return trigger(child<QAction>(*f.form, "showBoard")) ? f.form->board().boardWindow() : nullptr;
         }},
        {manualSection::BoardNetwork,
         [&]() -> QWidget* {
             return trigger(child<QAction>(*f.form, "boardAddress")) ? f.form->board().addressDialog() : nullptr;
         }},
    };
    // Each window in turn, the earlier ones still open behind it.
    for (const Case& c : cases) {
        QWidget* window = c.open();
        QVERIFY2(window && window->isVisible(), c.section);
        f.links.opened.clear();
        QVERIFY2(pressF1(*window), c.section);
        QVERIFY2(f.links.opened == QList<QUrl>{userManualUrl(f.path("manual.html"), QString::fromLatin1(c.section))},
                 c.section);
    }
    QVERIFY2(f.boxes.shown.isEmpty(), qPrintable(f.boxes.shown.value(0).text));
}

void UserManualTest::f1WithoutTheManualSaysSo()
{
    RecordingLinkOpener links;
    ManualKeys missing(&links, QString());
    FormFixture f([&](CommandServices& services) { services.manual = &missing; });

    QVERIFY(pressF1(*f.form));

    QVERIFY(links.opened.isEmpty());
    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown.constFirst().text, QString::fromUtf8(ManualMissingText));
}

QTEST_MAIN(UserManualTest)
#include "usermanual_test.moc"
