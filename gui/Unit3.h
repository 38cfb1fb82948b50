#pragma once

#include <QDialog>

#include <cstdint>

class QProgressBar;

namespace tarvelon {

// The bare bar that shows how far a run has got. While it is up the rest of
// the application takes no input; Esc or closing it asks the run to stop.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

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
};

} // namespace tarvelon
