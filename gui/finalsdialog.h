#pragma once

#include "engine/day/finals.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tarvelon {

// What "Финалы..." shows the organiser.
struct FinalsOffer {
    FinalsSetup setup;  // the meeting's finals, or the suggestion for new ones
    bool built = false; // the meeting has finals: they can be deleted
    std::int32_t cars = 0;
    // How many heats the finals of `setup` take; nothing when they cannot be
    // seeded as they stand (a refusal, a run-off still to decide).
    std::function<std::optional<std::int32_t>(const FinalsSetup& setup)> heatsOf;
};

// What the organiser chose.
struct FinalsChoice {
    bool remove = false; // "Удалить финалы"
    FinalsSetup setup;   // to build, when not removing
};

// "Финалы...": the format, and who goes in at a shared place across a cut,
// behind an interface so that tests answer instead of a person.
class FinalsEditor {
public:
    virtual ~FinalsEditor() = default;
    // Nothing when cancelled.
    virtual std::optional<FinalsChoice> edit(QWidget* parent, const FinalsOffer& offer) = 0;
    // `runOff.seats` of `runOff.tied`, by number; nothing when cancelled.
    // names[i] names runOff.tied[i].
    virtual std::optional<std::vector<std::int32_t>> chooseAtCut(QWidget* parent, const CutRunOff& runOff,
                                                                const QStringList& names) = 0;
};

class QtFinalsEditor final : public FinalsEditor {
public:
    std::optional<FinalsChoice> edit(QWidget* parent, const FinalsOffer& offer) override;
    std::optional<std::vector<std::int32_t>> chooseAtCut(QWidget* parent, const CutRunOff& runOff,
                                                        const QStringList& names) override;
};

// "Добавит заездов: 6." for a series that takes `withSeries` heats where one
// heat a final takes `withoutSeries`.
QString seriesCostText(std::int32_t withSeries, std::int32_t withoutSeries);

} // namespace tarvelon
