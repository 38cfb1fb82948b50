#pragma once

#include <functional>

class QPrinter;
class QWidget;

namespace tarvelon {

// The print dialog with its preview, behind an interface so that tests can
// answer it instead of a person.
class PrintDialog {
public:
    // Draws the document onto a printer; a failure is thrown.
    using Paint = std::function<void(QPrinter&)>;

    virtual ~PrintDialog() = default;
    // False when the system has no printer at all to offer.
    virtual bool hasPrinter() = 0;
    // Lets the user look at what `paint` draws and print it on `printer`,
    // and returns once the dialog is closed. `paint` runs for the preview and
    // again for the printout; what the last run of it threw is thrown here.
    virtual void exec(QWidget* parent, QPrinter& printer, const Paint& paint) = 0;
};

// The system's print dialog behind a preview, modal for the whole application.
class QtPrintDialog final : public PrintDialog {
public:
    bool hasPrinter() override;
    void exec(QWidget* parent, QPrinter& printer, const Paint& paint) override;
};

} // namespace tarvelon
