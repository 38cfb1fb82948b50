#pragma once

#include "engine/planning/grid.h"
#include "base/participantnames.h"
#include "engine/day/meeting.h"
#include "engine/planning/replan.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;

namespace tarvelon {

// What the user asked for in "Изменить состав...".
struct LineupAnswer {
    LineupChange change;
    std::int32_t newHeats = 0;
    // Names typed for the newcomers in their order; empty for one without a name.
    QStringList newcomerNames;
};

// Asks for the change of lineup, behind an interface so that tests can answer.
class LineupQuestion {
public:
    virtual ~LineupQuestion() = default;
    // Nothing when cancelled.
    virtual std::optional<LineupAnswer> ask(QWidget* parent, const Meeting& meeting) = 0;
};

class QtLineupQuestion final : public LineupQuestion {
public:
    std::optional<LineupAnswer> ask(QWidget* parent, const Meeting& meeting) override;
};

// The dialog: heats run, who leaves, how many join, how many new heats, and
// what that means for the newcomers' drives, kept up to date as the user chooses.
class LineupDialog : public QDialog {
    Q_OBJECT
public:
    LineupDialog(const GridParams& params, const HeatTable& grid, const ParticipantNames& names = {},
                  QWidget* parent = nullptr);
    // For a meeting: its raced heats are the fewest that can be given as
    // run, and those who left earlier are shown ticked, beyond change.
    explicit LineupDialog(const Meeting& meeting, QWidget* parent = nullptr);

    LineupAnswer answer() const;

private:
    LineupChange change() const;
    void refreshCounts();
    void refreshSummary();

    // A copy: the dialog outlives no table, and a meeting has none of its own.
    const std::unique_ptr<const HeatTable> grid_;
    const GridParams params_;
    ReplanChoices choices_;
    QLabel* const heatsRunLabel_;
    QSpinBox* const heatsRun_;
    QLabel* const leavingLabel_;
    QListWidget* const leaving_;
    QLabel* const joiningLabel_;
    QSpinBox* const joining_;
    QLabel* const newcomerNamesLabel_;
    QPlainTextEdit* const newcomerNames_;
    QLabel* const newHeatsLabel_;
    QComboBox* const newHeats_;
    QLabel* const summary_;
    QDialogButtonBox* const buttons_;
};

} // namespace tarvelon
