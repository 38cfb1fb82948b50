#include "cli/restchoicecommand.h"

#include "base/resttext.h"
#include "cli/clicommon.h"
#include "engine/planning/planner.h"
#include "engine/planning/restchoices.h"

#include <QString>

#include <algorithm>
#include <cstdio>

using namespace tarvelon;

namespace {

// "подряд не ездит никто, оценка 116, не встречаются пар: 16, пары встречаются от 0 до 4 раз; у 12 пар ..."
QString choiceText(const RestChoice& choice)
{
    QString text = backToBackText(choice.backToBack, false, false) +
                   QStringLiteral(", оценка %1").arg(choice.score);
    if (choice.neverMeet > 0)
        text += QStringLiteral(", не встречаются пар: %1").arg(choice.neverMeet);
    text += QStringLiteral(", ") + meetingsRangeText(choice.fewestMeetings, choice.mostMeetings);
    if (choice.twinPairs > 0)
        text += QStringLiteral("; ") + twinsText(choice.twinPairs);
    return text;
}

} // namespace

bool takeRestChoice(Meeting& meeting, const ImproveOptions& options, int choice, const std::atomic<bool>* stop)
{
    const GridParams params = paramsOf(meeting);
    const std::vector<RestChoice> choices = restChoices(params, *tableOf(meeting), withSeedRule(options), stop);
    if (choices.empty()) {
        printError(QStringLiteral("улучшить не удалось, таблица прежняя"));
        return false;
    }
    for (std::size_t i = 0; i < choices.size(); ++i)
        std::fprintf(stderr, "tarvelon-cli: вариант %zu: %s\n", i + 1, choiceText(choices[i]).toUtf8().constData());
    const auto taken = static_cast<std::size_t>(std::min<int>(choice, static_cast<int>(choices.size())));
    std::fprintf(stderr, "tarvelon-cli: взят вариант %zu из %zu\n", taken, choices.size());
    // The same meeting, improved: it keeps its identity as after any improvement.
    meeting.heats = meetingOfGrid(params, *choices[taken - 1].grid).heats;
    return true;
}
