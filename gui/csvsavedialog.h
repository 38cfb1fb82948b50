#pragma once

#include "gui/savedialog.h"

namespace tarvelon {

// The file-save dialog for CSV files; replacing one is confirmed.
class CsvSaveDialog final : public SaveDialog {
public:
    std::optional<QString> ask(QWidget* parent, const QString& preset) override;
};

} // namespace tarvelon
