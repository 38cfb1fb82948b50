#pragma once

#include "engine/day/heatedits.h"
#include "engine/day/meeting.h"

#include <QDialog>

#include <optional>
#include <utility>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tarvelon {

// The two seats to swap, as the user chose them.
struct SwapAnswer {
    SeatRef first;
    SeatRef second;
};

// Asks which two seats to swap, behind an interface so that tests can answer.
class SwapQuestion {
public:
    virtual ~SwapQuestion() = default;
    // Nothing when cancelled.
    virtual std::optional<SwapAnswer> ask(QWidget* parent, const Meeting& meeting) = 0;
};

class QtSwapQuestion final : public SwapQuestion {
public:
    std::optional<SwapAnswer> ask(QWidget* parent, const Meeting& meeting) override;
};

// "Поменять гонщиков": a heat and car, another heat and car, and what the
// swap would cost (or why it is refused) before "Поменять" is pressed.
class SwapDialog : public QDialog {
    Q_OBJECT
public:
    explicit SwapDialog(const Meeting& meeting, QWidget* parent = nullptr);

    SwapAnswer answer() const;

private:
    QSpinBox* addSpin(const char* name, const QString& accessibleName, int lowest, int highest);
    void refreshCost();

    const Meeting meeting_;
    QSpinBox* const heat_;
    QSpinBox* const car_;
    QSpinBox* const withHeat_;
    QSpinBox* const withCar_;
    QLabel* const cost_;
    QDialogButtonBox* const buttons_;
    QPushButton* swapButton_ = nullptr;
};

} // namespace tarvelon
