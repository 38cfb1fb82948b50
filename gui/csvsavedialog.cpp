/*
 * Asks for the path of a CSV file to write and returns nothing when the user cancels.
 */
#include "gui/csvsavedialog.h"

#include <QFileDialog>

namespace tarvelon {

std::optional<QString> CsvSaveDialog::ask(QWidget* parent, const QString& preset)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("CSV (*.csv)"));
    // Added when the typed name has no extension: "start" comes back as "start.csv".
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.selectFile(preset);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace tarvelon
