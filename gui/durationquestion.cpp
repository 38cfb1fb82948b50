/*
 * Builds a one-off modal dialog for the search time and the rest option, filled from the preset,
 * and hands back both values only when the user presses OK. The widgets belong to the dialog on
 * the stack and go with it, so the values are read before the method returns.
 */
#include "gui/durationquestion.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvelon {

std::optional<ImproveChoice> QtDurationQuestion::ask(QWidget* parent, const ImproveChoice& preset)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Улучшить расстановку"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("Сколько секунд искать лучшую расстановку?\n"
                                            "Поиск закончится раньше, если найдет лучшую возможную."),
                             &dialog);
    auto* seconds = new QDoubleSpinBox(&dialog);
    // Range and decimals go before the value: the box starts with a maximum of 99.99, so a preset
    // of 300 set first would be cut to that.
    seconds->setRange(1, 3600);
    seconds->setDecimals(0);
    seconds->setValue(preset.seconds);
    label->setBuddy(seconds);
    auto* rest = new QCheckBox(QStringLiteral("Отдых между заездами"), &dialog);
    rest->setChecked(preset.rest);
    rest->setToolTip(QStringLiteral("Никто не едет два заезда подряд: заезды идут в таком порядке, "
                                    "а оценка может остаться выше, чем без отдыха."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(seconds);
    layout->addWidget(rest);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ImproveChoice{seconds->value(), rest->isChecked()};
}

} // namespace tarvelon
