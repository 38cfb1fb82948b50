/*
 * Replaces a meeting's heats with those of one grid picked from several improved ones. The grids
 * come from restChoices, are listed on standard error, and the meeting is touched only after a
 * choice is settled, so a failed run leaves it as it was.
 */
#include "cli/restchoicecommand.h"

#include "base/resttext.h"
#include "cli/clicommon.h"
#include "engine/planning/planner.h"
#include "engine/planning/restchoices.h"

#include <QString>

#include <algorithm>
#include <cstdio>

using namespace tarvelon;

bool takeRestChoice(Meeting& meeting, const ImproveOptions& options, int choice, const std::atomic<bool>* stop)
{
    const GridParams params = paramsOf(meeting);
    const std::vector<RestChoice> choices = restChoices(params, *tableOf(meeting), withSeedRule(options), stop);
    if (choices.empty()) {
        printError(QStringLiteral("улучшить не удалось, таблица прежняя"));
        return false;
    }
    for (std::size_t i = 0; i < choices.size(); ++i)
        std::fprintf(stderr, "tarvelon-cli: вариант %zu: %s\n", i + 1, restChoiceText(choices[i]).toUtf8().constData());
    // Of three choices, a request for 5 takes the third. The request must be at least 1, since
    // taken - 1 is the index below.
    const auto taken = static_cast<std::size_t>(std::min<int>(choice, static_cast<int>(choices.size())));
    std::fprintf(stderr, "tarvelon-cli: взят вариант %zu из %zu\n", taken, choices.size());
    // The same meeting, improved: it keeps its identity as after any improvement.
    meeting.heats = meetingOfGrid(params, *choices[taken - 1].grid).heats;
    return true;
}
