/*
 * Works out what replacing the meeting would lose and words the question put to the user about it.
 * lossOfReplacing reduces the meeting to two counts, or to nothing when both are zero, and
 * replacingQuestion builds one sentence and a question from them. The meeting is only read, and no
 * state is kept between calls.
 */
#include "gui/meetingloss.h"

#include "engine/day/meeting.h"

#include <algorithm>

namespace tarvelon {
namespace {

// "проведен 1 заезд", "проведено 2 заезда", "проведено 7 заездов".
QString racedText(std::int32_t count)
{
    // The last digit picks the form unless the last two digits are 11 to 14: 21 takes the form of
    // 1, while 11 and 112 fall through to the last one.
    const std::int32_t lastTwo = count % 100;
    const std::int32_t last = count % 10;
    if (last == 1 && lastTwo != 11)
        return QStringLiteral("проведен %1 заезд").arg(count);
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return QStringLiteral("проведено %1 заезда").arg(count);
    return QStringLiteral("проведено %1 заездов").arg(count);
}

} // namespace

std::optional<MeetingLoss> lossOfReplacing(const Meeting& meeting)
{
    MeetingLoss loss;
    loss.heatsWithResults = static_cast<std::int32_t>(
        std::count_if(meeting.results.begin(), meeting.results.end(), [](const auto& result) { return result.has_value(); }));
    // A heat with a result counts as raced, stored raced count or not.
    std::int32_t lastWithResult = 0;
    // Runs to the end because the highest heat counts, not the first: results for heats 1 and 4
    // alone give 4.
    for (std::size_t heat = 0; heat < meeting.results.size(); ++heat) {
        if (meeting.results[heat])
            lastWithResult = static_cast<std::int32_t>(heat) + 1;
    }
    // A stored count of 2 with a result in heat 4 gives 4, so heatsWithResults can't exceed
    // racedHeats.
    loss.racedHeats = std::max(meeting.racedHeats, lastWithResult);
    // Zero here also means no results, since one result alone makes lastWithResult at least 1.
    if (loss.racedHeats == 0)
        return std::nullopt;
    return loss;
}

QString replacingQuestion(const MeetingLoss& loss, Replacement by)
{
    QString text = QStringLiteral("Во встрече ") + racedText(loss.racedHeats);
    if (loss.heatsWithResults == loss.racedHeats)
        text += QStringLiteral(" с результатами.");
    else if (loss.heatsWithResults == 0)
        text += QStringLiteral(", результаты не записаны.");
    else
        text += QStringLiteral(", результаты записаны для %1.").arg(loss.heatsWithResults);
    text += by == Replacement::NewRun ? QStringLiteral(" Начать новую встречу?")
                                      : QStringLiteral(" Открыть другой файл вместо нее?");
    return text;
}

} // namespace tarvelon
