#include "base/meetingfile.h"
#include "engine/day/finals.h"
#include "engine/day/results.h"
#include "gui/finalsdialog.h"
#include "gui/resultswindow.h"
#include "tests/gui/formfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>
#include <variant>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

class YesQuestion final : public ResultQuestion {
public:
    bool ask(QWidget*, const QString&) override { return true; }
};

// Answers "Финалы..." with `choice` and each run-off with the first of
// `cuts`, or with the first of those tied once `cuts` runs out and `firstTied` is set.
class ScriptedFinals final : public FinalsEditor {
public:
    std::optional<FinalsChoice> edit(QWidget*, const FinalsOffer& offer) override
    {
        offers.push_back(offer);
        return choice;
    }
    std::optional<std::vector<std::int32_t>> chooseAtCut(QWidget*, const CutRunOff& runOff,
                                                        const QStringList& names) override
    {
        runOffs.push_back(runOff);
        runOffNames.push_back(names);
        if (cuts.empty() && firstTied)
            return std::vector<std::int32_t>(runOff.tied.begin(), runOff.tied.begin() + runOff.seats);
        if (cuts.empty())
            return std::nullopt;
        std::vector<std::int32_t> cut = cuts.front();
        cuts.erase(cuts.begin());
        return cut;
    }

    std::optional<FinalsChoice> choice;
    std::vector<std::vector<std::int32_t>> cuts;
    bool firstTied = false;
    std::vector<FinalsOffer> offers;
    std::vector<CutRunOff> runOffs;
    std::vector<QStringList> runOffNames;
};

FinalsChoice mains(int finals, bool series = false)
{
    FinalsChoice choice;
    choice.setup.finals = finals;
    choice.setup.series = series;
    return choice;
}

// Every car at the same place: everybody shares every place of the standings.
HeatResult allTied(const std::vector<std::int32_t>& seats)
{
    HeatResult result;
    for (std::int32_t who : seats)
        result.cars.push_back(CarFinish{who > 0 ? 1 : 0, Mark::None});
    return result;
}

// Car 1 first, car 2 second, ...
HeatResult byCar(const std::vector<std::int32_t>& seats)
{
    HeatResult result;
    int place = 0;
    for (std::int32_t who : seats)
        result.cars.push_back(CarFinish{who > 0 ? ++place : 0, Mark::None});
    return result;
}

} // namespace

// "Финалы..." on the main window's meeting: built from the stored heats,
// the run-off at a shared cut, results typed in the results window, the
// placing they make, and the refusals once a final has a result.
class FinalsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void finalsAreBuiltTypedAndPlaceTheMeeting();
    void aSharedCutIsTheOrganisersChoice();
    void theDialogSaysWhatTheSeriesCosts();

private:
    // Stores every heat of the run meeting with `result`.
    void storeEveryHeat(HeatResult (*result)(const std::vector<std::int32_t>&));
    bool openFinals() { return trigger(child<QAction>(*fixture_->form, "finals")); }
    void enter(ResultsWindow& window, const QString& text);

    std::unique_ptr<FormFixture> fixture_;
    ScriptedFinals finals_;
    YesQuestion question_;
};

void FinalsWindowTest::init()
{
    finals_ = ScriptedFinals();
    fixture_ = std::make_unique<FormFixture>([this](CommandServices& services) {
        services.finalsEditor = &finals_;
        services.results.question = &question_;
    });
    QVERIFY(fixture_->run(8, 4));
}

void FinalsWindowTest::cleanup()
{
    fixture_.reset();
}

void FinalsWindowTest::storeEveryHeat(HeatResult (*result)(const std::vector<std::int32_t>&))
{
    const Meeting meeting = fixture_->document.meeting();
    for (int h = 1; h <= meeting.heatCount(); ++h)
        QVERIFY(!fixture_->document.storeResult(h, result(meeting.heats[static_cast<std::size_t>(h - 1)])));
}

void FinalsWindowTest::enter(ResultsWindow& window, const QString& text)
{
    auto* typing = child<QLineEdit>(window, "Typing");
    typing->setText(text);
    QTest::keyClick(typing, Qt::Key_Return);
}

void FinalsWindowTest::finalsAreBuiltTypedAndPlaceTheMeeting()
{
    MeetingDocument& document = fixture_->document;
    RecordingMessageBoxes& boxes = fixture_->boxes;
    finals_.choice = mains(2);
    finals_.firstTied = true;

    // Before every heat has its result the engine says why not, and nothing is built.
    QVERIFY(openFinals());
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, QString::fromUtf8("Финалы строятся после всех заездов: у заезда 1 нет результата."));
    QVERIFY(document.meeting().finals.empty());

    storeEveryHeat(byCar);
    QVERIFY(openFinals());
    QCOMPARE(boxes.shown.size(), 1);
    const Meeting built = document.meeting();
    QCOMPARE(built.finals.fields.size(), std::size_t(2));
    QCOMPARE(built.finals.heats.size(), std::size_t(2));
    QVERIFY(document.isModified());
    // The offer for built finals is their own setup, and they can be deleted.
    QVERIFY(openFinals());
    QVERIFY(finals_.offers.back().built);
    QCOMPARE(finals_.offers.back().setup.finals, 2);
    QCOMPARE(document.meeting().finals, built.finals);

    // The results window goes on past the heats into the finals, B first.
    fixture_->meeting.meetingDialog.answer = fixture_->path("финалы");
    QVERIFY(trigger(child<QAction>(*fixture_->form, "results")));
    auto* window = child<ResultsWindow>(*fixture_->form, "ResultsWindow");
    const int heats = built.heatCount();
    QCOMPARE(window->heat(), heats + 1);
    QCOMPARE(child<QLabel>(*window, "HeatTitle")->text(), QString::fromUtf8("Финал B"));
    auto* list = child<QListWidget>(*window, "HeatList");
    QCOMPARE(list->count(), heats + 2);
    QCOMPARE(list->item(heats)->text(), QString::fromUtf8("Финал B: —"));
    QCOMPARE(list->item(heats + 1)->text(), QString::fromUtf8("Финал A: —"));
    auto* placing = child<QTableWidget>(*window, "FinalPlacing");
    QVERIFY(placing->isVisibleTo(window));
    QCOMPARE(child<QLabel>(*window, "FinalsNote")->text(),
             QString::fromStdString(finalsFormatText(built.finals, built.cars)));

    enter(*window, "4 3 2 1");
    QCOMPARE(window->heat(), heats + 2);
    QVERIFY(child<QLabel>(*window, "LastStored")->text().startsWith(QString::fromUtf8("Записан финал B: 4 3 2 1")));
    enter(*window, "2 1 4 3");
    QVERIFY2(boxes.shown.size() == 1, qPrintable(boxes.shown.back().text));
    QCOMPARE(list->item(heats + 1)->text(), QString::fromUtf8("Финал A: 2 1 4 3"));

    // The placing beside the standings is the engine's: A by the A final, then B by the B final.
    const Meeting raced = document.meeting();
    const std::vector<FinalPlacingRow> expected = finalPlacing(raced);
    QCOMPARE(placing->rowCount(), 8);
    for (int r = 0; r < 8; ++r) {
        const FinalPlacingRow& row = expected[static_cast<std::size_t>(r)];
        QCOMPARE(placing->item(r, 0)->text(), QString::number(row.place));
        QCOMPARE(placing->item(r, 1)->text(), QString::number(row.participant));
        QCOMPARE(placing->item(r, 3)->text(), r < 4 ? QString::fromUtf8("Финал A") : QString::fromUtf8("Финал B"));
        QCOMPARE(placing->item(r, 4)->text(), QString::number(row.meetingPoints));
    }
    // The A final's car 2 won it.
    QCOMPARE(placing->item(0, 1)->text(), QString::number(raced.finals.heats[1].seats[1]));

    // The file holds the finals and their results.
    const auto saved = readMeetingFile(fixture_->path("финалы.tarvelon"));
    QVERIFY(std::holds_alternative<Meeting>(saved));
    QCOMPARE(std::get<Meeting>(saved).finals, raced.finals);

    // With a result, the finals are neither rebuilt nor deleted.
    finals_.choice = mains(1);
    QVERIFY(openFinals());
    QCOMPARE(boxes.shown.back().text, QString::fromUtf8("У финалов уже есть результаты: формат и посев изменить нельзя."));
    finals_.choice = FinalsChoice{true, raced.finals.setup};
    QVERIFY(openFinals());
    QCOMPARE(boxes.shown.back().text, QString::fromUtf8("У финалов уже есть результаты: удалить их нельзя."));
    QCOMPARE(document.meeting().finals, raced.finals);
}

void FinalsWindowTest::aSharedCutIsTheOrganisersChoice()
{
    MeetingDocument& document = fixture_->document;
    storeEveryHeat(allTied);
    finals_.choice = mains(2);

    // Everyone shares first place: who goes in the A final is asked. A
    // cancelled choice builds nothing.
    QVERIFY(openFinals());
    QCOMPARE(finals_.runOffs.size(), std::size_t(1));
    const CutRunOff runOff = finals_.runOffs[0];
    QCOMPARE(runOff.final, 0);
    QCOMPARE(runOff.seats, 4);
    QCOMPARE(runOff.tied.size(), std::size_t(8));
    QCOMPARE(finals_.runOffNames[0].size(), 8);
    QVERIFY(document.meeting().finals.empty());
    QVERIFY(fixture_->boxes.shown.isEmpty());

    finals_.cuts = {{8, 6, 4, 2}};
    QVERIFY(openFinals());
    const Finals& finals = document.meeting().finals;
    QCOMPARE(finals.fields.size(), std::size_t(2));
    std::vector<std::int32_t> a = finals.fields[0].seeded;
    std::sort(a.begin(), a.end());
    QCOMPARE(a, (std::vector<std::int32_t>{2, 4, 6, 8}));
    QVERIFY(fixture_->boxes.shown.isEmpty());

    // Before any result they can go again.
    finals_.choice = FinalsChoice{true, finals.setup};
    QVERIFY(openFinals());
    QVERIFY(document.meeting().finals.empty());
    QVERIFY(fixture_->boxes.shown.isEmpty());
}

void FinalsWindowTest::theDialogSaysWhatTheSeriesCosts()
{
    storeEveryHeat(byCar);
    // The dialog itself, as the program shows it: the series suggested, its
    // cost in heats, the draw's number only where cars are drawn.
    FinalsOffer offer;
    offer.cars = 4;
    offer.setup.finals = 2;
    offer.setup.series = true;
    offer.setup.drawSeed = 1234;
    const Meeting meeting = fixture_->document.meeting();
    offer.heatsOf = [&meeting](const FinalsSetup& setup) -> std::optional<std::int32_t> {
        const auto seeded = seedFinals(meeting, setup);
        if (const auto* finals = std::get_if<Finals>(&seeded))
            return static_cast<std::int32_t>(finals->heats.size());
        return std::nullopt;
    };
    QString note;
    bool seedEnabledInSeries = true;
    bool seedEnabledOnDraw = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        note = child<QLabel>(*dialog, "SeriesNote")->text();
        seedEnabledInSeries = child<QSpinBox>(*dialog, "DrawSeed")->isEnabled();
        child<QCheckBox>(*dialog, "Series")->setChecked(false);
        child<QRadioButton>(*dialog, "Draw")->setChecked(true);
        seedEnabledOnDraw = child<QSpinBox>(*dialog, "DrawSeed")->isEnabled();
        child<QSpinBox>(*dialog, "FinalsCount")->setValue(1);
        child<QAbstractButton>(*dialog, "BuildFinals")->click();
    });
    QtFinalsEditor editor;
    const std::optional<FinalsChoice> choice = editor.edit(fixture_->form.get(), offer);
    // Two finals of four: eight heats in series against two.
    QVERIFY2(note.endsWith(QString::fromUtf8("Добавит заездов: 6.")), qPrintable(note));
    QVERIFY(!seedEnabledInSeries);
    QVERIFY(seedEnabledOnDraw);
    QVERIFY(choice);
    QVERIFY(!choice->remove);
    QCOMPARE(choice->setup.finals, 1);
    QVERIFY(!choice->setup.series);
    QCOMPARE(choice->setup.carChoice, CarChoice::Draw);
    QCOMPARE(choice->setup.drawSeed, 1234u);
}

QTEST_MAIN(FinalsWindowTest)
#include "finalswindow_test.moc"
