/*
 * Turns the rounds of a championship into one ranked table and prints it as text lines or CSV
 * rows. Names are decoded from UTF-8, tidied and folded into a key, and that key decides which
 * entries of different rounds are one person. buildSeason picks and orders the rounds, fills one
 * cell per person and round, drops the worst cells, then ranks by total, count-back and latest
 * common round. The printing functions read only the finished table, so each ranking decision is
 * stored in it beforehand. A separate part compares whole rounds heat by heat to find several
 * files of the same meeting.
 */
#include "engine/day/season.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace tarvelon {

namespace {

// A byte that starts no valid UTF-8 sequence stands for itself in this range
// (as Python's surrogate escapes do), so two different broken names stay apart.
constexpr char32_t EscapedByte = 0xDC00;

// Decoding does not fail: a byte that fits no sequence becomes one code point from 0xDC80 to
// 0xDCFF and reading resumes at the next byte. Real surrogates are rejected below, so that range
// can only mean an escaped byte and encode can restore it exactly.
std::u32string decode(const std::string& text)
{
    std::u32string out;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = byte(i);
        // The number of continuation bytes the lead byte announces, or -1 for a byte that cannot
        // lead. For 0xD0 the top three bits are 110, so one more byte follows.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        char32_t cp = extra == 0 ? lead : extra == 1 ? lead & 0x1Fu : extra == 2 ? lead & 0x0Fu : lead & 0x07u;
        // The bounds test comes before the loop reads ahead, so a sequence cut off by the end of
        // the text is treated as broken.
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const unsigned char next = byte(i + static_cast<std::size_t>(k));
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3Fu);
        }
        // Overlong forms and surrogates are not letters of any name.
        static constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000};
        // valid is tested first because extra may be -1 here, which must not index Least.
        if (valid && (cp < Least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (!valid) {
            // Only the lead byte is consumed. The bytes after it are tried again as leads of their
            // own, so a good letter behind a broken byte survives.
            out.push_back(EscapedByte + lead);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The inverse of decode: escaped bytes are written back raw, and this branch must stay ahead of
// the length branches, or such a byte would come out as a three-byte sequence.
std::string encode(const std::u32string& text)
{
    std::string out;
    for (const char32_t cp : text) {
        if (cp >= EscapedByte + 0x80 && cp <= EscapedByte + 0xFF) {
            out.push_back(static_cast<char>(cp - EscapedByte));
        } else if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// The no-break spaces count as blanks too, so a name pasted with U+00A0 between its words equals
// the one typed with a plain space.
bool isBlank(char32_t cp)
{
    return cp == U' ' || cp == U'\t' || cp == U'\n' || cp == U'\r' || cp == U'\v' || cp == U'\f' || cp == 0xA0 ||
           cp == 0x2007 || cp == 0x202F;
}

// Trims both ends and makes every inner run of blanks one space. A space is only remembered when a
// blank is met and is written before the next letter, so trailing blanks leave nothing behind.
std::u32string tidied(const std::u32string& text)
{
    std::u32string out;
    bool pendingSpace = false;
    for (const char32_t cp : text) {
        if (isBlank(cp)) {
            // False while nothing has been written yet, which is what removes leading blanks.
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out.push_back(U' ');
        pendingSpace = false;
        out.push_back(cp);
    }
    return out;
}

// Folds one code point to one code point, so the length of a text stays the same and
// foldedCodePoints can work in place. Letters outside the Latin and Cyrillic ranges below pass
// unchanged.
char32_t folded(char32_t cp)
{
    if (cp >= U'A' && cp <= U'Z')
        return cp + 0x20;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) // Latin-1 capitals, not the multiplication sign
        return cp + 0x20;
    if (cp >= 0x0410 && cp <= 0x042F) // А..Я
        return cp + 0x20;
    // No return here: Ё (0x0401) becomes ё (0x0451) and must go on to the next test, which turns
    // it into е (0x0435). So Ё, ё, Е and е all fold alike.
    if (cp >= 0x0400 && cp <= 0x040F) // Ѐ..Џ, Ё among them
        cp += 0x50;
    if (cp == 0x0451) // ё
        return 0x0435;
    return cp;
}

std::u32string foldedCodePoints(const std::string& name)
{
    std::u32string text = tidied(decode(name));
    std::transform(text.begin(), text.end(), text.begin(), folded);
    return text;
}

// Whether two different texts are one insertion, deletion or substitution apart.
bool oneEditApart(const std::u32string& a, const std::u32string& b)
{
    const std::u32string& longer = a.size() >= b.size() ? a : b;
    const std::u32string& shorter = a.size() >= b.size() ? b : a;
    // longer is chosen by size, so this unsigned subtraction cannot wrap.
    if (longer.size() - shorter.size() > 1)
        return false;
    // Finds the first difference at i; the rest must then match after skipping one letter. For
    // "ana" and "anna" i is 2, and "a" from index 2 of the shorter equals "a" from index 3 of the
    // longer. With equal lengths both sides skip a letter.
    const auto mismatch = std::mismatch(shorter.begin(), shorter.end(), longer.begin());
    const auto i = static_cast<std::size_t>(mismatch.first - shorter.begin());
    if (longer.size() == shorter.size())
        return i == shorter.size() || std::equal(shorter.begin() + static_cast<std::ptrdiff_t>(i) + 1, shorter.end(),
                                                 longer.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return std::equal(shorter.begin() + static_cast<std::ptrdiff_t>(i), shorter.end(),
                      longer.begin() + static_cast<std::ptrdiff_t>(i) + 1);
}

// Checks the form only: four digits, two and two, joined by hyphens. Fixed width with the year
// first is what lets buildSeason order dates by comparing them as plain text.
bool isIsoDate(const std::string& date)
{
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (date[i] < '0' || date[i] > '9')
            return false;
    return true;
}

// One championship participant while the table is being built. key is unique among people, folded
// is the same key as code points for oneEditApart, and name is the spelling to show. cells has one
// element per counted round, in table order.
struct Person {
    std::string key;
    std::u32string folded;
    std::string name;
    std::vector<SeasonCell> cells;
    std::vector<int> placeCounts; // [p] rounds finished in place p, dropped ones too
    int total = 0;
    SeasonRule decidedBy = SeasonRule::Total;
};

// More wins, then more second places, and so on.
bool countBackBetter(const Person& a, const Person& b)
{
    // The lists end at each person's worst place, so they differ in length; a place beyond the end
    // counts as 0. If neither of two people is better in this test, they are level on count-back.
    const std::size_t size = std::max(a.placeCounts.size(), b.placeCounts.size());
    for (std::size_t p = 1; p < size; ++p) {
        const int x = p < a.placeCounts.size() ? a.placeCounts[p] : 0;
        const int y = p < b.placeCounts.size() ? b.placeCounts[p] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

// The better place in the latest round both attended.
bool beatsInLatestRound(const Person& a, const Person& b)
{
    // Runs backwards from the last round and stops at the first one both attended, even when their
    // places there are equal: an older round is not consulted. With no common round neither beats
    // the other.
    for (std::size_t r = a.cells.size(); r-- > 0;) {
        if (a.cells[r].attended && b.cells[r].attended)
            return a.cells[r].place < b.cells[r].place;
    }
    return false;
}

using Tiers = std::vector<std::vector<std::size_t>>;

// Orders people level on total and count-back by the latest round: a pair
// compares directly; a larger group by how many of the others each beats,
// then again among those still level. A group nothing splits shares a place.
Tiers byLatestRound(const std::vector<Person>& people, const std::vector<std::size_t>& group)
{
    std::vector<int> wins(group.size(), 0);
    for (std::size_t i = 0; i < group.size(); ++i)
        for (std::size_t j = 0; j < group.size(); ++j)
            if (i != j && beatsInLatestRound(people[group[i]], people[group[j]]))
                ++wins[i];
    // Equal win counts split nothing, so the group shares a place. Three people who beat each
    // other in a circle have one win each and end here. This also ends the recursion: past this
    // point every level is smaller than the group.
    if (std::adjacent_find(wins.begin(), wins.end(), std::not_equal_to<>()) == wins.end())
        return {group};
    std::vector<std::size_t> order(group.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions in the group, not people, because wins is indexed by position. With wins 0,
    // 2, 0 the order becomes 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return wins[x] > wins[y]; });
    Tiers tiers;
    for (std::size_t from = 0; from < order.size();) {
        std::size_t to = from + 1;
        while (to < order.size() && wins[order[to]] == wins[order[from]])
            ++to;
        std::vector<std::size_t> level;
        for (std::size_t k = from; k < to; ++k)
            level.push_back(group[order[k]]);
        if (level.size() == 1) {
            tiers.push_back(level);
        } else {
            // People with the same number of wins are compared again among themselves only, since
            // wins over those already placed no longer matter.
            for (auto& tier : byLatestRound(people, level))
                tiers.push_back(std::move(tier));
        }
        from = to;
    }
    return tiers;
}

// Splits a sorted range into runs that `same` holds between neighbours.
template <typename Same>
Tiers runs(const std::vector<std::size_t>& sorted, Same same)
{
    // Each element is compared with the first of the current run, so same has to be a true
    // equivalence and the input sorted by the same criterion, otherwise equal elements would land
    // in separate runs.
    Tiers out;
    for (const std::size_t i : sorted) {
        if (out.empty() || !same(out.back().front(), i))
            out.emplace_back();
        out.back().push_back(i);
    }
    return out;
}

// Marks the worst cells as dropped and sums the rest into total. An absence uses up a drop: with
// 5, absent, 3, 8 and a count of 2, the absence and the 3 go and the total is 13. It only sets the
// marks and clears none, so it expects cells that have not been through it.
void dropWorst(Person& person, int count)
{
    std::vector<std::size_t> order(person.cells.size());
    std::iota(order.begin(), order.end(), 0);
    // Absent rounds first, then the fewest points; among equals the earlier round.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const SeasonCell& x = person.cells[a];
        const SeasonCell& y = person.cells[b];
        if (x.attended != y.attended)
            return !x.attended;
        return x.points < y.points;
    });
    // A negative count drops nothing, and a count above the number of rounds drops them all,
    // leaving a total of 0.
    const auto n = std::min(order.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t k = 0; k < n; ++k)
        person.cells[order[k]].dropped = true;
    person.total = 0;
    for (const SeasonCell& cell : person.cells)
        if (!cell.dropped)
            person.total += cell.points;
}

// Counts every byte that is not a UTF-8 continuation byte, which is one per code point. Using
// size() instead would count each Cyrillic letter twice and push the columns out of line.
std::size_t textWidth(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string padLeft(const std::string& text, std::size_t width)
{
    const std::size_t w = textWidth(text);
    return w >= width ? text : std::string(width - w, ' ') + text;
}

std::string padRight(const std::string& text, std::size_t width)
{
    const std::size_t w = textWidth(text);
    return w >= width ? text : text + std::string(width - w, ' ');
}

// The form check also guards the substr calls: "2024-03-09" is cut into "09.03.2024", while a
// shorter text could throw.
std::string shownDate(const std::string& date)
{
    if (!isIsoDate(date))
        return "без даты";
    return date.substr(8, 2) + "." + date.substr(5, 2) + "." + date.substr(0, 4);
}

// Built in place: GCC 12 warns falsely about "(" + std::string&&.
std::string bracketed(const std::string& text, char open, char close)
{
    std::string out(1, open);
    out += text;
    out += close;
    return out;
}

// An absence can be dropped as well and then shows as "(—)".
std::string cellText(const SeasonCell& cell)
{
    const std::string value = cell.attended ? std::to_string(cell.points) : "—";
    return cell.dropped ? bracketed(value, '(', ')') : value;
}

} // namespace

// The key that decides whether two spellings are one person: equal results mean the same name
// regardless of case, spacing and ё. It is meant for comparison; tidiedName gives the form to
// show.
std::string foldedName(const std::string& name)
{
    return encode(foldedCodePoints(name));
}

std::string tidiedName(const std::string& name)
{
    return encode(tidied(decode(name)));
}

// The stages depend on their order: rounds are chosen and sorted first, because cells are indexed
// by round position; then entries are collected, worst rounds dropped, people ranked, and rows
// written from the ranking.
SeasonTable buildSeason(const std::vector<SeasonRound>& rounds, const SeasonOptions& options)
{
    SeasonTable table;
    table.dropWorst = std::max(options.dropWorst, 0);
    table.title = tidiedName(options.title);
    // order[r] is the index in rounds of the table's round r. It must stay parallel to
    // table.rounds, as cells, unnamed and namesakes all use r.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        const bool unfinished = heatsWithoutResult(rounds[i]) > 0;
        // A date of another form is stored as empty, so it sorts and prints as no date. The input
        // index i travels with the round and is what restores order after the sort.
        const SeasonTable::Round round{rounds[i].title, isIsoDate(rounds[i].date) ? rounds[i].date : std::string(), i,
                                       tidiedName(rounds[i].name.empty() ? rounds[i].title : rounds[i].name),
                                       unfinished};
        if (unfinished && !options.countUnfinished) {
            table.leftOut.push_back(round);
            continue;
        }
        order.push_back(i);
        table.rounds.push_back(round);
    }
    if (!options.givenOrder) {
        // Undated rounds come first in their given order, then the dated ones from oldest to
        // newest. This order also defines which round is the latest for breaking ties.
        std::stable_sort(table.rounds.begin(), table.rounds.end(), [](const auto& a, const auto& b) {
            const bool da = !a.date.empty();
            const bool db = !b.date.empty();
            if (da != db)
                return !da;
            return da && a.date < b.date;
        });
        for (std::size_t r = 0; r < order.size(); ++r)
            order[r] = table.rounds[r].input;
    }
    table.unnamed.assign(order.size(), 0);

    // Every spelling of a merged person, and the shown one, lead to the shown one.
    std::map<std::string, std::string> mergedTo;
    // A spelling named in two merges follows the later one, since assignment overwrites. Entries
    // are looked up once, so a merge does not lead on into another merge.
    for (const NameMerge& merge : options.merges) {
        const std::string shown = tidiedName(merge.shown);
        if (shown.empty())
            continue;
        mergedTo[foldedName(shown)] = shown;
        for (const std::string& name : merge.names)
            mergedTo[foldedName(name)] = shown;
    }
    // A points table in the options replaces the points of the entries altogether. With a table of
    // 10, 6 the second place gets 6, while third place or a place below 1 gets 0.
    const auto pointsOf = [&](const SeasonEntry& entry) {
        if (options.points.empty())
            return entry.points;
        const auto place = static_cast<std::size_t>(entry.place);
        return entry.place >= 1 && place <= options.points.size() ? options.points[place - 1] : 0;
    };

    std::vector<Person> people;
    std::map<std::string, std::size_t> byKey;
    for (std::size_t r = 0; r < order.size(); ++r) {
        for (const SeasonEntry& entry : rounds[order[r]].entries) {
            std::string name = tidiedName(entry.name);
            if (name.empty()) {
                ++table.unnamed[r];
                continue;
            }
            // The merge has to happen before the key is made, so that all spellings of one person
            // reach the same key.
            if (const auto merged = mergedTo.find(foldedName(name)); merged != mergedTo.end())
                name = merged->second;
            const int points = pointsOf(entry);
            std::u32string key32 = foldedCodePoints(name);
            const std::string key = encode(key32);
            // emplace leaves an existing key alone and returns its index; for a new key the value
            // is the index the person is about to get, so the push_back must follow at once.
            auto [at, added] = byKey.emplace(key, people.size());
            if (added) {
                people.push_back({key, std::move(key32), name, std::vector<SeasonCell>(order.size()), {}, 0, {}});
            }
            Person& person = people[at->second];
            SeasonCell& cell = person.cells[r];
            // The key already has a result in this round. The pair is noted once per round and
            // name, however many entries repeat it, and one entry is kept: the smaller place
            // number, or with equal places the higher points. Places 4 and then 2 leave the 2.
            if (cell.attended) {
                const bool noted = std::any_of(table.namesakes.begin(), table.namesakes.end(), [&](const Namesake& n) {
                    return n.round == r && foldedName(n.name) == key;
                });
                if (!noted)
                    table.namesakes.push_back({r, name});
                if (entry.place > cell.place || (entry.place == cell.place && points <= cell.points))
                    continue;
            }
            cell = {true, false, entry.place, points};
            // Overwritten by each entry that is kept, so the spelling shown is that of the last
            // counted round the person attended.
            person.name = name;
        }
    }

    // Place counts take in every placed cell, while the total leaves out the dropped ones. Both
    // must be ready before the ranking below reads them.
    for (Person& person : people) {
        for (const SeasonCell& cell : person.cells) {
            if (!cell.attended || cell.place < 1)
                continue;
            const auto p = static_cast<std::size_t>(cell.place);
            if (person.placeCounts.size() <= p)
                person.placeCounts.resize(p + 1, 0);
            ++person.placeCounts[p];
        }
        dropWorst(person, table.dropWorst);
    }

    // Best total first; among those level, by count-back; names keep a shared
    // place's rows in a fixed order.
    std::vector<std::size_t> ranked(people.size());
    std::iota(ranked.begin(), ranked.end(), 0);
    std::stable_sort(ranked.begin(), ranked.end(), [&](std::size_t a, std::size_t b) {
        if (people[a].total != people[b].total)
            return people[a].total > people[b].total;
        // Asked in both directions because a single false could mean worse or level. Only those
        // level both ways fall through to the key, which is unique and so makes the order
        // complete.
        if (countBackBetter(people[a], people[b]) || countBackBetter(people[b], people[a]))
            return countBackBetter(people[a], people[b]);
        return people[a].key < people[b].key;
    });
    Tiers tiers;
    // Splits the ranking by total, then each level by count-back, then by latest round. decidedBy
    // records the step that settled a person's place; someone alone on a total keeps the default,
    // Total.
    for (const auto& level : runs(ranked, [&](std::size_t a, std::size_t b) { return people[a].total == people[b].total; })) {
        if (level.size() == 1) {
            tiers.push_back(level);
            continue;
        }
        const auto sameCountBack = [&](std::size_t a, std::size_t b) {
            return !countBackBetter(people[a], people[b]) && !countBackBetter(people[b], people[a]);
        };
        for (const auto& group : runs(level, sameCountBack)) {
            if (group.size() == 1) {
                people[group.front()].decidedBy = SeasonRule::CountBack;
                tiers.push_back(group);
                continue;
            }
            for (const auto& tier : byLatestRound(people, group)) {
                for (const std::size_t i : tier)
                    people[i].decidedBy = tier.size() == 1 ? SeasonRule::LatestRound : SeasonRule::Shared;
                tiers.push_back(tier);
            }
        }
    }

    int place = 1;
    for (const auto& tier : tiers) {
        for (const std::size_t i : tier) {
            Person& person = people[i];
            table.rows.push_back({place, person.name, person.cells, person.total, person.decidedBy,
                                  person.decidedBy == SeasonRule::Shared});
        }
        // Moves on by the number of people sharing, so tiers of 1, 2 and 1 people get places 1, 2,
        // 2 and 4.
        place += static_cast<int>(tier.size());
    }

    // Similar names in table order, pairs never in one meeting together.
    std::vector<std::size_t> byRow;
    for (const auto& tier : tiers)
        byRow.insert(byRow.end(), tier.begin(), tier.end());
    for (std::size_t x = 0; x < byRow.size(); ++x) {
        for (std::size_t y = x + 1; y < byRow.size(); ++y) {
            const Person& a = people[byRow[x]];
            const Person& b = people[byRow[y]];
            if (!oneEditApart(a.folded, b.folded))
                continue;
            bool together = false;
            // Two people seen in the same round cannot be one person spelled two ways, so such a
            // pair is not reported.
            for (std::size_t r = 0; r < order.size() && !together; ++r)
                together = a.cells[r].attended && b.cells[r].attended;
            if (!together)
                table.similar.push_back({a.name, b.name});
        }
    }
    return table;
}

// The seats give the number of heats, and results may be shorter: four seat lists with three
// results, one of them empty, make two missing. A round without heats has none missing and so
// counts as finished.
std::size_t heatsWithoutResult(const SeasonRound& round)
{
    std::size_t missing = 0;
    for (std::size_t h = 0; h < round.seats.size(); ++h)
        if (h >= round.results.size() || !round.results[h])
            ++missing;
    return missing;
}

std::string defaultRoundName(const std::string& title, const std::string& date, const std::string& fileName)
{
    const std::string tidied = tidiedName(title);
    if (!tidied.empty())
        return tidied;
    return shownDate(date) + " " + fileName;
}

// Names the lowest index of each group as the one copied. sameMeetings puts the fullest file
// first, hence the sort: a group 2, 0, 5 gives the copies 2 of 0 and 5 of 0.
std::vector<RoundCopy> roundCopies(const std::vector<SeasonRound>& rounds)
{
    std::vector<RoundCopy> copies;
    for (std::vector<std::size_t> group : sameMeetings(rounds)) {
        std::sort(group.begin(), group.end());
        for (std::size_t k = 1; k < group.size(); ++k)
            copies.push_back({group[k], group[0]});
    }
    std::sort(copies.begin(), copies.end(), [](const RoundCopy& a, const RoundCopy& b) { return a.round < b.round; });
    return copies;
}

// An empty key means an empty seat, so a driver without a name needs another one. The line break
// in front keeps it apart from real names, because folding turns line breaks into spaces.
std::string seatKey(int participant, const std::string& name)
{
    if (participant <= 0)
        return {};
    std::string key = foldedName(name);
    if (key.empty()) {
        key = '\n';
        key += std::to_string(participant);
    }
    return key;
}

namespace {

std::size_t resultCount(const SeasonRound& round)
{
    return static_cast<std::size_t>(
        std::count_if(round.results.begin(), round.results.end(), [](const auto& r) { return r.has_value(); }));
}

// Heats up to the last one with a result: those the file has raced.
std::size_t racedHeats(const SeasonRound& round)
{
    // A gap inside still counts as raced: with results in heats 1 and 3 of 4 the answer is 3. The
    // smaller of the two sizes keeps both lists indexable up to the returned count.
    for (std::size_t h = std::min(round.results.size(), round.seats.size()); h-- > 0;)
        if (round.results[h])
            return h + 1;
    return 0;
}

// Two identities settle the matter alone. Otherwise the file with fewer raced heats is taken as a
// possible earlier save: its raced heats must have the same seats in the other file, and results
// must agree wherever both have one.
bool oneMeeting(const SeasonRound& a, const SeasonRound& b)
{
    if (!a.id.empty() && !b.id.empty())
        return a.id == b.id;
    const bool aFewer = racedHeats(a) <= racedHeats(b);
    const SeasonRound& fewer = aFewer ? a : b;
    const SeasonRound& more = aFewer ? b : a;
    const std::size_t raced = racedHeats(fewer);
    // Without a raced heat there is nothing to compare, and equal seating alone is not taken as a
    // match.
    if (raced == 0 || more.seats.size() < raced)
        return false;
    for (std::size_t h = 0; h < raced; ++h) {
        if (fewer.seats[h] != more.seats[h])
            return false;
        const bool both = h < more.results.size() && fewer.results[h] && more.results[h];
        if (both && *fewer.results[h] != *more.results[h])
            return false;
    }
    return true;
}

} // namespace

// Each group lists the fullest file first and the others in input order; files that match no other
// are left out of the answer.
std::vector<std::vector<std::size_t>> sameMeetings(const std::vector<SeasonRound>& rounds)
{
    // Joined through any file that matches both, as an earlier save matches
    // each later one.
    std::vector<std::size_t> groupOf(rounds.size());
    std::iota(groupOf.begin(), groupOf.end(), 0);
    // Each file points towards another of its group, and the one pointing to itself is the root.
    const auto root = [&](std::size_t i) {
        while (groupOf[i] != i)
            i = groupOf[i];
        return i;
    };
    // The identity a group carries, by its root: a file without one that
    // matches two meetings by their heats must not make them one.
    std::vector<std::string> idOf(rounds.size());
    for (std::size_t i = 0; i < rounds.size(); ++i)
        idOf[i] = rounds[i].id;
    for (std::size_t i = 0; i < rounds.size(); ++i)
        for (std::size_t j = i + 1; j < rounds.size(); ++j) {
            const std::size_t ri = root(i);
            const std::size_t rj = root(j);
            if (ri == rj || !oneMeeting(rounds[i], rounds[j]))
                continue;
            // Example: a file without identity has joined meeting x and also matches a file of
            // meeting y. Its group already carries x, so the second join is refused.
            if (!idOf[ri].empty() && !idOf[rj].empty() && idOf[ri] != idOf[rj])
                continue;
            // The smaller index always becomes the root, so a root is the first file of its group.
            // The collecting loop below relies on this when it starts at first.
            const std::size_t joined = std::min(ri, rj);
            groupOf[std::max(ri, rj)] = joined;
            if (idOf[joined].empty())
                idOf[joined] = idOf[std::max(ri, rj)];
        }

    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t first = 0; first < rounds.size(); ++first) {
        if (root(first) != first)
            continue;
        std::vector<std::size_t> group;
        for (std::size_t i = first; i < rounds.size(); ++i)
            if (root(i) == first)
                group.push_back(i);
        if (group.size() < 2)
            continue;
        // max_element gives the first of equals.
        const auto kept = std::max_element(group.begin(), group.end(), [&](std::size_t x, std::size_t y) {
            return resultCount(rounds[x]) < resultCount(rounds[y]);
        });
        // Moves the kept file to the front and leaves the rest in order: 1, 4, 6 with 4 kept
        // becomes 4, 1, 6.
        std::rotate(group.begin(), kept, kept + 1);
        groups.push_back(std::move(group));
    }
    return groups;
}

std::string similarNamesText(const std::vector<SimilarNames>& similar)
{
    if (similar.empty())
        return {};
    std::string text = "Похожие имена: ";
    for (std::size_t i = 0; i < similar.size(); ++i)
        text += (i ? ", " : "") + similar[i].first + " — " + similar[i].second;
    return text + ".";
}

// Empty for Total, so the deciding column is filled only where a tie on points had to be broken or
// shared.
std::string seasonRuleText(SeasonRule rule)
{
    switch (rule) {
    case SeasonRule::Total:
        return {};
    case SeasonRule::CountBack:
        return "больше высоких мест";
    case SeasonRule::LatestRound:
        return "последний общий этап";
    case SeasonRule::Shared:
        return "место поделено";
    }
    return {};
}

std::string leftOutText(const SeasonTable& table)
{
    if (table.leftOut.empty())
        return {};
    std::string text = "Не окончены и не в зачете: ";
    for (std::size_t i = 0; i < table.leftOut.size(); ++i)
        text += (i ? ", «" : "«") + table.leftOut[i].name + "»";
    return text + ".";
}

// Builds every cell as text first, since column widths are known only after the last row; the
// second pass pads and joins them.
std::vector<std::string> seasonTextLines(const SeasonTable& table)
{
    std::vector<std::string> lines;
    if (!table.title.empty())
        lines.push_back(table.title);
    std::string summary = "Чемпионат: этапов " + std::to_string(table.rounds.size()) + ", участников " +
                          std::to_string(table.rows.size()) + ".";
    if (table.dropWorst > 0)
        summary += " Не в зачете худших этапов: " + std::to_string(table.dropWorst) + ".";
    lines.push_back(summary);
    const std::size_t numberWidth = std::to_string(table.rounds.size()).size();
    for (std::size_t r = 0; r < table.rounds.size(); ++r)
        lines.push_back(padLeft(std::to_string(r + 1), numberWidth + 2) + ". " + shownDate(table.rounds[r].date) +
                        "  " + table.rounds[r].name + (table.rounds[r].unfinished ? " (не окончен)" : ""));
    lines.emplace_back();

    // Columns as wide as their widest text, the headings included. Numbers
    // stand to the right, a dropped value's closing bracket hanging out past
    // the digits so that they stay in line.
    const std::size_t firstRound = 2;
    const std::size_t endRounds = firstRound + table.rounds.size();
    // A plain value gets a blank where a dropped one has its bracket: "12 " and "(12)", both set
    // to the right, keep their digits in the same columns.
    const auto roundCell = [](const std::string& text) {
        return !text.empty() && text.back() == ')' ? text : text + " ";
    };
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> heading{"Место", "Имя"};
    for (std::size_t r = 0; r < table.rounds.size(); ++r)
        heading.push_back(roundCell(std::to_string(r + 1)));
    heading.push_back("Итого");
    heading.push_back("Решило");
    cells.push_back(heading);
    for (const SeasonRow& row : table.rows) {
        std::vector<std::string> line{std::to_string(row.place), row.name};
        for (const SeasonCell& cell : row.rounds)
            line.push_back(roundCell(cellText(cell)));
        line.push_back(std::to_string(row.total));
        line.push_back(seasonRuleText(row.decidedBy));
        cells.push_back(std::move(line));
    }
    // Every line must have as many cells as the heading, because widths is sized from it; rows
    // meet this as buildSeason gives each person one cell per round.
    std::vector<std::size_t> widths(heading.size(), 0);
    for (const auto& line : cells)
        for (std::size_t c = 0; c < line.size(); ++c)
            widths[c] = std::max(widths[c], textWidth(line[c]));
    for (const auto& line : cells) {
        std::string text;
        for (std::size_t c = 0; c < line.size(); ++c) {
            const bool isText = c == 1 || c + 1 == line.size();
            const bool isNumber = c == 0 || (c >= firstRound && c < endRounds) || c == endRounds;
            std::string cell = isText ? padRight(line[c], widths[c]) : isNumber ? padLeft(line[c], widths[c]) : line[c];
            text += (c ? "  " : "") + cell;
        }
        // Padding the last column leaves blanks at the end of rows with a short or empty reason,
        // and they are removed here.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        lines.push_back(text);
    }
    lines.emplace_back();
    lines.push_back("В скобках — этапы не в зачете; «—» — не участвовал.");
    if (const std::string leftOut = leftOutText(table); !leftOut.empty())
        lines.push_back(leftOut);
    if (const std::string similar = similarNamesText(table.similar); !similar.empty())
        lines.push_back(similar);
    return lines;
}

// Returns bare fields without any quoting. An absence is an empty field even when dropped, and
// dropped points stand in square brackets, as in "[7]", so they differ from the counted ones.
std::vector<std::vector<std::string>> seasonCsvRows(const SeasonTable& table)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> heading{"place", "name"};
    for (std::size_t r = 0; r < table.rounds.size(); ++r)
        heading.push_back(table.rounds[r].name.empty() ? "round_" + std::to_string(r + 1) : table.rounds[r].name);
    heading.push_back("total");
    rows.push_back(std::move(heading));
    for (const SeasonRow& row : table.rows) {
        std::vector<std::string> line{std::to_string(row.place), row.name};
        for (const SeasonCell& cell : row.rounds) {
            if (!cell.attended)
                line.emplace_back();
            else
                line.push_back(cell.dropped ? bracketed(std::to_string(cell.points), '[', ']')
                                            : std::to_string(cell.points));
        }
        line.push_back(std::to_string(row.total));
        rows.push_back(std::move(line));
    }
    return rows;
}

} // namespace tarvelon
