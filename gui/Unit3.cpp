/*
 * Shows a run's progress as a frameless bar and turns Esc and closing into stopRequested. Neither
 * hides the dialog, so the code that shows it must also take it down.
 */
#include "gui/Unit3.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvelon {

namespace {
constexpr int BarMaximum = 1000;
}

TForm3::TForm3(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , bar_(new QProgressBar(this))
{
    setObjectName("Form3");
    setWindowTitle("Form3");
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(567, 26);

    bar_->setObjectName("ProgressBar1");
    bar_->setRange(0, BarMaximum);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setCursor(Qt::BusyCursor);
    bar_->setAccessibleName("Ход расстановки");
    bar_->setAccessibleDescription("Esc останавливает расстановку");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_);
}

// The bar is clamped but the stored value is not: 1200 fills the bar at 1000, while position()
// returns 1200.
void TForm3::setPosition(std::int32_t value)
{
    position_ = value;
    bar_->setValue(std::clamp(value, 0, BarMaximum));
}

void TForm3::showCentredOn(const QWidget* owner)
{
    if (owner) {
        // In screen coordinates, as moving a top-level window requires.
        const QRect area = owner->frameGeometry();
        move(area.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void TForm3::reject()
{
    // Esc: the run decides when the bar goes away, once it has stopped.
    emit stopRequested();
}

void TForm3::closeEvent(QCloseEvent* event)
{
    // Accepting the event would hide the bar while the run is still stopping.
    event->ignore();
    emit stopRequested();
}

} // namespace tarvelon
