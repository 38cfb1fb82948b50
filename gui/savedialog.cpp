#include "gui/savedialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace tarvelon {

std::optional<QString> QtSaveDialog::ask(QWidget* parent, const QString& preset)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (kind_ == Kind::Text) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // One entry labelled "*.txt" that hides no file.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilter(QStringLiteral("*.txt (*)"));
    } else if (kind_ == Kind::Meeting) {
        dialog.setNameFilter(QStringLiteral("Встречи Tarvelon (*.tarvelon)"));
        dialog.setDefaultSuffix(QStringLiteral("tarvelon"));
    } else {
        const bool pdf = kind_ == Kind::Pdf;
        // A spreadsheet set to Russian opens only the semicolon form in columns by a double click.
        const QStringList filters = pdf ? QStringList{QStringLiteral("PDF (*.pdf)")}
                                        : QStringList{QStringLiteral("CSV (*.csv)"),
                                                      QStringLiteral("CSV для Excel (;) (*.csv)")};
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(form_, filters.front()));
        // Added before the dialog looks for a file to replace, so that it asks about the right one.
        dialog.setDefaultSuffix(pdf ? QStringLiteral("pdf") : QStringLiteral("csv"));
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.selectFile(preset);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (kind_ == Kind::Csv)
        form_ = static_cast<int>(std::max<qsizetype>(0, dialog.nameFilters().indexOf(dialog.selectedNameFilter())));
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

QString withDefaultExtension(const QString& path, const QString& extension)
{
    if (QFileInfo(path).fileName().contains(u'.'))
        return path;
    return path + u'.' + extension;
}

} // namespace tarvelon
