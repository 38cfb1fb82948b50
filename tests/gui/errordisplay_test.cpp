/*
 * Checks how errors and notices reach the user: the wording of text and title, the choice of box
 * for a failure, and the real Qt boxes. The wording tests call plain functions, and the guard and
 * failure tests read what a recorder was asked to show. The last four tests open real modal boxes,
 * which block the caller, so a BoxAnswerer has to be armed before the call under test; its fields
 * are read once that call returns.
 */
#include "base/uierror.h"
#include "gui/errordisplay.h"
#include "tests/gui/fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

using namespace tarvelon;
using tarvelon::testing::RecordingMessageBoxes;

namespace {

// Answers the next application-modal message box by clicking the button
// `answer`, after noting what it showed. Polls, since the box appears only
// once the code under test has reached its event loop.
struct BoxAnswerer {
    explicit BoxAnswerer(QMessageBox::StandardButton button) : answer(button) {}

    QMessageBox::StandardButton answer;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowModality modality = Qt::NonModal;
    QMessageBox::StandardButtons buttons;
    // Answers with Enter instead, which chooses the box's default button.
    bool pressEnter = false;

    // Must run before the call that opens the box, because that call returns only after the box is
    // closed; the timer fires inside the box's own event loop. The lambda holds `this`, so the
    // answerer has to outlive the box.
    void arm()
    {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before answering, so one arm() answers one box and a later box is left to
            // its own answerer.
            timer->stop();
            timer->deleteLater();
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            modality = box->windowModality();
            buttons = box->standardButtons();
            // The key goes to the box itself, which leaves the choice of button to the dialog's
            // default. The other branch needs `answer` to be among the box's buttons, as button()
            // returns null otherwise.
            if (pressEnter)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(answer)->click();
        });
        timer->start(10);
    }
};

} // namespace

class ErrorDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void finalStop_data();
    void finalStop();
    void titleFromExecutableName_data();
    void titleFromExecutableName();
    void guardShowsWhatAHandlerThrows_data();
    void guardShowsWhatAHandlerThrows();
    void guardStaysQuietWhenNothingFails();
    void engineFailureShownByItsKind_data();
    void engineFailureShownByItsKind();
    void qtBoxIsApplicationModalWithTheStopIcon();
    void qtBoxAnswersCancel();
    void informationBoxHasItsOwnIcon();
    void enterAnswersAQuestionAboutLosingWithCancel();
};

void ErrorDisplayTest::finalStop_data()
{
    // The rows fix a rule by character code: a stop is added when the last character sorts above
    // '.'. So '/' (0x2F), digits and letters get one, while ',' (0x2C), '!' (0x21), a space and
    // '.' itself do not. An empty message stays empty.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Stream write error" << "Stream write error.";
    QTest::newRow("digit") << "Cannot create file 7" << "Cannot create file 7.";
    QTest::newRow("cyrillic letter") << QString::fromUtf8("Ошибка") << QString::fromUtf8("Ошибка.");
    QTest::newRow("slash is above the stop") << "/tmp/" << "/tmp/.";
    QTest::newRow("stop") << "Done." << "Done.";
    QTest::newRow("exclamation") << "Stop!" << "Stop!";
    QTest::newRow("space") << "Odd " << "Odd ";
    QTest::newRow("comma is below the stop") << "a," << "a,";
    QTest::newRow("empty") << "" << "";
}

void ErrorDisplayTest::finalStop()
{
    // QFETCH finds a column by this variable's name and type, so both must match addColumn in the
    // _data slot, which runs first; the test then runs once per row.
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withFinalStop(message), shown);
}

void ErrorDisplayTest::titleFromExecutableName_data()
{
    // The title is the part after the last slash, cut at its first stop, with the first letter
    // kept and the rest lowered: "/opt/Tarvelon.v2.bin" gives "Tarvelon.v2.bin", then "Tarvelon".
    // A name that starts with a stop leaves nothing.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/local/bin/tarvelon" << "tarvelon";
    QTest::newRow("first letter kept, rest lowered") << "C:/Games/TARVELON.EXE" << "Tarvelon";
    QTest::newRow("cut before the first stop") << "/opt/Tarvelon.v2.bin" << "Tarvelon";
    QTest::newRow("lower first letter stays") << "tARVELON" << "tarvelon";
    QTest::newRow("name starting with a stop") << "/x/.hidden" << "";
}

void ErrorDisplayTest::titleFromExecutableName()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(titleFromExecutable(path), title);
}

void ErrorDisplayTest::guardShowsWhatAHandlerThrows_data()
{
    QTest::addColumn<std::function<void()>>("handler");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the program's own error")
        << std::function<void()>([] { throw UiError("'' is not a valid integer value"); })
        << "'' is not a valid integer value.";
    QTest::newRow("a library's error")
        << std::function<void()>([] { throw std::runtime_error("disk on fire"); }) << "disk on fire.";
    // A refusal goes to the program's own box only where a handler shows it itself.
    QTest::newRow("an engine refusal")
        << std::function<void()>([] { throw uiErrorOf(refusal("Машина 5 указана дважды")); })
        << "Машина 5 указана дважды.";
    // bad_alloc is a std::exception too, but its what() depends on the library, so the expected
    // text is a fixed one.
    QTest::newRow("memory") << std::function<void()>([] { throw std::bad_alloc(); }) << "Out of memory.";
    // An int has no what() to show and is reached only by a catch-all.
    QTest::newRow("anything else") << std::function<void()>([] { throw 42; }) << "Unknown error.";
}

void ErrorDisplayTest::guardShowsWhatAHandlerThrows()
{
    QFETCH(std::function<void()>, handler);
    QFETCH(QString, shown);
    RecordingMessageBoxes boxes;
    // guarded takes no box argument, so the recorder is put in place here. Declared after `boxes`,
    // this object is destroyed first, while the recorder still exists.
    const ScopedMessageBoxes use(boxes);
    bool ranOn = false;

    guarded([&] {
        handler();
        ranOn = true;
    });

    // The exception must cut the handler short, yet not leave guarded, or the checks below would
    // not be reached.
    QVERIFY(!ranOn);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, shown);
    // The title derives from the running program's name, so it changes if this test's executable
    // is renamed.
    QCOMPARE(boxes.shown[0].title, QString("errordisplay_test"));
    QCOMPARE(boxes.shown[0].icon, MessageBoxes::Icon::Stop);
    QCOMPARE(boxes.shown[0].buttons, MessageBoxes::Buttons::Ok);
}

void ErrorDisplayTest::guardStaysQuietWhenNothingFails()
{
    RecordingMessageBoxes boxes;
    const ScopedMessageBoxes use(boxes);
    bool ran = false;
    guarded([&] { ran = true; });
    QVERIFY(ran);
    QVERIFY(boxes.shown.isEmpty());
}

void ErrorDisplayTest::engineFailureShownByItsKind_data()
{
    QTest::addColumn<Failure::Kind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<MessageBoxes::Icon>("icon");
    QTest::addColumn<MessageBoxes::Buttons>("buttons");
    // A refusal keeps its text without a final stop and has its own title, no icon and a Cancel
    // button. The other two kinds look like any program error.
    QTest::newRow("refused") << Failure::Kind::Refused << "Ошибка!" << "Нет расстановки"
                             << MessageBoxes::Icon::None << MessageBoxes::Buttons::OkCancel;
    QTest::newRow("no grid") << Failure::Kind::NoGrid << "errordisplay_test" << "Нет расстановки."
                             << MessageBoxes::Icon::Stop << MessageBoxes::Buttons::Ok;
    QTest::newRow("score drift") << Failure::Kind::ScoreDrift << "errordisplay_test" << "Нет расстановки."
                                 << MessageBoxes::Icon::Stop << MessageBoxes::Buttons::Ok;
}

void ErrorDisplayTest::engineFailureShownByItsKind()
{
    QFETCH(Failure::Kind, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(MessageBoxes::Icon, icon);
    QFETCH(MessageBoxes::Buttons, buttons);
    RecordingMessageBoxes boxes;

    showFailure(Failure{kind, "Нет расстановки"}, boxes);

    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, title);
    QCOMPARE(boxes.shown[0].text, text);
    QCOMPARE(boxes.shown[0].icon, icon);
    QCOMPARE(boxes.shown[0].buttons, buttons);
}

void ErrorDisplayTest::qtBoxIsApplicationModalWithTheStopIcon()
{
    QWidget window;
    window.show();
    BoxAnswerer answerer(QMessageBox::Ok);
    answerer.arm();

    showError("Stream write error");

    QCOMPARE(answerer.text, QString("Stream write error."));
    QCOMPARE(answerer.title, QString("errordisplay_test"));
    QCOMPARE(answerer.icon, QMessageBox::Critical);
    QCOMPARE(answerer.modality, Qt::ApplicationModal);
    // QCOMPARE wants the same type on both sides, so the single button is wrapped into the flags
    // type; Ok | Cancel elsewhere already has it.
    QCOMPARE(answerer.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void ErrorDisplayTest::qtBoxAnswersCancel()
{
    BoxAnswerer answerer(QMessageBox::Cancel);
    answerer.arm();

    QtMessageBoxes boxes;
    const auto answer = boxes.show(QString::fromUtf8("Ошибка!"), "Text", MessageBoxes::Icon::None,
                                   MessageBoxes::Buttons::OkCancel);

    QCOMPARE(answer, MessageBoxes::Answer::Cancel);
    QCOMPARE(answerer.icon, QMessageBox::NoIcon);
    QCOMPARE(answerer.buttons, QMessageBox::Ok | QMessageBox::Cancel);
}

void ErrorDisplayTest::informationBoxHasItsOwnIcon()
{
    BoxAnswerer answerer(QMessageBox::Ok);
    answerer.arm();

    showInformation(QString::fromUtf8("Отчет пуст"));

    // Unlike showError, showInformation adds no final stop, though the text ends in a letter.
    QCOMPARE(answerer.text, QString::fromUtf8("Отчет пуст"));
    QCOMPARE(answerer.title, QString("errordisplay_test"));
    QCOMPARE(answerer.icon, QMessageBox::Information);
    QCOMPARE(answerer.modality, Qt::ApplicationModal);
    QCOMPARE(answerer.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// Enter confirms an ordinary question, but never one about losing the day's
// meeting: one key pressed twice must not replace it.
void ErrorDisplayTest::enterAnswersAQuestionAboutLosingWithCancel()
{
    QtMessageBoxes boxes;
    for (const auto& [buttons, expected] :
         {std::pair{MessageBoxes::Buttons::OkCancel, MessageBoxes::Answer::Ok},
          std::pair{MessageBoxes::Buttons::OkCancelDefaultCancel, MessageBoxes::Answer::Cancel}}) {
        // A fresh answerer for each pass, since its timer ends with the first box. Ok here is not
        // clicked, because pressEnter takes the other branch.
        BoxAnswerer answerer(QMessageBox::Ok);
        answerer.pressEnter = true;
        answerer.arm();
        QCOMPARE(boxes.show(QStringLiteral("Tarvelon"), QStringLiteral("Text"), MessageBoxes::Icon::None, buttons),
                 expected);
        // Both variants offer the same two buttons, so the differing answers come from the default
        // button alone.
        QCOMPARE(answerer.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }
}

QTEST_MAIN(ErrorDisplayTest)
#include "errordisplay_test.moc"
