/*
 * Ranks the participants of a meeting from its heat results. computeStandings gathers each
 * participant's drives into an Entry, drops the worst, adds up the rest and splits the entries
 * into stayers, leavers and those without a drive. One Ranker orders the first two groups in turn:
 * by total or average, then count-back, then head-to-head, then a shared place. It reports through
 * a rule and a tie number per entry, from which the rows get their places.
 */
#include "engine/day/standings.h"

#include "engine/planning/report.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>

namespace tarvelon {

namespace {

// A participant's numbers while ranking; the rows are built from them.
struct Entry {
    int participant = 0;
    bool left = false;
    std::vector<HeatCell> cells;
    std::int64_t total = 0; // wide: the rules' bounds are not this function's to trust
    int counted = 0;         // drives not dropped
    std::vector<int> places; // places[p - 1]: how often place p, dropped results too
};

// Total per counted drive, compared without rounding: a/b > c/d as a*d > c*b.
// No counted drive counts as 0 per drive.
bool higherAverage(const Entry& a, const Entry& b)
{
    // Each total is multiplied by the other's count. For 30 points in 3 drives against 22 in 2,
    // 30*2 = 60 is less than 22*3 = 66, so the second is higher. A count of 0 is raised to 1, or
    // it would wipe out the other side's product.
    const std::int64_t ad = std::max(b.counted, 1);
    const std::int64_t bd = std::max(a.counted, 1);
    const std::int64_t at = a.counted > 0 ? a.total : 0;
    const std::int64_t bt = b.counted > 0 ? b.total : 0;
    // At most MaxPlacePoints a drive: the products stay far within 64 bits.
    return at * ad > bt * bd;
}

// The place key of the head-to-head: a finisher or a car out by its place, a
// car that did not start or was disqualified behind them all; a seat nobody
// drove is compared with nothing.
constexpr int NotDriven = 0;
// Smaller is better. Two cars that both get INT_MAX do not beat each other, because headToHead
// compares strictly.
int aheadKey(int place)
{
    return place > 0 ? place : INT_MAX;
}

// Marks drives as dropped without removing them. A disqualification can't be dropped, so it stays
// in the count. With points 5, 3, 3 and a drop of 1, the third drive goes.
void dropWorst(Entry& e, int drop)
{
    std::vector<std::size_t> droppable;
    for (std::size_t i = 0; i < e.cells.size(); ++i)
        if (e.cells[i].mark != Mark::Disqualified)
            droppable.push_back(i);
    // The lowest points first; of equal ones the latest heat goes.
    std::stable_sort(droppable.begin(), droppable.end(), [&](std::size_t a, std::size_t b) {
        if (e.cells[a].points != e.cells[b].points)
            return e.cells[a].points < e.cells[b].points;
        // Cells are appended in heat order, so the larger index is the later heat.
        return a > b;
    });
    // A negative drop counts as 0, and one above the number of droppable drives drops them all,
    // which can leave no counted drive.
    const std::size_t n = std::min(droppable.size(), static_cast<std::size_t>(std::max(drop, 0)));
    for (std::size_t i = 0; i < n; ++i)
        e.cells[droppable[i]].dropped = true;
}

class Ranker {
public:
    // Participants are numbered from 1, hence one marker more than there are entries.
    Ranker(const StandingsInput& input, std::vector<Entry>& entries, std::vector<std::vector<int>> keys)
        : input_(input), entries_(entries), keys_(std::move(keys)), marker_(entries.size() + 1, 0)
    {
    }

    // Orders `group` (entry indices) and gives each its rule and tie set;
    // ties[i] is the same for rows that share a place.
    void rank(std::vector<std::size_t>& group, bool byAverage, std::vector<DecidedBy>& rule, std::vector<int>& tie)
    {
        // Equal averages are found exactly: 10 points in 2 drives and 15 in 3 both give 30 when
        // cross-multiplied, so neither is higher.
        auto primaryEqual = [&](std::size_t a, std::size_t b) {
            return byAverage ? !higherAverage(entries_[a], entries_[b]) && !higherAverage(entries_[b], entries_[a])
                             : entries_[a].total == entries_[b].total;
        };
        std::sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
            const Entry& ea = entries_[a];
            const Entry& eb = entries_[b];
            if (!primaryEqual(a, b))
                return byAverage ? higherAverage(ea, eb) : ea.total > eb.total;
            // The vectors compare from first places on: {2, 0, 1} goes before {1, 3, 0}. All have
            // one element per car, so only the counts matter.
            if (ea.places != eb.places)
                return ea.places > eb.places;
            // The number only makes the order repeatable. It settles no tie, as the runs below are
            // cut by total and places alone.
            return ea.participant < eb.participant;
        });

        // The sort has put equals side by side, so each run [i, end) is one set of level entries.
        for (std::size_t i = 0; i < group.size();) {
            std::size_t end = i + 1;
            while (end < group.size() && primaryEqual(group[i], group[end]))
                ++end;
            if (end - i == 1) {
                rule[group[i]] = DecidedBy::Points;
                tie[group[i]] = nextTie_++;
            } else {
                countBack(group, i, end, rule, tie);
            }
            i = end;
        }
    }

private:
    // Needs the run already sorted by places, as rank leaves it, and so only cuts it into runs
    // with equal places.
    void countBack(std::vector<std::size_t>& group, std::size_t begin, std::size_t end, std::vector<DecidedBy>& rule,
                   std::vector<int>& tie)
    {
        for (std::size_t i = begin; i < end;) {
            std::size_t stop = i + 1;
            while (stop < end && entries_[group[stop]].places == entries_[group[i]].places)
                ++stop;
            if (stop - i == 1) {
                rule[group[i]] = DecidedBy::CountBack;
                tie[group[i]] = nextTie_++;
            } else {
                headToHead(group, i, stop, rule, tie);
            }
            i = stop;
        }
    }

    // Counts for each entry of the run how often it finished ahead of another one of the run in
    // the same heat, then reorders that part of the group by the count. One heat can add several:
    // with places 2, 4 and a non-starter among three level entries, it gives 2, 1 and 0.
    void headToHead(std::vector<std::size_t>& group, std::size_t begin, std::size_t end, std::vector<DecidedBy>& rule,
                    std::vector<int>& tie)
    {
        // Raised before marking, so that marks of earlier runs, and the initial zeros, no longer
        // match and the vector need not be cleared.
        ++mark_;
        for (std::size_t i = begin; i < end; ++i)
            marker_[static_cast<std::size_t>(entries_[group[i]].participant)] = mark_;
        std::vector<std::pair<int, std::size_t>> wins; // wins, entry
        for (std::size_t i = begin; i < end; ++i) {
            const Entry& e = entries_[group[i]];
            int count = 0;
            for (const HeatCell& cell : e.cells) {
                const auto h = static_cast<std::size_t>(cell.heat - 1);
                const std::vector<int>& seats = input_.heats[h];
                // Never NotDriven: computeStandings sets the key of a seat in the same step that
                // creates its cell.
                const int mine = keys_[h][static_cast<std::size_t>(cell.car - 1)];
                for (std::size_t c = 0; c < seats.size() && c < keys_[h].size(); ++c) {
                    const int other = seats[c];
                    // The range test on the number must come before it is used as an index into
                    // marker_.
                    if (other != e.participant && other >= 1 && other <= input_.peoples
                        && marker_[static_cast<std::size_t>(other)] == mark_ && keys_[h][c] != NotDriven
                        && mine < keys_[h][c])
                        ++count;
                }
            }
            wins.emplace_back(count, group[i]);
        }
        // Stable, so entries with equal wins stay in order of participant number.
        std::stable_sort(wins.begin(), wins.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < wins.size();) {
            std::size_t stop = i + 1;
            while (stop < wins.size() && wins[stop].first == wins[i].first)
                ++stop;
            // One tie number per distinct count of wins. Wins of 3, 1, 1 give the first entry
            // HeadToHead and the other two Shared under a common number.
            const int shared = nextTie_++;
            for (std::size_t j = i; j < stop; ++j) {
                group[begin + j] = wins[j].second;
                rule[wins[j].second] = stop - i == 1 ? DecidedBy::HeadToHead : DecidedBy::Shared;
                tie[wins[j].second] = shared;
            }
            i = stop;
        }
    }

    const StandingsInput& input_;
    std::vector<Entry>& entries_;
    std::vector<std::vector<int>> keys_; // by heat and car: aheadKey of the raced heats
    std::vector<int> marker_;            // by participant: the tie group now compared
    int mark_ = 0;
    // Runs on across both calls of rank, so the last stayer and the first leaver can't seem to
    // share a place.
    int nextTie_ = 0;
};

// Tells whether totals are unfair to compare because the drives differ in number. Dropped drives
// count here too.
bool drivesDiffer(const std::vector<Entry>& entries, const std::vector<std::size_t>& group)
{
    if (group.empty())
        return false;
    for (std::size_t i : group)
        if (entries[i].cells.size() != entries[group.front()].cells.size())
            return true;
    return false;
}

} // namespace

// Returns the first problem found as text for the user, or nothing when the rules can be used.
std::optional<std::string> rulesProblem(const StandingsRules& rules)
{
    if (rules.pointsList.size() > MaxPointsPlaces)
        return "мест с очками задано " + std::to_string(rules.pointsList.size()) + ", а в заезде их не больше "
               + std::to_string(MaxPointsPlaces);
    for (const int points : rules.pointsList) {
        if (points < 0 || points > MaxPlacePoints)
            return "очки за место — целые числа от 0 до " + std::to_string(MaxPlacePoints) + ", а задано "
                   + std::to_string(points);
    }
    if (rules.drop < 0)
        return "число худших результатов не в зачете не может быть " + std::to_string(rules.drop);
    return std::nullopt;
}

int heatPoints(const StandingsRules& rules, int cars, int place)
{
    if (place <= 0)
        return 0;
    // A list replaces the default scale entirely, and places past its end earn 0. Values are
    // clamped here because computeStandings does not call rulesProblem.
    if (!rules.pointsList.empty())
        return static_cast<std::size_t>(place) <= rules.pointsList.size()
                   ? std::clamp(rules.pointsList[static_cast<std::size_t>(place - 1)], 0, MaxPlacePoints)
                   : 0;
    // With 4 cars, places 1 to 4 earn 4, 3, 2 and 1. computeStandings passes the meeting's number
    // of cars, so an empty seat does not lower the winner's points.
    return std::max(cars + 1 - place, 0);
}

Standings computeStandings(const StandingsInput& input)
{
    const int peoples = std::max(input.peoples, 0);
    const int cars = std::max(input.cars, 0);
    std::vector<Entry> entries(static_cast<std::size_t>(peoples));
    for (int p = 1; p <= peoples; ++p) {
        Entry& e = entries[static_cast<std::size_t>(p - 1)];
        e.participant = p;
        e.places.assign(static_cast<std::size_t>(cars), 0);
    }
    for (int p : input.leavers)
        if (p >= 1 && p <= peoples)
            entries[static_cast<std::size_t>(p - 1)].left = true;

    bool anyRaced = false;
    std::vector<bool> seatToCome(static_cast<std::size_t>(peoples), false);
    std::vector<std::vector<int>> keys(input.heats.size());
    for (std::size_t h = 0; h < input.heats.size(); ++h) {
        // Results match heats by index. A heat past the end of the results is treated as not yet
        // raced, and its seats are remembered to tell "no result yet" from "did not drive".
        if (h >= input.results.size() || !input.results[h]) {
            for (const int p : input.heats[h])
                if (p >= 1 && p <= peoples)
                    seatToCome[static_cast<std::size_t>(p - 1)] = true;
            continue;
        }
        anyRaced = true;
        const HeatResult& result = *input.results[h];
        const std::vector<int> places = countedPlaces(result);
        const std::vector<int>& seats = input.heats[h];
        // Seats skipped below keep NotDriven, which keeps them out of the head-to-head.
        keys[h].assign(seats.size(), NotDriven);
        for (std::size_t c = 0; c < seats.size() && c < result.cars.size(); ++c) {
            const int p = seats[c];
            const CarFinish& finish = result.cars[c];
            // A seat the result says nothing of was not driven.
            if (p < 1 || p > peoples || (finish.place == 0 && finish.mark == Mark::None))
                continue;
            keys[h][c] = aheadKey(places[c]);
            Entry& e = entries[static_cast<std::size_t>(p - 1)];
            HeatCell cell;
            cell.heat = static_cast<int>(h + 1);
            cell.car = static_cast<int>(c + 1);
            cell.place = places[c];
            cell.mark = finish.mark;
            cell.points = heatPoints(input.rules, cars, places[c]);
            e.cells.push_back(cell);
            // Counted before any drive is dropped, so a dropped win still helps in the count-back.
            if (places[c] >= 1 && places[c] <= cars)
                ++e.places[static_cast<std::size_t>(places[c] - 1)];
        }
    }
    for (Entry& e : entries) {
        dropWorst(e, input.rules.drop);
        e.counted = 0;
        for (const HeatCell& cell : e.cells) {
            if (!cell.dropped) {
                e.total += cell.points;
                ++e.counted;
            }
        }
    }

    // Without a result there is nothing to rank by: such rows come last, by number.
    std::vector<std::size_t> stayers;
    std::vector<std::size_t> leavers;
    std::vector<std::size_t> unplaced;
    // Having no drive is tested first, so a leaver who never drove is unplaced. One whose drives
    // were all dropped still has cells and is ranked with 0.
    for (std::size_t i = 0; i < entries.size(); ++i)
        (entries[i].cells.empty() ? unplaced : entries[i].left ? leavers : stayers).push_back(i);
    const int rankedCount = static_cast<int>(stayers.size() + leavers.size());

    Standings standings;
    standings.ranked = rankedCount;
    // Decided for each group on its own: leavers with fewer drives do not switch the stayers to
    // averages.
    standings.byAverage = drivesDiffer(entries, stayers);
    standings.leaversByAverage = drivesDiffer(entries, leavers);
    std::vector<DecidedBy> rule(entries.size(), DecidedBy::Points);
    std::vector<int> tie(entries.size(), 0);
    Ranker ranker(input, entries, std::move(keys));
    ranker.rank(stayers, standings.byAverage, rule, tie);
    ranker.rank(leavers, standings.leaversByAverage, rule, tie);

    // Leavers come after all stayers, whatever their points.
    std::vector<std::size_t> order = stayers;
    order.insert(order.end(), leavers.begin(), leavers.end());
    standings.rows.reserve(entries.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        Entry& e = entries[order[k]];
        StandingsRow row;
        // Equal tie numbers are adjacent in the order. Tie numbers 0, 1, 1, 2 give places 1, 2, 2,
        // 4, the shared place being copied from the row just added.
        const bool sameAsAbove = k > 0 && tie[order[k - 1]] == tie[order[k]];
        const bool sameAsBelow = k + 1 < order.size() && tie[order[k + 1]] == tie[order[k]];
        row.place = sameAsAbove ? standings.rows.back().place : static_cast<int>(k + 1);
        row.participant = e.participant;
        row.left = e.left;
        row.drives = static_cast<int>(e.cells.size());
        // Only the shown total is capped; the ranking and the average use the full sum.
        row.total = static_cast<int>(std::min<std::int64_t>(e.total, INT_MAX));
        row.average = e.counted > 0 ? static_cast<double>(e.total) / e.counted : 0.0;
        row.meetingPoints = pointsForPlace(row.place, rankedCount);
        row.decidedBy = rule[order[k]];
        row.shared = sameAsAbove || sameAsBelow;
        row.runOff = row.shared && row.place <= 3 && anyRaced;
        // Moved out last, after the number of drives has been read from it.
        row.cells = std::move(e.cells);
        standings.rows.push_back(std::move(row));
    }
    for (const std::size_t i : unplaced) {
        StandingsRow row;
        row.participant = entries[i].participant;
        row.left = entries[i].left;
        // One who left drives no more, whatever seats the heats to come still show.
        row.placing = seatToCome[i] && !row.left ? Placing::NoResultYet : Placing::DidNotDrive;
        standings.rows.push_back(std::move(row));
    }
    return standings;
}

std::string placeText(const StandingsRow& row)
{
    switch (row.placing) {
    case Placing::Ranked:
        // A shared second place reads "2=".
        return std::to_string(row.place) + (row.shared ? "=" : "");
    case Placing::NoResultYet:
        return "—";
    case Placing::DidNotDrive:
        return DidNotDriveText;
    }
    return {};
}

const char* decidedByText(DecidedBy rule)
{
    switch (rule) {
    case DecidedBy::Points:
        return "";
    case DecidedBy::CountBack:
        return "по лучшим местам";
    case DecidedBy::HeadToHead:
        return "по личным встречам";
    case DecidedBy::Shared:
        return "место поделено";
    }
    return "";
}

} // namespace tarvelon
