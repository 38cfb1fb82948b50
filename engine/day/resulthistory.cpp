/*
 * Changes heat results while keeping a history of the changes as typed text, from which they can
 * be taken back. recordResult and clearResultForRerun note the state before the change and append
 * an entry; undoLastResultChange finds the latest entry still standing, rebuilds the earlier state
 * on a copy and appends an undo entry. Clearing a heat with others raced after it inserts an extra
 * heat, so heat numbers in the history, lineup changes and kept edits shift along with the heats.
 */
#include "engine/day/resulthistory.h"

#include "engine/day/meeting.h"

#include <algorithm>

namespace tarvelon {
namespace {

std::string heatWord(std::int32_t heat)
{
    return "заезд " + std::to_string(heat);
}

std::optional<HeatResult> resultAt(const Meeting& meeting, std::int32_t heat)
{
    const auto index = static_cast<std::size_t>(heat) - 1;
    return heat >= 1 && index < meeting.results.size() ? meeting.results[index] : std::nullopt;
}

std::string typingAt(const Meeting& meeting, std::int32_t heat)
{
    const auto result = resultAt(meeting, heat);
    return result ? resultTyping(*result) : std::string();
}

void setResult(Meeting& meeting, std::int32_t heat, std::optional<HeatResult> result)
{
    // Grows the list to reach this heat, then drops empty entries from its end: with results for
    // heats 1 and 3 only, clearing 3 leaves a list of one. Needs `heat` to be at least 1.
    if (meeting.results.size() < static_cast<std::size_t>(heat))
        meeting.results.resize(static_cast<std::size_t>(heat));
    meeting.results[heat - 1] = std::move(result);
    while (!meeting.results.empty() && !meeting.results.back())
        meeting.results.pop_back();
}

// Heat numbers from `from` on move by `by` (+1: a heat was inserted before
// them, -1: one was taken out): in the history and in the lineup changes.
void renumberFrom(Meeting& meeting, std::int32_t from, std::int32_t by)
{
    for (ResultChange& change : meeting.resultHistory) {
        if (change.heat >= from)
            change.heat += by;
        if (change.rerun >= from)
            change.rerun += by;
    }
    for (LineupStep& step : meeting.lineupChanges) {
        if (step.afterHeat >= from)
            step.afterHeat += by;
    }
}

// An edit of heats keeps the heats as they were from its first heat on: a
// re-run put in at `at` goes into them too, so that taking the edit back
// keeps the re-run, and an edit of later heats moves down with them.
void insertIntoEdits(Meeting& meeting, std::int32_t at, const std::vector<std::int32_t>& seats)
{
    for (HeatEdit& edit : meeting.edits) {
        if (edit.heat >= at) {
            ++edit.heat;
            continue;
        }
        // Here the edit starts before `at`, so the distance is the index in its kept heats: an
        // edit keeping heats 5 to 8 takes a re-run at 7 at index 2, between old 6 and 7. An index
        // equal to the size appends; a larger one lies past what the edit kept.
        const auto index = static_cast<std::size_t>(at - edit.heat);
        if (index <= edit.heatsBefore.size())
            edit.heatsBefore.insert(edit.heatsBefore.begin() + static_cast<std::ptrdiff_t>(index), seats);
    }
}

// The same for a re-run taken out again at `at`.
void removeFromEdits(Meeting& meeting, std::int32_t at)
{
    for (HeatEdit& edit : meeting.edits) {
        // Strictly greater, unlike the insertion: an edit starting exactly at the removed heat
        // holds that heat at index 0 and loses it there.
        if (edit.heat > at) {
            --edit.heat;
            continue;
        }
        const auto index = static_cast<std::size_t>(at - edit.heat);
        if (index < edit.heatsBefore.size())
            edit.heatsBefore.erase(edit.heatsBefore.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

// Which changes were taken back: each undo takes the latest change still standing.
// The indices of those still standing come back in `standing`, oldest first.
std::vector<bool> takenBack(const Meeting& meeting, std::vector<std::size_t>* standing = nullptr)
{
    std::vector<bool> taken(meeting.resultHistory.size(), false);
    // A stack of changes not taken back yet. Undo entries are not put on it, so an undo cannot
    // itself be undone and repeated undos go further back: after store, correct, undo, undo, the
    // second undo takes the store. An undo that finds the stack empty is passed over.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < meeting.resultHistory.size(); ++i) {
        if (!meeting.resultHistory[i].undo) {
            open.push_back(i);
        } else if (!open.empty()) {
            taken[open.back()] = true;
            open.pop_back();
        }
    }
    if (standing)
        *standing = std::move(open);
    return taken;
}

std::int32_t lastHeatWithResult(const Meeting& meeting)
{
    for (auto h = static_cast<std::int32_t>(meeting.results.size()); h >= 1; --h) {
        if (meeting.results[h - 1])
            return h;
    }
    return 0;
}

} // namespace

std::optional<Failure> recordResult(Meeting& meeting, std::int32_t heat, const HeatResult& result,
                                    const std::string& at)
{
    if (resultAt(meeting, heat) == result)
        return std::nullopt;
    // Built before storeResult runs, because it needs the old typing and raced count; a refusal
    // returns before the entry reaches the history.
    ResultChange change{heat, typingAt(meeting, heat), resultTyping(result), at, false, meeting.racedHeats, 0};
    if (auto refused = storeResult(meeting, heat, result))
        return refused;
    meeting.resultHistory.push_back(std::move(change));
    return std::nullopt;
}

std::variant<std::int32_t, Failure> clearResultForRerun(Meeting& meeting, std::int32_t heat, const std::string& at)
{
    if (!resultAt(meeting, heat))
        return refusal("У заезда " + std::to_string(heat) + " нет результата: снимать нечего.");
    if (!meeting.finals.empty())
        return refusal("Финалы уже составлены: удалите их, чтобы переиграть заезд " + std::to_string(heat) + ".");
    // The last raced heat is run again under its own number and needs no room; any other needs an
    // extra heat.
    if (heat != meeting.racedHeats && meeting.heatCount() >= MaxHeats)
        return refusal("Для повтора заезда " + std::to_string(heat) + " нет места: заездов уже " +
                       std::to_string(MaxHeats) + ".");
    ResultChange change{heat, typingAt(meeting, heat), {}, at, false, meeting.racedHeats, 0};
    setResult(meeting, heat, std::nullopt);
    if (heat == meeting.racedHeats) {
        // With 8 heats raced, clearing heat 8 leaves 7 raced, which makes heat 8 the next to run;
        // `rerun` stays 0.
        meeting.racedHeats = heat - 1;
    } else {
        // The next heat to run repeats it: heats may only be raced in their order.
        const std::int32_t rerun = meeting.racedHeats + 1;
        // With 8 heats raced and heat 5 cleared, the repeat becomes heat 9, the old 9 becomes 10
        // and `racedHeats` stays 8. The seats are copied, as heat 5 keeps its own; a driver who
        // has left is replaced by 0, an empty seat.
        std::vector<std::int32_t> seats = meeting.heats[heat - 1];
        const std::vector<bool> left = leaversOf(meeting);
        for (std::int32_t& p : seats) {
            if (p > 0 && p < static_cast<std::int32_t>(left.size()) && left[p])
                p = 0;
        }
        // Shifting comes before the new entry joins the history: otherwise its own `rerun` would
        // move from 9 to 10.
        renumberFrom(meeting, rerun, +1);
        insertIntoEdits(meeting, rerun, seats);
        meeting.heats.insert(meeting.heats.begin() + (rerun - 1), std::move(seats));
        change.rerun = rerun;
    }
    meeting.resultHistory.push_back(change);
    return change.rerun;
}

std::optional<std::size_t> lastUndoableChange(const Meeting& meeting)
{
    std::vector<std::size_t> standing;
    takenBack(meeting, &standing);
    if (standing.empty())
        return std::nullopt;
    return standing.back();
}

std::optional<Failure> undoLastResultChange(Meeting& meeting, const std::string& at)
{
    const auto index = lastUndoableChange(meeting);
    if (!index)
        return refusal("Отменять нечего: результаты не менялись.");
    const ResultChange taken = meeting.resultHistory[*index];
    const std::int32_t heat = taken.heat;
    if (heat < 1 || heat > meeting.heatCount())
        return refusal("Заезда " + std::to_string(heat) + " во встрече больше нет.");
    std::optional<HeatResult> back;
    if (!taken.before.empty()) {
        // The old typing is read against the seats the heat has now, so it is refused when, say, a
        // car in it no longer has a driver.
        auto parsed = parseResult(taken.before, heatSeatsOf(meeting, heat));
        if (const auto* refused = std::get_if<Failure>(&parsed))
            return refusal("Прежний результат «" + taken.before + "» не подходит к заезду " + std::to_string(heat) +
                           ": " + refused->message);
        back = std::get<ParsedResult>(parsed).result;
    }
    // Work goes on in a copy, so that a refusal from the re-run test or checkMeeting leaves the
    // meeting as it was.
    Meeting next = meeting;
    ResultChange change{heat, typingAt(meeting, heat), taken.before, at, true, meeting.racedHeats, 0};
    if (taken.rerun > 0) {
        if (taken.rerun <= next.racedHeats)
            return refusal("Повтор заезда " + std::to_string(heat) + " (заезд " + std::to_string(taken.rerun) +
                           ") уже проведен: сначала снимите его результат.");
        next.heats.erase(next.heats.begin() + (taken.rerun - 1));
        removeFromEdits(next, taken.rerun);
        // What was typed for the re-run, taken back by now, stays with the heat it repeated.
        for (ResultChange& change : next.resultHistory) {
            if (change.heat == taken.rerun)
                change.heat = heat;
        }
        renumberFrom(next, taken.rerun + 1, -1);
    }
    setResult(next, heat, back);
    // A restored result makes its heat raced again: after clearing heat 8 as the last one, the
    // count goes from 7 back to 8. Taking back a first result returns to the count before it, but
    // not below a heat that still has a result.
    if (back)
        next.racedHeats = std::max(next.racedHeats, heat);
    else if (taken.before.empty())
        next.racedHeats = std::max(taken.racedBefore, lastHeatWithResult(next));
    if (auto refused = checkMeeting(next))
        return refused;
    next.resultHistory.push_back(std::move(change));
    meeting = std::move(next);
    return std::nullopt;
}

std::int32_t rerunOf(const Meeting& meeting, std::int32_t heat)
{
    // A clearing taken back took its heat out with it.
    const std::vector<bool> taken = takenBack(meeting);
    // Searched from the newest entry, and the match is direct only: if heat 9 repeats 5 and heat
    // 11 repeats 9, heat 11 gives 9, not 5.
    for (std::size_t i = meeting.resultHistory.size(); i-- > 0;) {
        const ResultChange& change = meeting.resultHistory[i];
        if (!change.undo && !taken[i] && change.rerun == heat)
            return change.heat;
    }
    return 0;
}

std::string heatTitle(const Meeting& meeting, std::int32_t heat)
{
    const std::int32_t repeated = rerunOf(meeting, heat);
    return repeated > 0 ? heatWord(heat) + ", повтор заезда " + std::to_string(repeated) : heatWord(heat);
}

bool resultCorrected(const Meeting& meeting, std::int32_t heat)
{
    if (!resultAt(meeting, heat))
        return false;
    // A non-empty `before` marks an entry that replaced or removed a result. Taking a correction
    // back adds another such entry, so a heat restored to its first result still counts as
    // corrected.
    return std::any_of(meeting.resultHistory.begin(), meeting.resultHistory.end(),
                       [heat](const ResultChange& c) { return c.heat == heat && !c.before.empty(); });
}

std::string resultChangeText(const ResultChange& change)
{
    const auto quoted = [](const std::string& typing) { return "«" + typing + "»"; };
    std::string what;
    // Undo is tested first: taking back a first result leaves `after` empty too and would
    // otherwise read as a clearing.
    if (change.undo)
        what = "отмена: " + (change.before.empty() ? std::string("нет результата") : quoted(change.before)) + " → " +
               (change.after.empty() ? std::string("нет результата") : quoted(change.after));
    else if (change.after.empty())
        what = "результат " + quoted(change.before) + " снят для повтора" +
               (change.rerun > 0 ? ", повтор — заезд " + std::to_string(change.rerun) : std::string(", заезд снова не проведен"));
    else if (change.before.empty())
        what = "записан результат " + quoted(change.after);
    else
        what = "исправлен результат " + quoted(change.before) + " → " + quoted(change.after);
    return change.at + " — " + heatWord(change.heat) + ": " + what;
}

std::vector<ResultChange> heatHistoryOf(const Meeting& meeting, std::int32_t heat)
{
    std::vector<ResultChange> changes;
    std::copy_if(meeting.resultHistory.begin(), meeting.resultHistory.end(), std::back_inserter(changes),
                 [heat](const ResultChange& c) { return c.heat == heat; });
    return changes;
}

std::optional<Failure> checkResultHistory(const Meeting& meeting)
{
    for (const ResultChange& change : meeting.resultHistory) {
        // A `rerun` of 0 is valid and means no extra heat. The message names `rerun` when that is
        // the number too high, otherwise `heat`.
        if (change.heat < 1 || change.heat > meeting.heatCount() || change.rerun < 0 ||
            change.rerun > meeting.heatCount() || change.racedBefore < 0)
            return refusal("История результатов называет заезд " +
                           std::to_string(change.rerun > meeting.heatCount() ? change.rerun : change.heat) +
                           ", а заездов во встрече " + std::to_string(meeting.heatCount()) + ".");
    }
    return std::nullopt;
}

} // namespace tarvelon
