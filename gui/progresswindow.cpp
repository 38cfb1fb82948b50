/*
 * Passes each position to the bar and to the time estimate, then writes the share done and any
 * estimate as the bar's text. The clock starts only in showCentredOn, so before that the text
 * holds percents alone. Esc and closing leave the window up and emit stopRequested.
 */
#include "gui/progresswindow.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvelon {

namespace {
constexpr int BarMaximum = 1000;
const QString StopHint = QStringLiteral("Esc останавливает расстановку");
} // namespace

ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , bar_(new QProgressBar(this))
{
    setObjectName("Form3");
    // What task switchers show for the bar's window.
    setWindowTitle(QStringLiteral("Расстановка…"));
    setFixedSize(567, 26);

    bar_->setObjectName("ProgressBar1");
    bar_->setRange(0, BarMaximum);
    bar_->setValue(0);
    bar_->setTextVisible(true);
    bar_->setAlignment(Qt::AlignCenter);
    bar_->setFormat(progressBarText(0, std::nullopt));
    bar_->setCursor(Qt::BusyCursor);
    bar_->setAccessibleName(QStringLiteral("Ход расстановки"));
    bar_->setAccessibleDescription(StopHint);
    bar_->setToolTip(StopHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_);
}

void ProgressWindow::setPosition(std::int32_t value)
{
    // The raw value is kept while the bar gets a clamped one: 1200 fills the bar at 1000, yet
    // position() returns 1200.
    position_ = value;
    bar_->setValue(std::clamp(value, 0, BarMaximum));
    // The clock counts milliseconds and the estimate takes seconds, so 4500 goes in as 4.5.
    const std::optional<double> left =
        clock_.isValid() ? timeLeft_.update(value, static_cast<double>(clock_.elapsed()) / 1000.0) : std::nullopt;
    bar_->setFormat(progressBarText(value, left));
}

void ProgressWindow::showCentredOn(const QWidget* owner)
{
    if (owner) {
        const QRect area = owner->frameGeometry();
        move(area.center() - rect().center());
    }
    clock_.start();
    // The estimate's first mark was timed by the clock before its restart, so the two must be
    // reset together.
    timeLeft_.restart();
    bar_->setFormat(progressBarText(position_, std::nullopt));
    show();
    raise();
    activateWindow();
}

void ProgressWindow::reject()
{
    // Esc: the run decides when the bar goes away, once it has stopped.
    emit stopRequested();
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit stopRequested();
}

} // namespace tarvelon
