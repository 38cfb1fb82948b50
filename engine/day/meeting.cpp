/*
 * Checks whether a meeting is well formed and converts it for the planner, the standings and the
 * typing of results. checkMeeting takes the counts first, because the later checks use them as
 * limits and divisors, and it stops at the first refusal. checkMeeting and storeResult test a
 * result against its seats through the same function, so both accept the same results.
 * Participants, cars and heats are numbered from 1 while the vectors start at 0, so lookups by
 * heat or car subtract one; a seat holding 0 is empty.
 */
#include "engine/day/meeting.h"

#include "engine/planning/improve.h"
#include "engine/replan/plan_state.h"
#include "engine/planning/seating.h"

#include <algorithm>
#include <memory>

namespace tarvelon {

std::string meetingIdOf(std::uint64_t high, std::uint64_t low)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string id(32, '0');
    for (int i = 0; i < 16; ++i) {
        // Each half is filled from its right end, lowest four bits first, so leading zeros stay: a
        // `high` of 0x1a gives fourteen zeros and then "1a".
        id[15 - i] = Digits[(high >> (4 * i)) & 0xF];
        id[31 - i] = Digits[(low >> (4 * i)) & 0xF];
    }
    return id;
}

// Upper-case A to F fail, so an identity has just one spelling.
bool isMeetingId(std::string_view id)
{
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

Meeting meetingOfGrid(const GridParams& params, const HeatTable& grid, std::int32_t racedHeats)
{
    Meeting meeting;
    meeting.peoples = params.peoples;
    meeting.cars = usedCars(params);
    const int heats = usedHeats(params);
    meeting.heats.resize(static_cast<std::size_t>(heats));
    // The + 1 skips column 0 of the grid row, so car 1 lands in seats[0].
    for (int h = 1; h <= heats; ++h)
        meeting.heats[h - 1].assign(grid.row(h) + 1, grid.row(h) + 1 + meeting.cars);
    // A raced count outside the grid is pulled into 0..K instead of being refused.
    meeting.racedHeats = std::clamp(racedHeats, 0, heats);
    return meeting;
}

GridParams paramsOf(const Meeting& meeting)
{
    return makeParams(meeting.peoples, meeting.cars, meeting.heatCount(), 0);
}

void fillGrid(const Meeting& meeting, HeatTable& grid)
{
    // Both loops stop at the Max limits, and seats missing from a short heat are written as empty,
    // so the meeting need not have passed checkMeeting.
    const int heats = std::min(meeting.heatCount(), MaxHeats);
    for (int h = 1; h <= heats; ++h) {
        const auto& seats = meeting.heats[h - 1];
        for (int c = 1; c <= std::min(meeting.cars, MaxCars); ++c)
            grid.at(h, c) = c <= static_cast<int>(seats.size()) ? seats[c - 1] : 0;
    }
}

std::vector<std::int32_t> drivesOf(const Meeting& meeting)
{
    std::vector<std::int32_t> drives(static_cast<std::size_t>(std::max(meeting.peoples, 0)) + 1, 0);
    for (const auto& heat : meeting.heats) {
        for (const std::int32_t p : heat) {
            // Skips empty seats and also numbers outside 1..N, which would index past the vector
            // in a meeting not yet checked.
            if (p >= 1 && p <= meeting.peoples)
                ++drives[p];
        }
    }
    return drives;
}

// A flag once set stays set, because `joined` is not looked at: newcomers get numbers of their own
// and do not bring a leaver back.
std::vector<bool> leaversOf(const Meeting& meeting)
{
    std::vector<bool> left(static_cast<std::size_t>(std::max(meeting.peoples, 0)) + 1, false);
    for (const LineupStep& step : meeting.lineupChanges) {
        for (const std::int32_t p : step.left) {
            if (p >= 1 && p <= meeting.peoples)
                left[p] = true;
        }
    }
    return left;
}

namespace {

std::optional<Failure> checkCounts(const Meeting& m)
{
    // With at least one participant guaranteed here, the remainder by `peoples` in checkMeeting
    // cannot divide by zero.
    if (m.peoples < 1 || m.peoples > MaxPeoples)
        return refusal("Число участников должно быть от 1 до " + std::to_string(MaxPeoples) + ".");
    if (m.cars < 1 || m.cars > MaxCars || m.cars > m.peoples)
        return refusal("Число машин должно быть от 1 до " + std::to_string(MaxCars) + " и не больше числа участников.");
    if (m.heatCount() < 1 || m.heatCount() > MaxHeats)
        return refusal("Число заездов должно быть от 1 до " + std::to_string(MaxHeats) + ".");
    if (m.racedHeats < 0 || m.racedHeats > m.heatCount())
        return refusal("Проведенных заездов больше, чем заездов во встрече.");
    return std::nullopt;
}

std::optional<Failure> checkSeats(const Meeting& m)
{
    // Holds the latest heat each participant was seen in, so one vector finds repeats in every
    // heat without being cleared. Zero can mean "not seen" because heats start at 1.
    std::vector<int> lastHeat(static_cast<std::size_t>(m.peoples) + 1, 0);
    for (int h = 1; h <= m.heatCount(); ++h) {
        const auto& seats = m.heats[h - 1];
        if (static_cast<int>(seats.size()) != m.cars)
            return refusal("В заезде " + std::to_string(h) + " мест не столько, сколько машин (" +
                           std::to_string(m.cars) + ").");
        for (const std::int32_t p : seats) {
            if (p == 0)
                continue;
            if (p < 0 || p > m.peoples)
                return refusal("В заезде " + std::to_string(h) + " участник " + std::to_string(p) +
                               ", а участников " + std::to_string(m.peoples) + ".");
            if (lastHeat[p] == h)
                return refusal("Участник " + std::to_string(p) + " дважды в заезде " + std::to_string(h) + ".");
            lastHeat[p] = h;
        }
    }
    return std::nullopt;
}

std::optional<Failure> checkLineup(const Meeting& m)
{
    std::int32_t before = 0;
    for (const LineupStep& step : m.lineupChanges) {
        // Steps must not go backwards, but two after the same heat are allowed. A step after heat
        // 0, before the first heat, is valid too.
        if (step.afterHeat < before || step.afterHeat > m.heatCount())
            return refusal("Изменение состава после заезда " + std::to_string(step.afterHeat) +
                           " не по порядку заездов встречи.");
        before = step.afterHeat;
        if (step.joined < 0)
            return refusal("Число пришедших участников не может быть отрицательным.");
        for (const std::int32_t p : step.left) {
            if (p < 1 || p > m.peoples)
                return refusal("Ушедшего участника " + std::to_string(p) + " нет во встрече.");
            // Leaving after heat 5 still allows a seat in heat 5 and forbids one from heat 6 on.
            // Raced heats are searched like the coming ones.
            for (int h = step.afterHeat + 1; h <= m.heatCount(); ++h) {
                const auto& seats = m.heats[h - 1];
                if (std::find(seats.begin(), seats.end(), p) != seats.end())
                    return refusal("Участник " + std::to_string(p) + " ушел после заезда " +
                                   std::to_string(step.afterHeat) + ", но едет в заезде " + std::to_string(h) + ".");
            }
        }
    }
    return std::nullopt;
}

// Why a result does not fit the seats of its heat, or nothing.
std::optional<Failure> checkResultFits(const std::vector<std::int32_t>& seats, const HeatResult& result, int heat)
{
    return resultFitProblem(seats, result, "заезда " + std::to_string(heat));
}

} // namespace

std::optional<Failure> resultFitProblem(const std::vector<std::int32_t>& seats, const HeatResult& result,
                                        const std::string& heatName)
{
    const std::string where = "Результат " + heatName + ": ";
    if (result.cars.size() != seats.size())
        return refusal(where + "машин не столько, сколько в заезде.");
    for (std::size_t c = 0; c < seats.size(); ++c) {
        const CarFinish& car = result.cars[c];
        // A taken seat needs exactly one of place and mark, and an empty seat must have neither.
        // Places are not compared between cars, so two cars with the same place pass.
        const bool outcome = car.place > 0 || car.mark != Mark::None;
        if (car.place < 0 || (car.place > 0 && car.mark != Mark::None))
            return refusal(where + "у машины " + std::to_string(c + 1) + " и место, и отметка.");
        if (seats[c] != 0 && !outcome)
            return refusal(where + "у машины " + std::to_string(c + 1) + " нет ни места, ни отметки.");
        if (seats[c] == 0 && outcome)
            return refusal(where + "у пустого места машины " + std::to_string(c + 1) + " есть результат.");
    }
    return std::nullopt;
}

namespace {

std::optional<Failure> checkResults(const Meeting& m)
{
    if (m.results.size() > m.heats.size())
        return refusal("Результатов больше, чем заездов во встрече.");
    for (std::size_t h = 0; h < m.results.size(); ++h) {
        // A raced heat may lack a result, so gaps are skipped; the reverse, a result past the
        // raced heats, is refused below.
        if (!m.results[h])
            continue;
        const int heat = static_cast<int>(h) + 1;
        if (heat > m.racedHeats)
            return refusal("У заезда " + std::to_string(heat) + " есть результат, а проведено заездов " +
                           std::to_string(m.racedHeats) + ".");
        if (auto failure = checkResultFits(m.heats[h], *m.results[h], heat))
            return failure;
    }
    if (m.rules.drop < 0)
        return refusal("Число отбрасываемых результатов не может быть отрицательным.");
    return std::nullopt;
}

} // namespace

StandingsInput standingsInputOf(const Meeting& meeting)
{
    StandingsInput input;
    input.peoples = meeting.peoples;
    input.cars = meeting.cars;
    for (const auto& heat : meeting.heats)
        input.heats.emplace_back(heat.begin(), heat.end());
    input.results = meeting.results;
    const std::vector<bool> left = leaversOf(meeting);
    // Starts at 1 because index 0 of leaversOf is unused. Leavers come out in ascending order and
    // once each, even when several steps name the same one.
    for (std::int32_t p = 1; p < static_cast<std::int32_t>(left.size()); ++p) {
        if (left[p])
            input.leavers.push_back(p);
    }
    input.rules = meeting.rules;
    return input;
}

// A heat that does not exist gives a default HeatSeats instead of a failure.
HeatSeats heatSeatsOf(const Meeting& meeting, std::int32_t heat)
{
    HeatSeats seats;
    if (heat < 1 || heat > meeting.heatCount())
        return seats;
    seats.seats.assign(meeting.heats[heat - 1].begin(), meeting.heats[heat - 1].end());
    // For heat 1 the unsigned subtraction wraps round to the largest value; the test `heat > 1`
    // then skips the lookup and the previous result stays unset.
    const std::size_t before = static_cast<std::size_t>(heat) - 2;
    if (heat > 1 && before < meeting.results.size() && meeting.results[before]) {
        // This points into the meeting's own results, so it holds only while the meeting lives and
        // its results are neither resized nor replaced.
        seats.previous = &*meeting.results[before];
        seats.previousHeat = heat - 1;
    }
    return seats;
}

std::optional<Failure> storeResult(Meeting& meeting, std::int32_t heat, const HeatResult& result)
{
    if (heat < 1 || heat > meeting.heatCount())
        return refusal("Заезда " + std::to_string(heat) + " нет: заездов во встрече " +
                       std::to_string(meeting.heatCount()) + ".");
    if (auto failure = checkResultFits(meeting.heats[heat - 1], result, heat))
        return failure;
    // Heats passed over get an empty slot: storing heat 5 when there are two results leaves heats
    // 3 and 4 without one, though they count as raced from then on.
    if (meeting.results.size() < static_cast<std::size_t>(heat))
        meeting.results.resize(static_cast<std::size_t>(heat));
    meeting.results[heat - 1] = result;
    // Correcting an earlier heat must not lower the count: a new result for heat 2 after seven
    // raced heats leaves it at 7.
    meeting.racedHeats = std::max(meeting.racedHeats, heat);
    return std::nullopt;
}

std::optional<Failure> checkMeeting(const Meeting& meeting)
{
    if (auto failure = checkCounts(meeting))
        return failure;
    if (auto failure = checkSeats(meeting))
        return failure;
    if (auto failure = checkLineup(meeting))
        return failure;
    if (auto failure = checkResults(meeting))
        return failure;
    if (!meeting.id.empty() && !isMeetingId(meeting.id))
        return refusal("Код встречи должен состоять из 32 шестнадцатеричных цифр.");
    if (auto failure = checkFinals(meeting))
        return failure;
    if (auto failure = checkResultHistory(meeting))
        return failure;
    // Equal drives are demanded only of an untouched plan, since a changed lineup can leave
    // participants with different numbers of drives.
    if (!meeting.lineupChanges.empty() || meeting.racedHeats > 0 || !meeting.edits.empty())
        return std::nullopt;
    // A meeting nobody changed or ran yet is a plain run: equal drives and fair cars.
    const GridParams params = paramsOf(meeting);
    auto grid = std::make_unique<HeatTable>();
    fillGrid(meeting, *grid);
    // Drives can be equal only if the seats divide evenly: 12 heats of 4 cars for 16 participants
    // give 48 / 16 = 3 each.
    if (static_cast<std::int64_t>(meeting.heatCount()) * meeting.cars % meeting.peoples == 0
        && keepsSeatingRules(params, *grid))
        return std::nullopt;
    const std::vector<std::int32_t> drives = drivesOf(meeting);
    // The meeting is refused from here on, and the rest only picks the reason. Index 0 is left out
    // because its unused zero would pass for the fewest drives.
    const auto [fewest, most] = std::minmax_element(drives.begin() + 1, drives.end());
    if (*fewest != *most)
        return refusal("Участники ездят неодинаковое число раз: от " + std::to_string(*fewest) + " до " +
                       std::to_string(*most) + ".");
    return refusal("Кто-то ездит на одной машине больше " + std::to_string(params.carCap) + " раз.");
}

// Seats must lie in 0..N, as they index `drives` without a check, so the meeting should have
// passed checkMeeting.
std::int64_t meetingLowerBound(const Meeting& meeting)
{
    const GridParams params = paramsOf(meeting);
    if (meeting.racedHeats == 0 && meeting.lineupChanges.empty()) {
        auto grid = std::make_unique<HeatTable>();
        fillGrid(meeting, *grid);
        // A grid that breaks the plain rules falls through to the replanning bound below, even
        // with nothing raced.
        if (keepsSeatingRules(params, *grid))
            return scoreLowerBound(params);
    }
    replan::Heats fixed;
    std::vector<int> drives(static_cast<std::size_t>(meeting.peoples) + 1, 0);
    std::vector<int> sizes;
    for (int h = 0; h < meeting.heatCount(); ++h) {
        std::vector<int> members;
        for (const std::int32_t p : meeting.heats[h]) {
            if (p != 0)
                members.push_back(p);
        }
        // Raced heats go in as fixed groups. For the others only the number of filled seats and
        // each participant's drives still to come are passed on, so their present seating does not
        // limit the bound.
        if (h < meeting.racedHeats) {
            fixed.push_back(std::move(members));
            continue;
        }
        sizes.push_back(static_cast<int>(members.size()));
        for (const int p : members)
            ++drives[p];
    }
    return replan::planLowerBound(meeting.peoples, fixed, drives, sizes);
}

} // namespace tarvelon
