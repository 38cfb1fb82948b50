#pragma once

#include <optional>

class QWidget;

namespace tarvelon {

// What the user asks of an improvement.
struct ImproveChoice {
    double seconds = 10.0;
    // "Отдых между заездами": nobody drives two heats in a row.
    bool rest = false;
};

// Asks how long to improve a grid and whether to keep rest between heats,
// behind an interface so that tests can answer.
class DurationQuestion {
public:
    virtual ~DurationQuestion() = default;
    // The choice the user confirmed, or nothing when cancelled; `preset` is offered first.
    virtual std::optional<ImproveChoice> ask(QWidget* parent, const ImproveChoice& preset) = 0;
};

class QtDurationQuestion final : public DurationQuestion {
public:
    std::optional<ImproveChoice> ask(QWidget* parent, const ImproveChoice& preset) override;
};

// Where the window keeps the rest choice between sessions.
inline constexpr const char* ImproveRestKey = "improveRest";

} // namespace tarvelon
