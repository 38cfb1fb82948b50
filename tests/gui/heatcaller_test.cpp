/*
 * Checks when the heat caller speaks and what it says, with a recording voice in place of a real
 * one. The factory given to the window or to a HeatCaller makes voices that append each text to a
 * list shared with the test, so the length of that list counts the calls. One test goes through
 * the whole main window, while the two others build a HeatCaller on a bare menu with settings in a
 * temporary folder. The voice arrives some time after the item is turned on, so the tests wait
 * with QTRY_ macros before they rely on it.
 */
#include "base/participantnames.h"
#include "gui/heatcaller.h"
#include "gui/meetingdocument.h"
#include "tests/gui/formfixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <memory>
#include <vector>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

// What a voice was asked to say, in order.
struct Said {
    std::vector<QString> texts;
};

// Stands in for a speaking voice. It writes into a list held jointly with the test, so what was
// said can still be read whatever becomes of the voice itself.
class RecordingVoice : public HeatVoice {
public:
    RecordingVoice(std::shared_ptr<Said> said, bool speaks) : said_(std::move(said)), speaks_(speaks) {}
    bool canSpeak() const override { return speaks_; }
    void say(const QString& text) override { said_->texts.push_back(text); }

private:
    std::shared_ptr<Said> said_;
    bool speaks_;
};

// The factory can be called more than once: each call makes a new voice, but all of them add to
// the same list.
HeatVoiceFactory recording(const std::shared_ptr<Said>& said, bool speaks = true)
{
    return [said, speaks] { return std::make_unique<RecordingVoice>(said, speaks); };
}

// The first sentence of a call: "Заезд второй."
QString heatOf(const QString& call)
{
    // section() leaves the full stop out, so expected texts are written without one.
    return call.section(u'.', 0, 0);
}

} // namespace

class HeatCallerTest : public QObject {
    Q_OBJECT
private slots:
    void theBoardMovingOnCallsEachNewHeatOnce();
    void offUntilTurnedOnAndRemembered();
    void withoutAVoiceTheItemSaysSoAndStaysOff();
};

// Through the window: a result stored and "Следующий заезд" each call the
// new heat once, a board shown again calls nothing, F9 repeats the call.
void HeatCallerTest::theBoardMovingOnCallsEachNewHeatOnce()
{
    const auto said = std::make_shared<Said>();
    FormFixture f([&](CommandServices& services) { services.heatVoice = recording(said); });
    QVERIFY(f.run(8, 4));
    QStringList names;
    for (const char* name : {"Аня", "Борис", "Вера", "Глеб", "Дина", "Егор", "Жанна", "Зоя"})
        names << QString::fromUtf8(name);
    f.document.setNames(ParticipantNames(names));
    auto* announce = child<QAction>(*f.form, "announceHeats");
    QVERIFY(!announce->isChecked());
    QVERIFY(trigger(child<QAction>(*f.form, "showBoard")));
    QVERIFY(said->texts.empty());

    QVERIFY(trigger(announce));
    QVERIFY(announce->isChecked());
    // The voice is made on a thread of its own; the item is usable once it is there.
    QTRY_VERIFY(child<QAction>(*f.form, "repeatHeatCall")->isEnabled());
    QVERIFY(announce->isChecked());
    // The board already shows a heat at this point, so a call made on turning the item on would be
    // counted here.
    QVERIFY2(said->texts.empty(), "turning it on calls no heat of the past");

    f.meeting.meetingDialog.answer = f.path("день");
    QVERIFY(trigger(child<QAction>(*f.form, "results")));
    auto* typing = child<QLineEdit>(*f.form, "Typing");
    // One place for each of the four cars completes heat 1, and that moves the board on to heat 2.
    typing->setText("3 1 4 2");
    QTest::keyClick(typing, Qt::Key_Return);
    QTRY_COMPARE(said->texts.size(), std::size_t{1});
    const Meeting meeting = f.document.meeting();
    // Heats hold participant numbers counted from 1, while names are indexed from 0, hence the
    // minus one below.
    const int firstOfHeat2 = meeting.heats[1][0];
    const QString call = said->texts[0];
    QVERIFY2(call.startsWith(QString::fromUtf8("Заезд второй. Машина один — %1. Машина два — ")
                                 .arg(QString::fromStdString(meeting.names[firstOfHeat2 - 1]))),
             qPrintable(call));
    QVERIFY2(call.endsWith(QString::fromUtf8("Готовится заезд третий.")), qPrintable(call));

    QVERIFY(trigger(child<QAction>(*f.form, "nextHeat")));
    QCOMPARE(said->texts.size(), std::size_t{2});
    QCOMPARE(heatOf(said->texts[1]), QString::fromUtf8("Заезд третий"));
    // The board shown afresh on the same heat calls nothing.
    QVERIFY(trigger(child<QAction>(*f.form, "showBoard")));
    QCOMPARE(said->texts.size(), std::size_t{2});

    QVERIFY(trigger(child<QAction>(*f.form, "repeatHeatCall")));
    QCOMPARE(said->texts.size(), std::size_t{3});
    QCOMPARE(said->texts[2], said->texts[1]);

    // Off: the board moves on in silence, and F9 says nothing either.
    QVERIFY(trigger(announce));
    QVERIFY(trigger(child<QAction>(*f.form, "previousHeat")));
    // trigger() gives false for a disabled item, so this checks that the repeat item is greyed
    // out.
    QVERIFY(!trigger(child<QAction>(*f.form, "repeatHeatCall")));
    QCOMPARE(said->texts.size(), std::size_t{3});
}

void HeatCallerTest::offUntilTurnedOnAndRemembered()
{
    QTemporaryDir dir;
    const auto settings = settingsIn(dir.filePath("settings.ini"));
    const auto said = std::make_shared<Said>();
    {
        // The first caller lives only in this block; what the second one knows of the switch comes
        // from the settings they share.
        QMenu menu;
        HeatCaller calls(menu, {settings, recording(said)});
        QVERIFY(!calls.announceAction()->isChecked());
        QVERIFY(!calls.repeatAction()->isEnabled());
        QVERIFY(trigger(calls.announceAction()));
        QTRY_VERIFY(calls.repeatAction()->isEnabled());
    }
    QMenu menu;
    auto* calls = new HeatCaller(menu, {settings, recording(said)});
    // Checked twice: the remembered state must be there at once, and the voice's arrival must not
    // undo it.
    QVERIFY(calls->announceAction()->isChecked());
    QTRY_VERIFY(calls->repeatAction()->isEnabled());
    QVERIFY(calls->announceAction()->isChecked());
    QCOMPARE(calls->repeatAction()->shortcut(), QKeySequence(Qt::Key_F9));
    QCOMPARE(menu.actions().contains(calls->announceAction()), true);
}

void HeatCallerTest::withoutAVoiceTheItemSaysSoAndStaysOff()
{
    QTemporaryDir dir;
    const auto said = std::make_shared<Said>();
    QMenu menu;
    HeatCaller calls(menu, {settingsIn(dir.filePath("settings.ini")), recording(said, false)});
    calls.announceAction()->trigger();
    // That the voice cannot speak is known only once it has been made, so the item goes grey some
    // time after the click.
    QTRY_VERIFY(!calls.announceAction()->isEnabled());
    QVERIFY(!calls.announceAction()->isChecked());
    QVERIFY(!calls.announceAction()->isEnabled());
    QCOMPARE(calls.announceAction()->text(), QString::fromUtf8("Объявлять заезды (голоса нет)"));
    Meeting meeting;
    meeting.peoples = 2;
    meeting.cars = 2;
    meeting.heats = {{1, 2}, {2, 1}};
    // Two different board positions, which would give a working voice something to call.
    calls.boardShown(meeting, 0);
    calls.boardShown(meeting, 2);
    QVERIFY(said->texts.empty());
}

QTEST_MAIN(HeatCallerTest)
#include "heatcaller_test.moc"
