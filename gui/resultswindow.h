#pragma once

#include "engine/day/meeting.h"
#include "engine/day/participantname.h"

#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace tarvelon {

class StandingsRacePanel;

// A yes-or-no question about a typed result (cars not typed, a warning),
// behind an interface so that tests answer instead of a person.
class ResultQuestion {
public:
    virtual ~ResultQuestion() = default;
    // True for "Да".
    virtual bool ask(QWidget* parent, const QString& text) = 0;
    // The same where "Нет" is the safe answer and so the default one.
    virtual bool askDefaultNo(QWidget* parent, const QString& text) { return ask(parent, text); }
};

class QtResultQuestion final : public ResultQuestion {
public:
    bool ask(QWidget* parent, const QString& text) override;
    bool askDefaultNo(QWidget* parent, const QString& text) override;
};

// The results of the day: one heat's cars and the typing of its finishing
// order, the list of heats to reopen any of them, and beside them the
// standings as they stand after the last stored result. The window only
// reads the meeting; storing goes through `store`.
class ResultsWindow : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The meeting as it stands now; the window keeps no copy of it.
        std::function<const Meeting&()> meeting;
        // Stores the result of the heat (from 1; past the meeting's heats, the
        // finals' heats in running order) and writes it down; false
        // when it was not stored (cancelled). A failure throws its message.
        std::function<bool(int heat, const HeatResult& result)> store;
        // "Правила подсчета...".
        std::function<void()> editRules;
        // Takes back the latest result change; false when it was not (cancelled).
        // A refusal throws its message.
        std::function<bool()> undo;
        // Clears the heat's result for a re-run, as undo.
        std::function<bool(int heat)> clearForRerun;
        // A job on the worker owns the meeting: the window neither reads nor stores.
        std::function<bool()> busy;
    };

    ResultsWindow(Hooks hooks, ResultQuestion& question, QWidget* parent = nullptr);

    // Reads the meeting again; the heat on screen and the typing stay.
    void refresh();
    // Shows the first heat without a result (the last heat when all have one).
    void showFirstOpenHeat();
    // Another meeting took the place of the one shown (a run, an opened file):
    // nothing of the earlier one stays, neither its heat nor its last result.
    void showNewMeeting();
    // Shows heat `heat` (from 1) with its stored typing, if any.
    void showHeat(int heat);
    int heat() const { return heat_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private slots:
    void storeClick();

private:
    void store();
    void undo();
    void clearForRerun();
    void fillHistory();
    void fillCars();
    void fillHeatList();
    void fillStandings();
    // The places after the finals, beside the heat standings; hidden without finals.
    void fillFinalPlacing();
    // Every column of the standings in view: the names give way, not the points.
    void fitStandingsColumns();
    // The heat's cars all in view, however much text stands below them.
    void fitCarsHeight();
    void fillLastStored();
    QString nameOf(int participant, NameForm form = NameForm::NameOnly, NameNote note = NameNote::None) const;
    bool busy() const { return hooks_.busy && hooks_.busy(); }

    Hooks hooks_;
    ResultQuestion& question_;
    const Meeting& meeting() const { return hooks_.meeting(); }
    int heat_ = 0;
    int lastStored_ = 0;

    QSplitter* const splitter_;
    QLabel* const heatTitle_;
    QTableWidget* const cars_;
    QLabel* const typingLabel_;
    QLineEdit* const typing_;
    QLabel* const legend_;
    QLabel* const refusal_;
    QPushButton* const storeButton_;
    QLabel* const lastStoredText_;
    QAction* const undoAction_;
    QAction* const rerunAction_;
    QPushButton* const undoButton_;
    QPushButton* const rerunButton_;
    QLabel* const historyLabel_;
    QListWidget* const history_;
    QLabel* const heatsLabel_;
    QListWidget* const heats_;
    QPushButton* const rulesButton_;
    QLabel* const standingsLabel_;
    QLabel* const standingsNote_;
    QTableWidget* const standings_;
    QLabel* const finalsLabel_;
    QLabel* const finalsNote_;
    QTableWidget* const finalPlacing_;
    StandingsRacePanel* const race_;
};

} // namespace tarvelon
