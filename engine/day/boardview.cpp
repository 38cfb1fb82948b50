/*
 * Turns a meeting into what the board and a participant's page show, without changing it. The
 * current heat is settled first from the raced heats and the operator's cursor; the heats getting
 * ready and a participant's next heat are counted from it, while the last result and the standings
 * come from the results alone. A participant's page takes its place and points from a finished
 * board view, so both must be made with the same cursor. Heats, cars and participants count from
 * 1, hence the shifts by one at each vector access.
 */
#include "engine/day/boardview.h"

#include "engine/day/participantname.h"
#include "engine/day/standings.h"

#include <algorithm>

namespace tarvelon {

namespace {

// The name as typed: the board's layouts and the page put the number beside it.
std::string nameOf(const Meeting& meeting, int participant)
{
    return participantName(meeting.names, participant);
}

BoardHeat boardHeat(const Meeting& meeting, int heat)
{
    BoardHeat shown;
    shown.heat = heat;
    // The heat must be in 1..heatCount(): it is not checked here, and the callers' loops and tests
    // keep to that range.
    const auto& seats = meeting.heats[static_cast<std::size_t>(heat) - 1];
    for (std::size_t c = 0; c < seats.size(); ++c) {
        // A seat below 1 is empty. The car number comes from the seat's index, so leaving a seat
        // out does not renumber the cars after it.
        if (seats[c] >= 1)
            shown.drivers.push_back({static_cast<int>(c) + 1, seats[c], nameOf(meeting, seats[c])});
    }
    return shown;
}

const HeatResult* resultOf(const Meeting& meeting, int heat)
{
    const std::size_t at = static_cast<std::size_t>(heat) - 1;
    // Null for a heat without a result, also when results is shorter than heats. The pointer
    // reaches into the meeting and holds only while its results stay unchanged.
    return heat >= 1 && at < meeting.results.size() && meeting.results[at] ? &*meeting.results[at] : nullptr;
}

BoardResult boardResult(const Meeting& meeting, int heat, const HeatResult& result)
{
    BoardResult shown;
    shown.heat = heat;
    const auto& seats = meeting.heats[static_cast<std::size_t>(heat) - 1];
    const std::vector<int> counted = countedPlaces(result);
    for (std::size_t c = 0; c < result.cars.size() && c < seats.size(); ++c) {
        const CarFinish& finish = result.cars[c];
        // A car with neither place nor mark has nothing to show. Skipping it leaves c in step with
        // cars, seats and counted.
        if (seats[c] < 1 || (finish.place == 0 && finish.mark == Mark::None))
            continue;
        shown.places.push_back({finish.place, finish.mark, static_cast<int>(c) + 1, seats[c],
                                nameOf(meeting, seats[c]), heatPoints(meeting.rules, meeting.cars, counted[c])});
    }
    // Finishers by place (car order within a dead heat), then the marked cars
    // in the order the marks are listed, each by car.
    const auto rank = [](const BoardPlace& p) {
        // The pair's first number puts any finisher before any marked car: place 6 gives (0, 6),
        // which still sorts ahead of (1, mark).
        return p.place > 0 ? std::pair(0, p.place) : std::pair(1, static_cast<int>(p.mark));
    };
    // Entries were added by car, and only a stable sort keeps that order among equal ranks.
    std::stable_sort(shown.places.begin(), shown.places.end(),
                     [&](const BoardPlace& a, const BoardPlace& b) { return rank(a) < rank(b); });
    return shown;
}

bool anyResultIn(const Meeting& meeting)
{
    return std::any_of(meeting.results.begin(), meeting.results.end(), [](const auto& r) { return r.has_value(); });
}

} // namespace

int boardNowHeat(const Meeting& meeting, int cursor)
{
    if (meeting.heats.empty())
        return 0;
    // With 12 heats and 4 raced, cursor 3 gives 5, cursor 7 gives 7 and cursor 20 gives 13, which
    // means the meeting is over. The cursor can move the board ahead but never back to a raced
    // heat.
    return std::clamp(std::max(meeting.racedHeats + 1, cursor), 1, meeting.heatCount() + 1);
}

BoardView boardViewOf(const Meeting& meeting, int cursor)
{
    BoardView view;
    view.title = meeting.title;
    view.heats = meeting.heatCount();
    if (view.heats == 0)
        return view;
    view.nowHeat = boardNowHeat(meeting, cursor);
    if (view.nowHeat <= view.heats)
        view.now = boardHeat(meeting, view.nowHeat);
    // Near the end the list shortens: with 12 heats, now at 11 leaves only heat 12, and now at 12
    // leaves none.
    for (int h = view.nowHeat + 1; h <= std::min(view.heats, view.nowHeat + 2); ++h)
        view.next.push_back(boardHeat(meeting, h));
    // Searched from the end because heats in between may lack a result; the highest number wins,
    // whichever was entered last.
    for (int h = std::min(view.heats, static_cast<int>(meeting.results.size())); h >= 1; --h) {
        if (const HeatResult* result = resultOf(meeting, h)) {
            view.last = boardResult(meeting, h, *result);
            view.last->corrected = resultCorrected(meeting, h);
            break;
        }
    }
    view.anyResult = anyResultIn(meeting);
    const Standings standings = computeStandings(standingsInputOf(meeting));
    for (const StandingsRow& row : standings.rows) {
        view.standings.push_back({row.place, row.participant, nameOf(meeting, row.participant), row.total,
                                  row.average, row.meetingPoints, row.left, row.shared,
                                  row.placing == Placing::DidNotDrive});
    }
    view.byAverage = standings.byAverage;
    return view;
}

std::optional<ParticipantView> participantViewOf(const Meeting& meeting, int cursor, int participant)
{
    return participantViewOf(meeting, boardViewOf(meeting, cursor), participant);
}

std::optional<ParticipantView> participantViewOf(const Meeting& meeting, const BoardView& board, int participant)
{
    if (participant < 1 || participant > meeting.peoples)
        return std::nullopt;
    ParticipantView view;
    view.participant = participant;
    view.name = nameOf(meeting, participant);
    // Indexed by the participant's number itself, not number - 1; the range check above must come
    // first.
    view.left = leaversOf(meeting)[static_cast<std::size_t>(participant)];
    view.nowHeat = board.nowHeat;
    for (int h = 1; h <= meeting.heatCount(); ++h) {
        const auto& seats = meeting.heats[static_cast<std::size_t>(h) - 1];
        const auto seat = std::find(seats.begin(), seats.end(), participant);
        if (seat == seats.end())
            continue;
        BoardDrive drive;
        drive.heat = h;
        drive.car = static_cast<int>(seat - seats.begin()) + 1;
        drive.raced = h <= meeting.racedHeats;
        if (const HeatResult* result = resultOf(meeting, h)) {
            const std::size_t c = static_cast<std::size_t>(drive.car) - 1;
            drive.hasResult = true;
            // A result may list fewer cars than the heat has seats; such a drive gets place 0, no
            // mark and the points of a counted place 0.
            drive.place = c < result->cars.size() ? result->cars[c].place : 0;
            drive.mark = c < result->cars.size() ? result->cars[c].mark : Mark::None;
            const std::vector<int> counted = countedPlaces(*result);
            drive.points = heatPoints(meeting.rules, meeting.cars, c < counted.size() ? counted[c] : 0);
        }
        // Heats are visited in ascending order, so the first match is the nearest. Once the
        // meeting is over nowHeat exceeds every heat and this stays 0.
        if (view.nextHeat == 0 && h >= view.nowHeat)
            view.nextHeat = h;
        view.drives.push_back(drive);
    }
    // Standings have rows even before the first result; place and points stay 0 until there is
    // one.
    if (board.anyResult) {
        for (const BoardStanding& row : board.standings) {
            if (row.participant == participant) {
                view.standingPlace = row.place;
                view.points = row.points;
                view.meetingPoints = row.meetingPoints;
            }
        }
    }
    return view;
}

namespace {

// "заезд", "заезда", "заездов" for n.
const char* heatsWord(int n)
{
    // 11 to 14 are tested before the last digit: 21 takes the form for one, but 11 and 111 the
    // form for many.
    const int tens = n % 100;
    const int ones = n % 10;
    if (tens >= 11 && tens <= 14)
        return "заездов";
    if (ones == 1)
        return "заезд";
    if (ones >= 2 && ones <= 4)
        return "заезда";
    return "заездов";
}

} // namespace

std::string nextDriveText(const ParticipantView& view)
{
    // Must come before the subtraction: 0 stands for no heat and would make the wait negative.
    if (view.nextHeat == 0)
        return "больше заездов нет";
    const int wait = view.nextHeat - view.nowHeat;
    if (wait == 0)
        return "вы едете сейчас";
    if (wait == 1)
        return "ваш заезд следующий";
    return "ваш следующий заезд — через " + std::to_string(wait) + " " + heatsWord(wait);
}

} // namespace tarvelon
