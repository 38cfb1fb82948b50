#pragma once

#include <optional>

class QWidget;

namespace tarvelon {

// Asks how long to improve a grid, behind an interface so that tests can answer.
class DurationQuestion {
public:
    virtual ~DurationQuestion() = default;
    // Seconds the user confirmed, or nothing when cancelled; `preset` is offered first.
    virtual std::optional<double> ask(QWidget* parent, double preset) = 0;
};

class QtDurationQuestion final : public DurationQuestion {
public:
    std::optional<double> ask(QWidget* parent, double preset) override;
};

} // namespace tarvelon
