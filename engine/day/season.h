#pragma once

// A season: the meeting points of several meetings (rounds) added up into a
// championship table. Texts are UTF-8.

#include "engine/day/results.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarvelon {

// One participant's outcome of one meeting.
struct SeasonEntry {
    std::string name;
    int place = 0;  // final place in the meeting, 1 for the winner; shared places repeat
    int points = 0; // the meeting points earned
};

// One meeting of the season.
struct SeasonRound {
    std::string title;
    std::string date; // "YYYY-MM-DD"; empty (or anything else) for an undated meeting
    std::vector<SeasonEntry> entries;
    // What tells two files of one meeting from two meetings (sameMeetings):
    // the heats in running order, each seat as seatKey gives it, ...
    std::vector<std::vector<std::string>> seats;
    // ... and each heat's result, none for a heat without one.
    std::vector<std::optional<HeatResult>> results;
    // The meeting's identity (Meeting::id); empty for a file without one.
    std::string id{};
    // What heads the round in the table; empty: the title.
    std::string name{};
};

// Heats of the round without a result: a round with any is not finished.
std::size_t heatsWithoutResult(const SeasonRound& round);

// What heads a round by default: the meeting's title, else its date
// ("17.12.2026", "без даты") and the file's name.
std::string defaultRoundName(const std::string& title, const std::string& date, const std::string& fileName);

// One person under several spellings, as the organiser confirmed it.
struct NameMerge {
    std::string shown;              // the spelling the table shows
    std::vector<std::string> names; // the other spellings, compared as foldedName gives them

    friend bool operator==(const NameMerge&, const NameMerge&) = default;
};

// A seat of SeasonRound::seats: the participant's name as foldedName gives
// it, or for one without a name the number after a line feed (which no
// folded name holds); empty for an empty seat.
std::string seatKey(int participant, const std::string& name);

struct SeasonOptions {
    // The worst rounds of each participant left out of their total; a round
    // they did not attend is left out first. Dropping every round leaves 0.
    int dropWorst = 0;
    // Points by the place in each meeting (the first for the winner, none past
    // the list); empty: the meeting points each meeting gave.
    std::vector<int> points{};
    std::vector<NameMerge> merges{};
    // Rounds with heats without results count only when the organiser says so;
    // otherwise they are listed in SeasonTable::leftOut.
    bool countUnfinished = false;
    // The rounds in the order given (a season document's); otherwise by date.
    bool givenOrder = false;
    std::string title{}; // the season's, heading the text; empty for none
};

// What put a row where it is among those with its total.
enum class SeasonRule {
    Total,       // no one else has its total
    CountBack,   // more wins, then more second places, and so on (dropped rounds included)
    LatestRound, // the better place in the latest round both attended
    Shared,      // nothing told them apart: they share the place
};

struct SeasonCell {
    bool attended = false;
    bool dropped = false; // left out of the total
    int place = 0;        // in the meeting; 0 when not attended
    int points = 0;       // 0 when not attended
};

struct SeasonRow {
    int place = 0;         // 1, 2, 2, 4 when two share second place
    std::string name;      // as spelled in the latest round attended, blanks tidied
    std::vector<SeasonCell> rounds; // in the table's round order
    int total = 0;
    SeasonRule decidedBy = SeasonRule::Total;
    bool shared = false;   // decidedBy == Shared
};

// Two participants whose names differ in one letter: perhaps one person
// spelled two ways. Never both in one meeting (then they are two people).
struct SimilarNames {
    std::string first;
    std::string second;
};

// A name that two entries of one meeting carry: only the better place counts.
struct Namesake {
    std::size_t round = 0; // index into SeasonTable::rounds
    std::string name;
};

struct SeasonTable {
    // The rounds by date, undated ones first in the order given; `input` is
    // the round's index in the list given.
    struct Round {
        std::string title;
        std::string date;
        std::size_t input = 0;
        std::string name;        // what heads it: SeasonRound::name, else the title
        bool unfinished = false; // heats without results, counted by choice
    };
    std::vector<Round> rounds;
    // Unfinished rounds not counted: shown as such, out of the columns.
    std::vector<Round> leftOut;
    std::string title;
    std::vector<SeasonRow> rows; // best first
    std::vector<SimilarNames> similar;
    std::vector<Namesake> namesakes;
    // Entries without a name, per round (same order as `rounds`): they cannot
    // be followed across meetings and are left out.
    std::vector<int> unnamed;
    int dropWorst = 0;
};

// The championship table. Entries are the same person when their names match
// after trimming blanks, collapsing inner runs of them, ignoring case and
// reading ё as е. Ties on total: count-back, then the better place in the
// latest round both attended (among three or more: by how many of the others
// each beats so, again among those still level), then a shared place.
SeasonTable buildSeason(const std::vector<SeasonRound>& rounds, const SeasonOptions& options = {});

// A name as the season compares it: blanks trimmed and collapsed, Latin and
// Cyrillic letters in lower case, ё as е. Invalid UTF-8 bytes stay distinct.
std::string foldedName(const std::string& name);

// The blanks of a name trimmed and collapsed to one space; the letters kept.
std::string tidiedName(const std::string& name);

// Groups (of two or more, by index into `rounds`) of files of one meeting:
// two files with an identity each are one meeting when the identities are
// equal and two meetings otherwise, however alike their grids. Where one has
// none (an older file), the heats one of them has raced are the first heats
// of the other, seat by seat the same people, and the heats both have a
// result of agree (an earlier save, before or after a change of lineup); a
// group never joins two identities. Each group starts with the file
// to keep, the one with the most results (of equals the first given); the
// others follow in the order given. Different meetings of the same people on
// one day stay apart: their heats differ.
std::vector<std::vector<std::size_t>> sameMeetings(const std::vector<SeasonRound>& rounds);

// A round whose meeting another round before it already holds: a copy of
// its file, or an earlier or later save of it (sameMeetings).
struct RoundCopy {
    std::size_t round = 0; // the later of the two in the order given
    std::size_t of = 0;
};
std::vector<RoundCopy> roundCopies(const std::vector<SeasonRound>& rounds);

// "Похожие имена: А — Б, В — Г."; empty when there are none.
std::string similarNamesText(const std::vector<SimilarNames>& similar);

// "Не окончены и не в зачете: «Этап 3»."; empty when no round was left out.
std::string leftOutText(const SeasonTable& table);

// What a rule is called in the table; empty for Total.
std::string seasonRuleText(SeasonRule rule);

// The table as lines of text for the screen and a text file: the season's
// title, the rounds with their dates and names, then a table in columns aligned for a fixed-pitch
// font: place, name, one column per round ("(93)" dropped, "—" absent),
// total, and the rule that decided.
std::vector<std::string> seasonTextLines(const SeasonTable& table);

// The rows of the CSV file: "place,name,<each round's name>,…,total" (round_1
// for a round without a name), then a row per
// participant; a dropped round's points in square brackets ("[93]": a
// spreadsheet reads "(93)" as a negative number), an absent round empty.
std::vector<std::vector<std::string>> seasonCsvRows(const SeasonTable& table);

} // namespace tarvelon
