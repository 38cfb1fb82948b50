#pragma once

#include "engine/planning/restchoices.h"

#include <QDialog>

#include <cstddef>
#include <optional>
#include <vector>

class QLabel;
class QTableWidget;

namespace tarvelon {

// Asks which grid along the trade-off between rest and the rest of the score
// to take, behind an interface so that tests can answer.
class RestChoiceQuestion {
public:
    virtual ~RestChoiceQuestion() = default;
    // The index of the choice taken, or nothing when cancelled; `recommended` is offered first.
    virtual std::optional<std::size_t> ask(QWidget* parent, const std::vector<RestChoice>& choices,
                                           std::size_t recommended) = 0;
};

// The choices as a table, one row each (drives in a row, score, pairs that
// never meet, how often pairs meet, twins), the recommended row selected, so
// that Enter takes it; under the table, the selected row as one sentence.
class RestChoiceDialog final : public QDialog {
    Q_OBJECT
public:
    RestChoiceDialog(const std::vector<RestChoice>& choices, std::size_t recommended, QWidget* parent = nullptr);

    // The row selected.
    std::size_t chosen() const;

private:
    void showSelected();

    std::vector<QString> texts_;
    QTableWidget* table_;
    QLabel* selected_;
};

class QtRestChoiceQuestion final : public RestChoiceQuestion {
public:
    std::optional<std::size_t> ask(QWidget* parent, const std::vector<RestChoice>& choices,
                                   std::size_t recommended) override;
};

} // namespace tarvelon
