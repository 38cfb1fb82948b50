#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tarvelon {

// The file-save dialog, behind an interface so that tests can answer it.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // The path the user confirmed, or nothing when the dialog was cancelled.
    // `preset` fills the file-name field.
    virtual std::optional<QString> ask(QWidget* parent, const QString& preset) = 0;
    // For a dialog that offers the file in several forms: the form shown
    // first, and after ask() the one the user chose; 0 is the first.
    virtual void selectForm(int form) { (void)form; }
    virtual int selectedForm() const { return 0; }
};

// Modal for the whole application; a folder that does not exist is not refused.
class QtSaveDialog final : public SaveDialog {
public:
    enum class Kind {
        // The report as text: one entry "*.txt" that hides no file, and
        // choosing an existing file asks nothing, as the program always did.
        Text,
        // The printed report: PDF files only, and replacing one is confirmed
        // as the desktop's other programs do.
        Pdf,
        // The grid for a spreadsheet: CSV files only, replacing confirmed as
        // for PDF; form 0 is separated by commas, form 1 by semicolons.
        Csv,
        // The meeting file (*.tarvelon); replacing confirmed.
        Meeting,
    };

    explicit QtSaveDialog(Kind kind = Kind::Text) : kind_(kind) {}
    std::optional<QString> ask(QWidget* parent, const QString& preset) override;
    void selectForm(int form) override { form_ = form; }
    int selectedForm() const override { return form_; }

private:
    Kind kind_;
    int form_ = 0;
};

// "." and `extension` added to a file name without an extension.
QString withDefaultExtension(const QString& path, const QString& extension = QStringLiteral("txt"));

} // namespace tarvelon
