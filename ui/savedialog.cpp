/*
 * Asks for a save path with a modal Qt file dialog and, separately, completes file names that have
 * no dot; ask() returns the chosen path unchanged, so the extension is a separate step for the
 * caller.
 */
#include "savedialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace tarvelon {

std::optional<QString> QtSaveDialog::ask(QWidget* parent, const QString& preset)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // One entry labelled "*.txt" that hides no file.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(QStringLiteral("*.txt (*)"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.selectFile(preset);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

QString withDefaultExtension(const QString& path)
{
    // A dot anywhere in the last path component counts: "grid.csv" and "grid." both stay as they
    // are.
    if (QFileInfo(path).fileName().contains(u'.'))
        return path;
    return path + QStringLiteral(".txt");
}

} // namespace tarvelon
