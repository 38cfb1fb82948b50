#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace tarvelon {

// "Сохранить изменения во встрече?" before the meeting is closed or set aside.
class SaveChangesQuestion {
public:
    enum class Answer { Save, Discard, Cancel };
    virtual ~SaveChangesQuestion() = default;
    // `meetingName` names the file, or the new meeting that has none yet.
    virtual Answer ask(QWidget* parent, const QString& meetingName) = 0;
};

class QtSaveChangesQuestion final : public SaveChangesQuestion {
public:
    Answer ask(QWidget* parent, const QString& meetingName) override;
};

// A report does not say which of its heats were run: asked before a job
// that would move or change them.
class RacedHeatsQuestion {
public:
    virtual ~RacedHeatsQuestion() = default;
    // Heats run, from 0 to `heats`; nothing when cancelled.
    virtual std::optional<std::int32_t> ask(QWidget* parent, std::int32_t heats) = 0;
};

class QtRacedHeatsQuestion final : public RacedHeatsQuestion {
public:
    std::optional<std::int32_t> ask(QWidget* parent, std::int32_t heats) override;
};

// The exact texts, shown once here and compared by the tests.
inline constexpr const char* SaveChangesText = "Сохранить изменения во встрече?";
inline constexpr const char* RacedHeatsText =
    "Сколько заездов этого отчета уже проведено? Проведенные заезды не изменят ни улучшение, ни порядок, "
    "ни изменение состава.";

} // namespace tarvelon
