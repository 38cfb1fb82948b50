/*
 * Asks for one existing file in a modal Qt dialog and returns its path, or nothing when the user
 * cancels.
 */
#include "gui/opendialog.h"

#include <QFileDialog>

namespace tarvelon {

std::optional<QString> QtOpenDialog::ask(QWidget* parent, const QString& preset)
{
    QFileDialog dialog(parent, QStringLiteral("Открыть встречу или отчет"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Встречи и отчеты (*.tarvelon *.txt)"), QStringLiteral("Встречи (*.tarvelon)"),
                           QStringLiteral("Отчеты (*.txt)"), QStringLiteral("Все файлы (*)")});
    dialog.setWindowModality(Qt::ApplicationModal);
    // With no preset the dialog keeps its own starting folder.
    if (!preset.isEmpty())
        dialog.selectFile(preset);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // constFirst() needs a list that is not empty, so an accepted dialog without a file counts as
    // cancelled.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

} // namespace tarvelon
