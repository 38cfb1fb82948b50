/*
 * Swaps two seats in heats not yet raced, prices the swap and takes edits back. Both previewSwap
 * and swapSeats go through swapped, which works on a copy of the meeting and returns either that
 * copy or a refusal, so the preview and the real swap obey the same checks. The caller's meeting
 * is assigned only once the checks have passed. Each swap is logged with the heats from the first
 * changed one onwards, and undoLastEdit pops the newest entry and puts those heats back, so edits
 * come off in the reverse order of making.
 */
#include "engine/day/heatedits.h"

#include "engine/day/meeting.h"
#include "engine/day/participantname.h"
#include "engine/planning/order.h"
#include "engine/planning/planner.h"
#include "engine/planning/score.h"

#include <algorithm>

namespace tarvelon {
namespace {

// The last digit picks the Russian plural, except that 11 to 14 take "пар": 21 gives "21 пара", 3
// gives "3 пары", 12 gives "12 пар".
std::string pairsText(std::int64_t count)
{
    const std::int64_t lastTwo = count % 100;
    const std::int64_t last = count % 10;
    const char* word = "пар";
    if (lastTwo < 11 || lastTwo > 14)
        word = last == 1 ? "пара" : (last >= 2 && last <= 4) ? "пары" : "пар";
    return std::to_string(count) + " " + word;
}

// Zero gets no sign, and a negative number brings its own minus.
std::string signedText(std::int64_t value)
{
    return (value > 0 ? "+" : "") + std::to_string(value);
}

// Meetings of every pair p1 < p2 (index (p1 - 1) * N + p2 - 1) over all heats.
std::vector<std::int32_t> pairMeetings(const Meeting& meeting)
{
    // A negative count is raised to zero before the cast, which would otherwise turn it into a
    // huge unsigned size.
    const auto peoples = static_cast<std::size_t>(std::max(meeting.peoples, 0));
    std::vector<std::int32_t> meetings(peoples * peoples, 0);
    for (const auto& heat : meeting.heats) {
        std::vector<std::int32_t> drivers;
        for (const std::int32_t p : heat) {
            if (p >= 1 && p <= meeting.peoples)
                drivers.push_back(p);
        }
        // Sorting puts the smaller number first, so a pair lands in the same cell whichever cars
        // the two drove: with N = 10, drivers 7 and 3 count in cell 2 * 10 + 6 = 26.
        std::sort(drivers.begin(), drivers.end());
        for (std::size_t i = 0; i < drivers.size(); ++i) {
            for (std::size_t j = i + 1; j < drivers.size(); ++j)
                ++meetings[static_cast<std::size_t>(drivers[i] - 1) * peoples +
                           static_cast<std::size_t>(drivers[j] - 1)];
        }
    }
    return meetings;
}

std::int64_t scoreOf(const Meeting& meeting)
{
    return meetingTotals(paramsOf(meeting), *tableOf(meeting)).score();
}

std::int64_t backToBackOf(const Meeting& meeting)
{
    return measureHeatOrder(paramsOf(meeting), *tableOf(meeting), meeting.racedHeats).backToBack;
}

// Both meetings must have the same number of participants, because the two pair tables are
// compared cell by cell over the size of the first.
EditCost costOf(const Meeting& before, const Meeting& after)
{
    EditCost cost;
    cost.scoreBefore = scoreOf(before);
    cost.scoreAfter = scoreOf(after);
    const std::vector<std::int32_t> was = pairMeetings(before);
    const std::vector<std::int32_t> now = pairMeetings(after);
    for (std::size_t i = 0; i < was.size(); ++i) {
        // Only a drop to zero counts: a pair going from two meetings to one is not lost, and newly
        // met pairs are not set against the lost ones.
        if (was[i] > 0 && now[i] == 0)
            ++cost.pairsLost;
    }
    cost.backToBackAdded = backToBackOf(after) - backToBackOf(before);
    return cost;
}

std::int32_t drivesOnCar(const Meeting& meeting, std::int32_t participant, std::int32_t car)
{
    std::int32_t drives = 0;
    for (const auto& heat : meeting.heats)
        drives += heat[static_cast<std::size_t>(car) - 1] == participant ? 1 : 0;
    return drives;
}

// The seat must have passed seatProblem, since it is used as an index here.
std::string seatText(const Meeting& meeting, SeatRef seat)
{
    const std::int32_t p = meeting.heats[seat.heat - 1][seat.car - 1];
    return "заезд " + std::to_string(seat.heat) + ", машина " + std::to_string(seat.car) + " (" +
           (p == 0 ? std::string("пусто") : participantDisplayName(meeting.names, p, NameForm::NumberName)) + ")";
}

// Has to run before a seat is used as an index, as heat and car count from 1. With three heats
// raced, heat 3 is refused and heat 4 is the first that may change.
std::optional<Failure> seatProblem(const Meeting& meeting, SeatRef seat)
{
    if (seat.heat < 1 || seat.heat > meeting.heatCount())
        return refusal("Заезда " + std::to_string(seat.heat) + " нет: заездов во встрече " +
                       std::to_string(meeting.heatCount()) + ".");
    if (seat.car < 1 || seat.car > meeting.cars)
        return refusal("Машины " + std::to_string(seat.car) + " нет: машин во встрече " +
                       std::to_string(meeting.cars) + ".");
    // A result only ever stands on a heat counted as raced.
    if (seat.heat <= meeting.racedHeats)
        return refusal("Заезд " + std::to_string(seat.heat) + " уже проведен: менять можно только заезды после " +
                       std::to_string(meeting.racedHeats) + ".");
    return std::nullopt;
}

// The fair share on a car: a participant's drives spread over the cars as
// evenly as the heats allow.
std::optional<Failure> carShareProblem(const Meeting& before, const Meeting& after, std::int32_t participant,
                                       std::int32_t car)
{
    if (participant == 0)
        return std::nullopt;
    const std::int32_t cap = paramsOf(after).carCap;
    const std::int32_t drives = drivesOnCar(after, participant, car);
    // Refused only when the change itself raises a count above the cap. With a cap of 2, a driver
    // who already has 3 drives on the car may stay at 3 but not go to 4.
    if (drives > cap && drives > drivesOnCar(before, participant, car))
        return refusal("Участник " + std::to_string(participant) + " ехал бы на машине " + std::to_string(car) +
                       " в " + std::to_string(drives) + " заездах, а честная доля — не больше " + std::to_string(cap) +
                       ".");
    return std::nullopt;
}

// `before` must be the meeting as it stood before the edit. For heat 9 of 12 the four heats 9 to
// 12 are copied, from index 8 on.
HeatEdit editOf(const Meeting& before, HeatEdit::Kind kind, std::int32_t heat, std::string description,
                const std::string& at)
{
    HeatEdit edit;
    edit.kind = kind;
    edit.heat = heat;
    edit.description = std::move(description);
    edit.at = at;
    edit.heatsBefore.assign(before.heats.begin() + (heat - 1), before.heats.end());
    return edit;
}

// The swapped meeting and its description, or why not.
std::variant<std::pair<Meeting, std::string>, Failure> swapped(const Meeting& meeting, SeatRef first, SeatRef second)
{
    for (const SeatRef seat : {first, second}) {
        if (auto problem = seatProblem(meeting, seat))
            return *problem;
    }
    if (first == second)
        return refusal("Это одно и то же место.");
    const std::int32_t firstDriver = meeting.heats[first.heat - 1][first.car - 1];
    const std::int32_t secondDriver = meeting.heats[second.heat - 1][second.car - 1];
    if (firstDriver == 0 && secondDriver == 0)
        return refusal("Оба места пусты: менять нечего.");
    // The text names the drivers where they sat before the swap, so it is built from `meeting` and
    // not from `after`.
    std::string description = "Обмен: " + seatText(meeting, first) + " ↔ " + seatText(meeting, second) + ".";
    Meeting after = meeting;
    after.heats[first.heat - 1][first.car - 1] = secondDriver;
    after.heats[second.heat - 1][second.car - 1] = firstDriver;
    // Within one heat both drivers are already seated, so the search below would refuse every such
    // swap; it runs only between two heats. One driver holding both seats in different heats is
    // refused here too.
    if (first.heat != second.heat) {
        // Nobody may sit twice in the heat they move into.
        const auto twice = [&](std::int32_t p, SeatRef into) -> std::optional<Failure> {
            const auto& seats = meeting.heats[into.heat - 1];
            if (p != 0 && std::find(seats.begin(), seats.end(), p) != seats.end())
                return refusal("Участник " + std::to_string(p) + " уже едет в заезде " + std::to_string(into.heat) +
                               ": дважды в одном заезде нельзя.");
            return std::nullopt;
        };
        if (auto problem = twice(firstDriver, second))
            return *problem;
        if (auto problem = twice(secondDriver, first))
            return *problem;
    }
    // Each driver is checked on the car they move to. An empty seat comes in as participant 0,
    // which carShareProblem lets pass.
    if (auto problem = carShareProblem(meeting, after, firstDriver, second.car))
        return *problem;
    if (auto problem = carShareProblem(meeting, after, secondDriver, first.car))
        return *problem;
    // This catches a leaver seated after leaving. The edit is not logged yet, so a meeting with
    // nothing raced, no lineup change and no earlier edit is still held to the rules of a plain
    // run.
    if (auto problem = checkMeeting(after))
        return *problem;
    return std::pair{std::move(after), std::move(description)};
}

} // namespace

std::string editCostText(const EditCost& cost)
{
    return "оценка " + std::to_string(cost.scoreBefore) + " → " + std::to_string(cost.scoreAfter) +
           "; перестанут встречаться: " + pairsText(cost.pairsLost) + "; подряд: " + signedText(cost.backToBackAdded);
}

std::variant<SwapPreview, Failure> previewSwap(const Meeting& meeting, SeatRef first, SeatRef second)
{
    auto result = swapped(meeting, first, second);
    if (auto* failure = std::get_if<Failure>(&result))
        return *failure;
    auto& [after, description] = std::get<std::pair<Meeting, std::string>>(result);
    return SwapPreview{costOf(meeting, after), description};
}

std::optional<Failure> swapSeats(Meeting& meeting, SeatRef first, SeatRef second, const std::string& at)
{
    auto result = swapped(meeting, first, second);
    if (auto* failure = std::get_if<Failure>(&result))
        return *failure;
    auto& [after, description] = std::get<std::pair<Meeting, std::string>>(result);
    // Taken from `meeting` while it still has the old heats; after the assignment below, the
    // swapped heats would be saved as the ones to restore. The smaller heat number is used so that
    // the stored tail covers both seats.
    HeatEdit edit = editOf(meeting, HeatEdit::Kind::Swap, std::min(first.heat, second.heat), description, at);
    after.edits.push_back(std::move(edit));
    meeting = std::move(after);
    return std::nullopt;
}

std::optional<Failure> undoLastEditProblem(const Meeting& meeting)
{
    if (meeting.edits.empty())
        return refusal("Правок заездов нет: отменять нечего.");
    const HeatEdit& edit = meeting.edits.back();
    // Racing the first changed heat is enough: after a swap between heats 9 and 12, the undo is
    // refused once heat 9 is raced, although heat 12 is still ahead.
    if (meeting.racedHeats >= edit.heat)
        return refusal("Правку не отменить: заезд " + std::to_string(meeting.racedHeats) +
                       " уже проведен, а правка меняла заезды с " + std::to_string(edit.heat) + ".");
    // Keeps the resize in undoLastEdit a pure cut: heat - 1 is then between 0 and the present
    // number of heats, so no heats without seats are added.
    if (edit.heat < 1 || edit.heat > meeting.heatCount() + 1)
        return refusal("Правку не отменить: она меняла заезд " + std::to_string(edit.heat) + ", а заездов во встрече " +
                       std::to_string(meeting.heatCount()) + ".");
    return std::nullopt;
}

std::optional<Failure> undoLastEdit(Meeting& meeting)
{
    if (auto problem = undoLastEditProblem(meeting))
        return problem;
    Meeting after = meeting;
    HeatEdit edit = std::move(after.edits.back());
    after.edits.pop_back();
    // For an edit from heat 9, the first eight heats stay and the stored ones follow, so the heat
    // count becomes eight plus the number stored.
    after.heats.resize(static_cast<std::size_t>(edit.heat) - 1);
    after.heats.insert(after.heats.end(), edit.heatsBefore.begin(), edit.heatsBefore.end());
    // The edit has been popped by now, so if no other edit, raced heat or lineup change remains,
    // the restored heats must again keep the rules of a plain run.
    if (auto problem = checkMeeting(after))
        return problem;
    meeting = std::move(after);
    return std::nullopt;
}

} // namespace tarvelon
