#pragma once

#include "gui/progresstext.h"

#include <QDialog>
#include <QElapsedTimer>

#include <cstdint>

class QProgressBar;

namespace tarvelon {

// The bare bar that shows how far a run has got, with the share done and, on
// long runs, the time left. It keeps above the main window without blocking
// it, so that closing the main window can still end the program; Esc or
// closing the bar asks the run to stop.
class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    // The last value set, which may lie above 1000 (the bar then shows full).
    std::int32_t position() const { return position_; }
    void setPosition(std::int32_t value);

    // Shows the bar over the middle of `owner`.
    void showCentredOn(const QWidget* owner);

signals:
    void stopRequested();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* bar_;
    std::int32_t position_ = 0;
    QElapsedTimer clock_;
    TimeLeftEstimate timeLeft_;
};

} // namespace tarvelon
