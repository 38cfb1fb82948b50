#pragma once

#include "engine/day/meeting.h"
#include "engine/day/results.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvelon {

// What the board by the track shows of a meeting: the heat racing now, the
// ones getting ready, the last result and the standings. The board only
// reads the meeting; where "now" stands beyond the raced heats is its own.

struct BoardDriver {
    int car = 0;         // from 1
    int participant = 0; // from 1
    std::string name;    // empty when unnamed
};

struct BoardHeat {
    int heat = 0; // from 1
    std::vector<BoardDriver> drivers; // by car; empty seats left out
};

struct BoardPlace {
    int place = 0; // 0 for did not start and disqualified
    Mark mark = Mark::None;
    int car = 0;
    int participant = 0;
    std::string name;
    int points = 0; // the heat's points, before any drop

    friend bool operator==(const BoardPlace&, const BoardPlace&) = default;
};

struct BoardResult {
    int heat = 0;
    std::vector<BoardPlace> places; // finishing order, marked cars last
    // The result replaced an earlier one: the board says "исправлено" while it shows it.
    bool corrected = false;

    friend bool operator==(const BoardResult&, const BoardResult&) = default;
};

struct BoardStanding {
    int place = 0; // 0 without a result: "—", listed last
    int participant = 0;
    std::string name;
    int points = 0;        // the total (drops applied)
    double average = 0.0;  // per drive: what ranks when BoardView::byAverage
    int meetingPoints = 0; // "Очки за гонку"
    bool left = false;
    bool shared = false;
    bool didNotDrive = false; // no result and no heat left to drive: "не выступал"
};

struct BoardView {
    std::string title;
    int heats = 0;    // K; 0 while there is no meeting
    int nowHeat = 0;  // from 1; heats + 1 once every heat is over
    std::optional<BoardHeat> now;
    std::vector<BoardHeat> next; // up to two heats after now
    std::optional<BoardResult> last; // the highest heat with a result
    bool anyResult = false;
    std::vector<BoardStanding> standings; // in standing order
    // Ranked by the average per drive: the drive counts differ, as they do
    // mid-meeting and after a lineup change.
    bool byAverage = false;

    bool over() const { return heats > 0 && nowHeat > heats; }
};

// The heat racing now: the first heat not yet raced, or `cursor` when the
// operator moved the board further on without entering results.
int boardNowHeat(const Meeting& meeting, int cursor);

// The board of a meeting (an empty one: heats 0).
BoardView boardViewOf(const Meeting& meeting, int cursor);

// One participant's own page.
struct BoardDrive {
    int heat = 0;
    int car = 0;
    bool raced = false;
    bool hasResult = false;
    int place = 0;
    Mark mark = Mark::None;
    int points = 0;
};

struct ParticipantView {
    int participant = 0;
    std::string name;
    bool left = false;
    std::vector<BoardDrive> drives; // in heat order
    int nowHeat = 0;
    // Their next heat from now on (now included); 0 when they have none left.
    int nextHeat = 0;
    int standingPlace = 0; // 0 before any result
    int points = 0;
    int meetingPoints = 0;
};

// Nothing for a number outside 1..N.
std::optional<ParticipantView> participantViewOf(const Meeting& meeting, int cursor, int participant);
// The same, with the place and points read from `board`, the meeting's view
// at the same cursor, instead of ranking everyone again for each participant.
std::optional<ParticipantView> participantViewOf(const Meeting& meeting, const BoardView& board, int participant);

// "ваш следующий заезд — через 3 заезда", "вы едете сейчас", "ваш заезд
// следующий", "больше заездов нет" (ages in Russian plural forms).
std::string nextDriveText(const ParticipantView& view);

} // namespace tarvelon
