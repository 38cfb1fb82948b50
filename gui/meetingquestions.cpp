/*
 * Puts two questions to the user in application-modal boxes and turns the way each box was closed
 * into a plain value. One gives a choice of save, discard or cancel, the other a number of heats
 * or nothing. Each box lives only for its call, so no answer is carried over to the next.
 */
#include "gui/meetingquestions.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tarvelon {

SaveChangesQuestion::Answer QtSaveChangesQuestion::ask(QWidget* parent, const QString& meetingName)
{
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Tarvelon"));
    box.setIcon(QMessageBox::Warning);
    box.setText(QString::fromUtf8(SaveChangesText));
    box.setInformativeText(QStringLiteral("Встреча «%1» изменена и не сохранена.").arg(meetingName));
    QPushButton* save = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Enter saves and Escape cancels, so neither key can throw the changes away.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (box.clickedButton() == save)
        return Answer::Save;
    if (box.clickedButton() == discard)
        return Answer::Discard;
    // Whatever is not one of the two buttons above counts as cancelling, closing the box included.
    return Answer::Cancel;
}

std::optional<std::int32_t> QtRacedHeatsQuestion::ask(QWidget* parent, std::int32_t heats)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Проведенные заезды"));
    dialog.setLabelText(QString::fromUtf8(RacedHeatsText));
    dialog.setInputMode(QInputDialog::IntInput);
    // The dialog itself holds the entry within 0..heats, so the number needs no check afterwards.
    dialog.setIntRange(0, heats);
    dialog.setIntValue(0);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    dialog.setWindowModality(Qt::ApplicationModal);
    // Cancelling gives nothing, which is not the same as an accepted 0, the answer that no heat
    // was run.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.intValue();
}

} // namespace tarvelon
