/*
 * Drives the swap dialog and the menu actions around it on a small meeting whose costs can be
 * worked out by hand. One test works on a bare SwapDialog and reads its cost label and button. The
 * other goes through the form: the action asks ScriptedSwap, which fills in a real dialog without
 * showing it, and the answer reaches the document, where the undo action can take it back. init()
 * builds a new form and document for each test, while the script object is shared by them.
 */
#include "gui/swapdialog.h"
#include "tests/gui/formfixture.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

// Answers "Поменять гонщиков..." through the real dialog, filled in as a user would.
class ScriptedSwap final : public SwapQuestion {
public:
    // An empty optional stands for a cancelled dialog. viaDialog has to be set before the action
    // is triggered, since calling an empty std::function throws.
    std::optional<SwapAnswer> ask(QWidget*, const Meeting& meeting) override
    {
        SwapDialog dialog(meeting);
        return viaDialog(dialog) ? std::optional(dialog.answer()) : std::nullopt;
    }
    std::function<bool(SwapDialog&)> viaDialog;
};

// 4 participants, 2 cars, 6 heats: every pair meets once.
Meeting smallMeeting()
{
    Meeting m;
    m.peoples = 4;
    m.cars = 2;
    // Heats and cars are numbered from 1 in the dialog, so heat 5, car 1 is heats[4][0],
    // participant 1. With no repeats and no misses the meeting starts at score 0.
    m.heats = {{1, 2}, {3, 4}, {4, 1}, {2, 3}, {1, 3}, {4, 2}};
    // Only participant 1 has a name; the texts below show the others by number alone, as in "(3)".
    m.names = {"Анна"};
    return m;
}

void choose(SwapDialog& dialog, int heat, int car, int withHeat, int withCar)
{
    child<QSpinBox>(dialog, "swapHeat")->setValue(heat);
    child<QSpinBox>(dialog, "swapCar")->setValue(car);
    child<QSpinBox>(dialog, "swapWithHeat")->setValue(withHeat);
    child<QSpinBox>(dialog, "swapWithCar")->setValue(withCar);
}

} // namespace

class SwapDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The form keeps a pointer to swap_, so swap_ must outlive it. Declaring swap_ before
        // fixture_ ensures this, since members are destroyed in reverse order.
        fixture_ = std::make_unique<FormFixture>([this](CommandServices& services) { services.swapQuestion = &swap_; });
        QVERIFY(!fixture_->document.adoptOpened(smallMeeting(), fixture_->path("m.tarvelon")));
        swapAction_ = child<QAction>(*fixture_->form, "swapDrivers");
        undoAction_ = child<QAction>(*fixture_->form, "undoEdit");
    }
    void cleanup() { fixture_.reset(); }

    // The dialog prices each choice before "Поменять", and refuses what breaks a rule.
    void theDialogShowsTheCostBeforeTheSwap()
    {
        SwapDialog dialog(smallMeeting());
        for (const char* name : {"swapHeat", "swapCar", "swapWithHeat", "swapWithCar"}) {
            auto* spin = child<QSpinBox>(dialog, name);
            QVERIFY(!spin->accessibleName().isEmpty());
            bool labelled = false;
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                labelled = labelled || label->buddy() == spin;
            QVERIFY2(labelled, name);
        }
        auto* cost = child<QLabel>(dialog, "swapCost");
        auto* button = child<QPushButton>(dialog, "swapButton");
        // Participants 1 and 3 change places, giving heats {3, 2} and {1, 4}. Pairs 2-3 and 1-4
        // now meet twice, and 1-2 and 3-4 never: 2 repeats + 2 misses * 5 = 12. Participant 1 now
        // drives heats 2 and 3 in a row, as 4 already did, hence +1.
        choose(dialog, 1, 1, 2, 1);
        QCOMPARE(cost->text(), QStringLiteral("Обмен: заезд 1, машина 1 (1 Анна) ↔ заезд 2, машина 1 (3).\n"
                                              "Цена: оценка 0 → 12; перестанут встречаться: 2 пары; подряд: +1"));
        QVERIFY(button->isEnabled());
        // Heat 3 is {4, 1}, so participant 1 would sit in it twice. The label gives the reason in
        // place of a price.
        choose(dialog, 1, 1, 3, 1);
        QCOMPARE(cost->text(), QStringLiteral("Нельзя: Участник 1 уже едет в заезде 3: дважды в одном заезде нельзя."));
        QVERIFY(!button->isEnabled());
    }

    // "Поменять" changes the document's heats; "Отменить правку" takes it back
    // until a heat it changed has a result.
    void aSwapFromTheMenuIsUndoneThroughTheDocument()
    {
        QVERIFY(swapAction_->isEnabled());
        QVERIFY(!undoAction_->isEnabled());
        swap_.viaDialog = [](SwapDialog& dialog) {
            // Heat 5 is {1, 3} and heat 6 is {4, 2}: participant 1 gives the seat to 2, which
            // makes heat 5 {2, 3}.
            choose(dialog, 5, 1, 6, 2);
            return true;
        };
        swapAction_->trigger();
        QCOMPARE(fixture_->document.meeting().heats[4], (std::vector<std::int32_t>{2, 3}));
        QVERIFY(fixture_->document.isModified());
        QVERIFY(undoAction_->isEnabled());
        QCOMPARE(undoAction_->toolTip(), QStringLiteral("Обмен: заезд 5, машина 1 (1 Анна) ↔ заезд 6, машина 2 (2)."));

        undoAction_->trigger();
        QVERIFY(fixture_->document.meeting().heats == smallMeeting().heats);
        QVERIFY(fixture_->document.meeting().edits.empty());
        QVERIFY(!undoAction_->isEnabled());

        // Cancelled: nothing changes.
        swap_.viaDialog = [](SwapDialog&) { return false; };
        swapAction_->trigger();
        QVERIFY(fixture_->document.meeting().edits.empty());

        swap_.viaDialog = [](SwapDialog& dialog) {
            choose(dialog, 1, 1, 2, 1);
            return true;
        };
        swapAction_->trigger();
        QVERIFY(undoAction_->isEnabled());
        // Heat 1 was part of the swap, so its result ends the chance to undo. The edit itself
        // stays in the meeting's list, as the size of 1 below shows.
        QVERIFY(!fixture_->document.storeResult(1, HeatResult{{{1, Mark::None}, {2, Mark::None}}}));
        QVERIFY(!undoAction_->isEnabled());
        QCOMPARE(fixture_->document.meeting().edits.size(), std::size_t{1});
    }

private:
    ScriptedSwap swap_;
    std::unique_ptr<FormFixture> fixture_;
    QAction* swapAction_ = nullptr;
    QAction* undoAction_ = nullptr;
};

QTEST_MAIN(SwapDialogTest)
#include "swapdialog_test.moc"
