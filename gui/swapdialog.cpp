/*
 * Asks for two seats and shows what swapping them would cost before the user agrees. Each change
 * in the four number boxes runs refreshCost, which previews the swap and either prices it or gives
 * the refusal and disables the button. The dialog works on its own copy of the meeting and does
 * not carry out the swap: ask only returns the chosen seats, or nothing unless the dialog was
 * accepted.
 */
#include "gui/swapdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <variant>

namespace tarvelon {

std::optional<SwapAnswer> QtSwapQuestion::ask(QWidget* parent, const Meeting& meeting)
{
    SwapDialog dialog(meeting, parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}

// The boxes are made in the initializer list, which runs in the order the members are declared.
// addSpin needs only the QDialog base, ready by then. Heats start after the last raced one, so
// raced heats are not offered while unraced ones remain.
SwapDialog::SwapDialog(const Meeting& meeting, QWidget* parent)
    : QDialog(parent),
      meeting_(meeting),
      heat_(addSpin("swapHeat", QStringLiteral("Заезд"), meeting.racedHeats + 1, meeting.heatCount())),
      car_(addSpin("swapCar", QStringLiteral("Машина"), 1, meeting.cars)),
      withHeat_(addSpin("swapWithHeat", QStringLiteral("С заездом"), meeting.racedHeats + 1, meeting.heatCount())),
      withCar_(addSpin("swapWithCar", QStringLiteral("С машиной"), 1, meeting.cars)),
      cost_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("SwapDialog"));
    setWindowTitle(QStringLiteral("Поменять гонщиков"));
    // The first unraced heat, its first two cars: a swap of cars within one heat to start from.
    withCar_->setValue(std::min(2, meeting.cars));

    auto* form = new QFormLayout;
    const auto addRow = [&](const QString& text, QSpinBox* spin) {
        auto* label = new QLabel(text, this);
        label->setBuddy(spin);
        form->addRow(label, spin);
    };
    addRow(QStringLiteral("&Заезд:"), heat_);
    addRow(QStringLiteral("&Машина:"), car_);
    addRow(QStringLiteral("С з&аездом:"), withHeat_);
    addRow(QStringLiteral("С ма&шиной:"), withCar_);

    cost_->setObjectName(QStringLiteral("swapCost"));
    cost_->setWordWrap(true);
    // Text from the preview is shown letter for letter; by default the label would guess whether
    // it holds markup.
    cost_->setTextFormat(Qt::PlainText);
    cost_->setMinimumWidth(420);
    cost_->setAccessibleName(QStringLiteral("Цена обмена"));

    swapButton_ = buttons_->addButton(QStringLiteral("&Поменять"), QDialogButtonBox::AcceptRole);
    swapButton_->setObjectName(QStringLiteral("swapButton"));
    swapButton_->setDefault(true);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(cost_);
    layout->addWidget(buttons_);

    // Connected only now because refreshCost uses swapButton_, which is null until the button is
    // added above.
    for (QSpinBox* spin : {heat_, car_, withHeat_, withCar_})
        connect(spin, &QSpinBox::valueChanged, this, &SwapDialog::refreshCost);
    // The starting values were set before the connections, so no signal prices them. Without this
    // call the dialog would open with an empty cost and the button enabled.
    refreshCost();
}

QSpinBox* SwapDialog::addSpin(const char* name, const QString& accessibleName, int lowest, int highest)
{
    auto* spin = new QSpinBox(this);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setAccessibleName(accessibleName);
    // When no heat is left to race, lowest passes highest: 12 raced of 12 gives 13 and 12. min
    // makes the range 12 to 12; otherwise the box would settle on heat 13, which does not exist.
    spin->setRange(std::min(lowest, highest), highest);
    return spin;
}

SwapAnswer SwapDialog::answer() const
{
    return {{heat_->value(), car_->value()}, {withHeat_->value(), withCar_->value()}};
}

void SwapDialog::refreshCost()
{
    const SwapAnswer chosen = answer();
    const auto preview = previewSwap(meeting_, chosen.first, chosen.second);
    if (const auto* refused = std::get_if<Failure>(&preview)) {
        cost_->setText(QStringLiteral("Нельзя: %1").arg(QString::fromStdString(refused->message)));
        swapButton_->setEnabled(false);
        return;
    }
    const SwapPreview& priced = std::get<SwapPreview>(preview);
    // Both texts go in with one arg call, so a "%2" inside the description would not be replaced
    // by the cost.
    cost_->setText(QStringLiteral("%1\nЦена: %2")
                       .arg(QString::fromStdString(priced.description),
                            QString::fromStdString(editCostText(priced.cost))));
    // Needed after a refused choice, which left the button disabled.
    swapButton_->setEnabled(true);
}

} // namespace tarvelon
