#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tarvelon {

struct Meeting;

// What replacing the meeting on screen would lose: the heats already run
// and the results typed for them. A meeting with neither loses nothing that
// the day cannot make again.
struct MeetingLoss {
    std::int32_t racedHeats = 0;
    std::int32_t heatsWithResults = 0;
};

// Nothing when replacing `meeting` loses no raced heat and no result.
std::optional<MeetingLoss> lossOfReplacing(const Meeting& meeting);

// What takes the meeting's place.
enum class Replacement { NewRun, OpenedFile };

// "Во встрече проведено 7 заездов с результатами. Начать новую встречу?"
// and its forms for heats without results and for a file opened instead.
QString replacingQuestion(const MeetingLoss& loss, Replacement by);

} // namespace tarvelon
