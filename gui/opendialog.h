#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tarvelon {

// The file-open dialog, behind an interface so that tests can answer it.
class OpenDialog {
public:
    virtual ~OpenDialog() = default;
    // The file the user chose, or nothing when the dialog was cancelled.
    // `preset` is the file or folder to start from.
    virtual std::optional<QString> ask(QWidget* parent, const QString& preset) = 0;
};

// Modal for the whole application; meetings and reports offered first, any file on request.
class QtOpenDialog final : public OpenDialog {
public:
    std::optional<QString> ask(QWidget* parent, const QString& preset) override;
};

} // namespace tarvelon
