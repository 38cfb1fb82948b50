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
};

// Modal for the whole application; choosing an existing file asks nothing,
// and a folder that does not exist is not refused.
class QtSaveDialog final : public SaveDialog {
public:
    std::optional<QString> ask(QWidget* parent, const QString& preset) override;
};

// ".txt" added to a file name without an extension.
QString withDefaultExtension(const QString& path);

} // namespace tarvelon
