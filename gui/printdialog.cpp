#include "gui/printdialog.h"

#include <QPrintPreviewDialog>
#include <QPrinterInfo>

#include <exception>

namespace tarvelon {

bool QtPrintDialog::hasPrinter()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void QtPrintDialog::exec(QWidget* parent, QPrinter& printer, const Paint& paint)
{
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Nothing may leave a slot into Qt's event loop: the failure waits until
    // the dialog is closed. Only the last drawing counts, so that a preview
    // that failed and a printout that worked after it report no failure.
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        failure = nullptr;
        try {
            paint(*target);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    dialog.exec();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tarvelon
