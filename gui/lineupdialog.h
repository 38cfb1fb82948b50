#pragma once

#include "engine/grid.h"
#include "base/participantnames.h"
#include "engine/replan.h"

#include <QDialog>
#include <QStringList>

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
    // Nothing when cancelled. `grid` holds `params`' meeting in its current order.
    virtual std::optional<LineupAnswer> ask(QWidget* parent, const GridParams& params, const HeatTable& grid,
                                            const ParticipantNames& names) = 0;
};

class QtLineupQuestion final : public LineupQuestion {
public:
    std::optional<LineupAnswer> ask(QWidget* parent, const GridParams& params, const HeatTable& grid,
                                    const ParticipantNames& names) override;
};

// The dialog: heats run, who leaves, how many join, how many new heats, and
// what that means for the newcomers' drives, kept up to date as the user chooses.
class TLineupDialog : public QDialog {
    Q_OBJECT
public:
    TLineupDialog(const GridParams& params, const HeatTable& grid, const ParticipantNames& names = {},
                  QWidget* parent = nullptr);

    LineupAnswer answer() const;

private:
    LineupChange change() const;
    void refreshCounts();
    void refreshSummary();

    const GridParams params_;
    const HeatTable& grid_;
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
