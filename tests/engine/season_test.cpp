/*
 * Checks how a season table is built from rounds, how names are matched across them, and how
 * several files of one meeting are recognised. Most tests make rounds with small helpers, pass
 * them to buildSeason and compare the rows as short lines of text, so one string covers place,
 * name, cells, total and deciding rule. Tests that need heats and typed results build them through
 * meetingFile, whose seat keys and parsed results are what the matching of files compares. The
 * last tests cover the text and CSV output and the season document, whose merges become options
 * for the same table.
 */
#include "engine/day/season.h"
#include "engine/day/seasondocument.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace tarvelon {
namespace {

using Lines = std::vector<std::string>;

// Makes a round of entries alone, each being name, place and points. It has no seats or results,
// and such rounds count in the table without being marked as finished.
SeasonRound round(std::string date, std::vector<SeasonEntry> entries, std::string title = "Этап")
{
    SeasonRound made;
    made.title = std::move(title);
    made.date = std::move(date);
    made.entries = std::move(entries);
    return made;
}

// A row as one line: "place name: cells = total rule", cells "100", "(50)"
// dropped, "—" absent, "(—)" absent and dropped; rule T, C, L or S.
std::string rowText(const SeasonRow& row)
{
    std::string text = std::to_string(row.place) + " " + row.name + ":";
    for (const SeasonCell& cell : row.rounds) {
        const std::string value = cell.attended ? std::to_string(cell.points) : "—";
        text += " " + (cell.dropped ? "(" + value + ")" : value);
    }
    // Indexed by the numeric value of SeasonRule, so the letters must stand in the order of its
    // enumerators.
    const char rule[] = {'T', 'C', 'L', 'S'};
    text += " = " + std::to_string(row.total) + " " + rule[static_cast<int>(row.decidedBy)];
    // Every row that is turned into text also has its shared flag held against its rule, so all
    // tests that compare rows check this too.
    EXPECT_EQ(row.shared, row.decidedBy == SeasonRule::Shared) << text;
    return text;
}

Lines rowsOf(const SeasonTable& table)
{
    Lines rows;
    for (const SeasonRow& row : table.rows)
        rows.push_back(rowText(row));
    return rows;
}

SeasonOptions dropping(int worst)
{
    SeasonOptions options;
    options.dropWorst = worst;
    return options;
}

// One season and the rows it must give. The rounds are listed as a caller passes them, which need
// not be the order of their dates.
struct SeasonCase {
    const char* name;
    std::vector<SeasonRound> rounds;
    // The number of worst rounds left out for each person. It may be larger than the number of
    // rounds; then every cell is dropped and the totals are 0.
    int drop;
    // Cells run in the table's round order, not in the order the rounds were given.
    Lines rows;
};

// Rows are ranked by total, then by count-back of places over all rounds, dropped ones included,
// then by the latest round that both people attended. In the case where dropped rounds count, both
// totals are 100, but Анна's dropped win still puts her ahead of Борис with two second places.
// Whoever cannot be separated shares a place, and the places after it are skipped.
TEST(Season, TableOfCases)
{
    // When more than two are level, the latest round is compared pair by pair and the wins are
    // counted. In the circle Анна beats Борис, Борис beats Вера and Вера beats Анна, one win each,
    // so all three share place 1 and Глеб is fourth. In the case of a pair level on wins, Анна and
    // Борис have one win each and Вера none, so Вера is third and the two are compared again: in
    // April, the last round with both, Анна was first.
    const std::vector<SeasonCase> cases = {
        {"totals, rounds by date",
         {round("2026-06-01", {{"Анна", 2, 50}, {"Борис", 1, 100}}), round("2026-05-01", {{"Анна", 1, 100}, {"Борис", 2, 10}})},
         0,
         {"1 Анна: 100 50 = 150 T", "2 Борис: 10 100 = 110 T"}},
        {"the worst round dropped, an absence before any result",
         {round("2026-04-01", {{"Анна", 1, 100}, {"Борис", 2, 60}}),
          round("2026-05-01", {{"Анна", 3, 10}, {"Борис", 1, 100}, {"Вера", 2, 50}}),
          round("2026-06-01", {{"Анна", 1, 90}, {"Борис", 2, 80}})},
         1,
         {"1 Анна: 100 (10) 90 = 190 T", "2 Борис: (60) 100 80 = 180 T", "3 Вера: (—) 50 — = 50 T"}},
        {"an absence is dropped before a round that scored 0",
         {round("2026-04-01", {{"Анна", 2, 0}}), round("2026-05-01", {{"Борис", 1, 5}})},
         1,
         {"1 Борис: (—) 5 = 5 T", "2 Анна: 0 (—) = 0 T"}},
        {"dropping more rounds than there are leaves nothing",
         {round("2026-04-01", {{"Анна", 1, 100}, {"Борис", 2, 1}})},
         3,
         {"1 Анна: (100) = 0 C", "2 Борис: (1) = 0 C"}},
        {"level on total: more wins",
         {round("2026-04-01", {{"Анна", 2, 75}, {"Борис", 1, 100}}),
          round("2026-05-01", {{"Анна", 2, 75}, {"Борис", 3, 50}})},
         0,
         {"1 Борис: 100 50 = 150 C", "2 Анна: 75 75 = 150 C"}},
        {"level on total and wins: more second places",
         {round("2026-04-01", {{"Анна", 1, 100}, {"Борис", 1, 100}}),
          round("2026-05-01", {{"Анна", 4, 40}, {"Борис", 2, 20}}),
          round("2026-06-01", {{"Анна", 3, 10}, {"Борис", 4, 30}})},
         0,
         {"1 Борис: 100 20 30 = 150 C", "2 Анна: 100 40 10 = 150 C"}},
        {"count-back counts dropped rounds",
         {round("2026-04-01", {{"Анна", 1, 30}, {"Борис", 2, 60}}),
          round("2026-05-01", {{"Анна", 3, 100}, {"Борис", 2, 100}})},
         1,
         {"1 Анна: (30) 100 = 100 C", "2 Борис: (60) 100 = 100 C"}},
        {"then the better place in the latest round, input order aside",
         {round("2026-06-01", {{"Анна", 2, 75}, {"Борис", 1, 100}}),
          round("2026-05-01", {{"Анна", 1, 100}, {"Борис", 2, 75}})},
         0,
         {"1 Борис: 75 100 = 175 L", "2 Анна: 100 75 = 175 L"}},
        {"the latest round both attended, not the latest one",
         {round("2026-04-01", {{"Анна", 1, 100}, {"Борис", 2, 75}}),
          round("2026-05-01", {{"Анна", 2, 75}}),
          round("2026-06-01", {{"Борис", 1, 100}})},
         0,
         {"1 Анна: 100 75 — = 175 L", "2 Борис: 75 — 100 = 175 L"}},
        {"nothing tells them apart: a shared place, the next one skipped",
         {round("2026-04-01", {{"Борис", 1, 100}, {"Анна", 1, 100}, {"Вера", 3, 50}})},
         0,
         {"1 Анна: 100 = 100 S", "1 Борис: 100 = 100 S", "3 Вера: 50 = 50 T"}},
        {"three level: ordered by the latest round between each pair",
         {round("2026-04-01", {{"Анна", 1, 100}, {"Борис", 2, 60}, {"Вера", 3, 30}}),
          round("2026-05-01", {{"Анна", 3, 30}, {"Борис", 1, 100}, {"Вера", 2, 60}}),
          round("2026-06-01", {{"Анна", 2, 60}, {"Борис", 3, 30}, {"Вера", 1, 100}})},
         0,
         {"1 Вера: 30 60 100 = 190 L", "2 Анна: 100 30 60 = 190 L", "3 Борис: 60 100 30 = 190 L"}},
        {"three level in a circle share, the fourth keeps its own",
         {round("2026-04-01", {{"Анна", 1, 100}, {"Борис", 2, 60}}),
          round("2026-05-01", {{"Борис", 1, 100}, {"Вера", 2, 60}}),
          round("2026-06-01", {{"Вера", 1, 100}, {"Анна", 2, 60}, {"Глеб", 3, 1}})},
         0,
         {"1 Анна: 100 — 60 = 160 S", "1 Борис: 60 100 — = 160 S", "1 Вера: — 60 100 = 160 S",
          "4 Глеб: — — 1 = 1 T"}},
        {"count-back puts one of three ahead, the latest round orders the other two",
         {round("2026-04-01", {{"Анна", 1, 80}, {"Борис", 2, 100}, {"Вера", 3, 60}}),
          round("2026-05-01", {{"Анна", 1, 80}, {"Вера", 2, 100}, {"Борис", 3, 60}})},
         0,
         {"1 Анна: 80 80 = 160 C", "2 Вера: 60 100 = 160 L", "3 Борис: 100 60 = 160 L"}},
        {"a pair level on wins over the group is ordered again between the two",
         // Анна beat Борис last, Борис beat Вера last, Анна and Вера tied last.
         {round("2026-01-01", {{"Глеб", 1, 5}, {"Анна", 2, 25}, {"Вера", 2, 25}}),
          round("2026-02-01", {{"Борис", 1, 25}, {"Анна", 2, 25}}),
          round("2026-03-01", {{"Вера", 1, 25}, {"Борис", 2, 25}}),
          round("2026-04-01", {{"Анна", 1, 25}, {"Борис", 2, 25}}),
          round("2026-05-01", {{"Борис", 1, 25}, {"Вера", 2, 25}}),
          round("2026-06-01", {{"Анна", 1, 25}, {"Вера", 1, 25}})},
         0,
         {"1 Анна: 25 25 — 25 — 25 = 100 L", "2 Борис: — 25 25 25 25 — = 100 L", "3 Вера: 25 — 25 — 25 25 = 100 L",
          "4 Глеб: 5 — — — — — = 5 T"}},
        {"names match with blanks, case and ё; the latest spelling shows",
         {round("2026-04-01", {{"  Пётр   ИВАНОВ ", 1, 100}, {"john SMITH", 2, 50}}),
          round("2026-05-01", {{"петр иванов", 2, 50}, {"John  Smith", 1, 100}}),
          round("", {{"ПЕТР Иванов", 1, 7}})},
         0,
         {"1 петр иванов: 7 100 50 = 157 T", "2 John Smith: — 50 100 = 150 T"}},
    };
    // The trace names the case in each failure inside the loop, including the one that rowText
    // itself can report.
    for (const SeasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowsOf(buildSeason(c.rounds, dropping(c.drop))), c.rows);
    }
}

TEST(Season, UndatedRoundsComeFirstInTheOrderGiven)
{
    // A date that is not in year-month-day form counts as no date: 31.05.2026 sorts with the empty
    // one and comes out empty, hence the blank at the end of its expected line. The two April
    // rounds share a date and keep the order they were given in.
    const SeasonTable table = buildSeason({round("2026-05-01", {}, "Май"), round("", {}, "Без даты 1"),
                                           round("2026-04-01", {}, "Апрель"), round("31.05.2026", {}, "Без даты 2"),
                                           round("2026-04-01", {}, "Апрель 2")});
    Lines titles;
    std::vector<std::size_t> inputs;
    for (const auto& r : table.rounds) {
        titles.push_back(r.title + " " + r.date);
        // The index of the round in the vector passed in, which lets a caller trace a sorted
        // column back to its source.
        inputs.push_back(r.input);
    }
    EXPECT_EQ(titles, (Lines{"Без даты 1 ", "Без даты 2 ", "Апрель 2026-04-01", "Апрель 2 2026-04-01",
                             "Май 2026-05-01"}));
    EXPECT_EQ(inputs, (std::vector<std::size_t>{1, 3, 2, 4, 0}));
}

TEST(Season, FoldsRussianAndLatinLettersOnly)
{
    // Folding lowers the case, turns ё into е, trims the ends and makes one blank of each run of
    // tabs, newlines, ordinary or no-break spaces. Bytes that do not form a character pass through
    // unchanged, even next to a letter that is folded.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдеежзийклмнопрстуфхцчшщъыьэюя"},
        {"ёлка Ёлка елка", "елка елка елка"},
        {"ABCXYZ abcxyz 09", "abcxyz abcxyz 09"},
        {"ÀÉÖØÞ ×", "àéöøþ ×"},        // Latin-1 capitals, not the multiplication sign
        {"ЇІЄЎ", "їієў"},             // the rest of the Cyrillic capitals' first block
        {"\t Анна\u00A0 \n Мария  ", "анна мария"},
        {"Ω ẞ 中", "Ω ẞ 中"},          // others are left alone
        {"A\xFF\xD0", "a\xFF\xD0"},   // broken bytes kept as they are
        {"\xD0\x81", "е"},            // Ё split over two bytes
        {"", ""},
    };
    for (const auto& [text, folded] : cases)
        EXPECT_EQ(foldedName(text), folded) << text;
    // If broken bytes were all replaced by one substitute, two different unreadable names would
    // become the same person.
    EXPECT_NE(foldedName("\xFF"), foldedName("\xFE"));
    // Tidying touches only the blanks; the case and the ё stay, so the result is fit to be shown.
    EXPECT_EQ(tidiedName("  Пётр \t Иванов "), "Пётр Иванов");
}

TEST(Season, SimilarNamesAreListedNotMerged)
{
    // The three rounds hold 11 entries, and only Иванов Пётр and Иванов Петр fold to one name,
    // which leaves 10 rows. Сидорова and Сидров are each one letter from Сидоров, but not from
    // each other, so they make two pairs and not three.
    const SeasonTable table = buildSeason({
        round("2026-04-01", {{"Иванов Пётр", 1, 100}, {"Smith", 2, 50}, {"Петрова", 3, 30}, {"Петров", 4, 20}}),
        round("2026-05-01", {{"Иванов Петр", 1, 100}, {"Smyth", 2, 50}, {"Сидоров", 3, 10}}),
        round("2026-06-01", {{"Иванова Петр", 1, 100}, {"Smithe", 2, 50}, {"Сидорова", 4, 5}, {"Сидров", 5, 1}}),
    });
    // ё = е merges; one substitution, insertion or deletion is similar; two
    // names in one meeting are two people (Петров, Петрова); Smyth and
    // Smithe are two letters apart.
    ASSERT_EQ(table.rows.size(), 10u);
    // Each pair is listed once, in the order of the names, and shows the spelling used in the
    // table.
    Lines similar;
    for (const SimilarNames& pair : table.similar)
        similar.push_back(pair.first + " / " + pair.second);
    EXPECT_EQ(similar, (Lines{"Иванов Петр / Иванова Петр", "Smith / Smithe", "Smith / Smyth",
                              "Сидоров / Сидорова", "Сидоров / Сидров"}));
    EXPECT_EQ(similarNamesText({{"А", "Б"}, {"В", "Г"}}), "Похожие имена: А — Б, В — Г.");
    EXPECT_EQ(similarNamesText({}), "");
}

TEST(Season, NamesakesInOneMeetingAndEntriesWithoutNames)
{
    // The May round has two entries that fold to one name and two that are blank. It is given
    // first but sorts second, so the numbers checked below tell the table's order from the order
    // given.
    const SeasonTable table = buildSeason({
        round("2026-05-01", {{"Анна", 3, 50}, {"", 1, 100}, {" анна", 2, 75}, {"  ", 4, 1}}),
        round("2026-04-01", {{"Анна", 1, 100}}),
    });
    // Only one of the two May entries counts, the one with second place and 75 points. The total
    // is 100 + 75 and not 100 + 75 + 50, and that entry's spelling is the one shown.
    EXPECT_EQ(rowsOf(table), (Lines{"1 анна: 100 75 = 175 T"}));
    ASSERT_EQ(table.namesakes.size(), 1u);
    // The round is its position in the sorted table: April is 0 and May is 1, although May was
    // given first.
    EXPECT_EQ(table.namesakes[0].round, 1u);
    EXPECT_EQ(foldedName(table.namesakes[0].name), "анна");
    // Holds one count for each round in table order, with 0 for a round where everybody has a
    // name.
    EXPECT_EQ(table.unnamed, (std::vector<int>{0, 2}));
}

// A meeting file as the season reads it: heats of participant numbers, names
// by number, and a typed result for the first heats (nullptr: none).
SeasonRound meetingFile(const std::vector<std::vector<int>>& heats, const std::vector<std::string>& names,
                        const std::vector<const char*>& typed)
{
    SeasonRound file = round("2026-05-01", {}, "");
    for (const auto& heat : heats) {
        std::vector<std::string> seats;
        // Participant numbers start at 1 and the names at index 0. A number past the end of the
        // list gets an empty name, so its seat is then known by the number alone.
        for (const int p : heat)
            seats.push_back(seatKey(p, p >= 1 && static_cast<std::size_t>(p) <= names.size() ? names[p - 1] : ""));
        file.seats.push_back(std::move(seats));
    }
    // There may be fewer typed results than heats, and the heats after the last one have none.
    // There must not be more, because heats[h] is read for each of them.
    for (std::size_t h = 0; h < typed.size(); ++h) {
        // An empty element keeps the later results lined up with their heats.
        if (!typed[h]) {
            file.results.emplace_back();
            continue;
        }
        // The result is parsed against the seats of its own heat. If parsing fails, the check
        // below reports the text and std::get then throws, so the test does not go on with a wrong
        // file.
        const auto parsed = parseResult(typed[h], HeatSeats{heats[h]});
        EXPECT_TRUE(std::holds_alternative<ParsedResult>(parsed)) << typed[h];
        file.results.emplace_back(std::get<ParsedResult>(parsed).result);
    }
    return file;
}

TEST(Season, FilesOfOneMeetingAreFoundByTheirRacedHeats)
{
    const std::vector<std::string> names = {"Анна", "Борис", "Вера", "Гоша"};
    const std::vector<std::vector<int>> plan = {{1, 2}, {3, 4}, {1, 3}, {2, 4}};
    // Shares its first two heats with the plan and differs from the third on. A file raced for two
    // heats under the old plan therefore still matches it, while one raced for four does not.
    const std::vector<std::vector<int>> replanned = {{1, 2}, {3, 4}, {2, 3}, {1, 3}};
    const SeasonRound two = meetingFile(plan, names, {"1 2", "2 1"});
    const SeasonRound all = meetingFile(plan, names, {"1 2", "2 1", "1 2", "1 2"});
    const SeasonRound afterReplan = meetingFile(replanned, names, {"1 2", "2 1", "2 1"});
    // The same people in the same seats under other spellings, and unnamed.
    const SeasonRound respelled = meetingFile(plan, {"АННА", "борис", "Вера ", "Гоша"}, {"1 2"});
    const SeasonRound unnamed = meetingFile(plan, {}, {"1 2", "2 1"});
    // Another meeting of the same four: another grid, or the same grid raced otherwise.
    const SeasonRound otherGrid = meetingFile({{2, 3}, {1, 4}, {1, 2}, {3, 4}}, names, {"1 2"});
    const SeasonRound otherResult = meetingFile(plan, names, {"2 1"});
    const SeasonRound otherPerson = meetingFile(plan, {"Анна", "Борис", "Вера", "Дина"}, {"1 2", "2 1"});
    // Without a result there is no raced heat to compare, so even the same plan and names are not
    // enough for a match.
    const SeasonRound unraced = meetingFile(plan, names, {});

    using Groups = std::vector<std::vector<std::size_t>>;
    // Each group lists indexes into files, the one with the most results first and the others in
    // the order given. In the chained case the files hold 1, 4 and 2 results, which gives {1, 0,
    // 2}. A file that matches no other is not listed, so an empty list means that nothing matched.
    const struct {
        const char* name;
        std::vector<SeasonRound> files;
        Groups groups;
    } cases[] = {
        {"an earlier save: the one with more results first", {two, all}, {{1, 0}}},
        {"an earlier save before a change of lineup", {afterReplan, two}, {{0, 1}}},
        {"saves chained through the earliest", {respelled, all, two}, {{1, 0, 2}}},
        {"equal files: the first given", {two, two}, {{0, 1}}},
        {"numbers of unnamed participants", {unnamed, meetingFile(plan, {}, {"1 2"})}, {{0, 1}}},
        {"another grid", {two, otherGrid}, {}},
        {"another result", {two, otherResult}, {}},
        {"another person", {two, otherPerson}, {}},
        {"named and unnamed", {two, unnamed}, {}},
        {"a file without a result matches nothing", {unraced, two}, {}},
        {"after a change of lineup the later heats differ", {afterReplan, all}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sameMeetings(c.files), c.groups) << c.name;
}

// Takes the file by value, so the shared constants below can be given different identities in one
// case after another.
SeasonRound withId(SeasonRound file, std::string id)
{
    file.id = std::move(id);
    return file;
}

// Identities decide first. Two files with the same one belong together whatever they hold, and two
// with different ones stay apart even when equal. The raced heats are compared only when at least
// one file has no identity.
TEST(Season, FilesOfOneMeetingAreFoundByTheirIdentity)
{
    const std::vector<std::string> names = {"Анна", "Борис", "Вера", "Гоша"};
    const std::vector<std::vector<int>> plan = {{1, 2}, {3, 4}, {1, 3}, {2, 4}};
    const std::string a(32, 'a');
    const std::string b(32, 'b');
    const SeasonRound two = meetingFile(plan, names, {"1 2", "2 1"});
    const SeasonRound all = meetingFile(plan, names, {"1 2", "2 1", "1 2", "1 2"});
    const SeasonRound unraced = meetingFile(plan, names, {});
    const SeasonRound otherResult = meetingFile(plan, names, {"2 1"});
    const SeasonRound otherGrid = meetingFile({{2, 3}, {1, 4}, {1, 2}, {3, 4}}, names, {"1 2"});

    using Groups = std::vector<std::vector<std::size_t>>;
    // The order inside a group again follows the number of results: a file saved before the first
    // result comes after one with two. In the last case the middle file has no identity and its
    // heat fits both neighbours. It joins the first, and the third is left alone and unlisted, so
    // that two different identities do not end up in one group.
    const struct {
        const char* name;
        std::vector<SeasonRound> files;
        Groups groups;
    } cases[] = {
        {"same identity, an earlier save", {withId(two, a), withId(all, a)}, {{1, 0}}},
        // Heats alone cannot tell these: nothing raced, or the results differ.
        {"same identity, saved before the first result", {withId(unraced, a), withId(two, a)}, {{1, 0}}},
        {"same identity, a result corrected since", {withId(otherResult, a), withId(two, a)}, {{1, 0}}},
        {"same identity, whatever the grid", {withId(two, a), withId(otherGrid, a)}, {{0, 1}}},
        {"different identities, the same heats and results", {withId(two, a), withId(all, b)}, {}},
        {"different identities, equal files", {withId(two, a), withId(two, b)}, {}},
        {"one without an identity: by the heats", {two, withId(all, a)}, {{1, 0}}},
        {"one without an identity, other heats", {otherGrid, withId(two, a)}, {}},
        {"an older file matching two meetings joins only the first",
         {withId(two, a), meetingFile(plan, names, {"1 2"}), withId(all, b)},
         {{0, 1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sameMeetings(c.files), c.groups) << c.name;
}

// A season whose rounds are given out of date order, with one worst round dropped. Анна and Пётр
// Иванов both reach 150 with one win each, and Анна's two second places against his one decide it.
// Bob and Bobb are one letter apart and never enter the same round, so they give the notice of
// similar names.
SeasonTable smallSeason()
{
    return buildSeason({round("2026-05-16", {{"Пётр Иванов", 1, 100}, {"Анна", 2, 1}, {"Bobb", 3, 1}},
                              "Кубок клуба, 2 этап"),
                        round("2026-04-12", {{"Анна", 1, 100}, {"Пётр Иванов", 2, 50}, {"Bob", 3, 1}},
                              "Кубок клуба, 1 этап"),
                        round("2026-06-20", {{"Bob", 1, 100}, {"Анна", 2, 50}}, "Финал")},
                       dropping(1));
}

TEST(Season, TextLinesAlignTheColumns)
{
    // Columns are padded by characters and not by bytes, or the Cyrillic names would push their
    // rows out of line with Bob. The last column is filled only where something other than the
    // total decided the place. Dates are turned from year-month-day to day.month.year.
    const Lines expected = {
        "Чемпионат: этапов 3, участников 4. Не в зачете худших этапов: 1.",
        "  1. 12.04.2026  Кубок клуба, 1 этап",
        "  2. 16.05.2026  Кубок клуба, 2 этап",
        "  3. 20.06.2026  Финал",
        "",
        "Место  Имя            1     2     3   Итого  Решило",
        "    1  Анна         100    (1)   50     150  больше высоких мест",
        "    2  Пётр Иванов   50   100    (—)    150  больше высоких мест",
        "    3  Bob            1    (—)  100     101",
        "    4  Bobb          (—)    1     —       1",
        "",
        "В скобках — этапы не в зачете; «—» — не участвовал.",
        "Похожие имена: Bob — Bobb.",
    };
    EXPECT_EQ(seasonTextLines(smallSeason()), expected);
}

TEST(Season, CsvRows)
{
    // A dropped result stands in square brackets, while an absence is an empty cell whether it was
    // dropped or not: the empty cell of Пётр Иванов is his dropped round, and the last one of Bobb
    // is not. The columns follow the dates, as in the text.
    const std::vector<Lines> expected = {
        {"place", "name", "Кубок клуба, 1 этап", "Кубок клуба, 2 этап", "Финал", "total"},
        {"1", "Анна", "100", "[1]", "50", "150"},
        {"2", "Пётр Иванов", "50", "100", "", "150"},
        {"3", "Bob", "1", "", "100", "101"},
        {"4", "Bobb", "", "1", "", "1"},
    };
    EXPECT_EQ(seasonCsvRows(smallSeason()), expected);
}

TEST(Season, MergedSpellingsAreOnePersonUnderTheSpellingChosen)
{
    SeasonOptions options;
    // The first name is the one to show and the list holds the spellings that join it. They are
    // compared folded, so the doubled blank and the capitals in the rounds below still match.
    options.merges = {{"Иванов Пётр", {"Иваноф Петр"}}};
    const SeasonTable table = buildSeason({round("2026-04-01", {{"иванов петр", 1, 100}, {"Анна", 2, 50}}),
                                           round("2026-05-01", {{"Иваноф  Петр", 2, 50}, {"Анна", 1, 100}}),
                                           round("2026-06-01", {{"ИВАНОВ ПЕТР", 1, 100}})},
                                          options);
    // The latest spelling would be "ИВАНОВ ПЕТР"; the one-letter notice is gone with the merge.
    EXPECT_EQ(rowsOf(table), (Lines{"1 Иванов Пётр: 100 50 100 = 250 T", "2 Анна: 50 100 — = 150 T"}));
    EXPECT_TRUE(table.similar.empty());
    // The same two spellings without the merge stay two people and give one notice, which shows
    // that the merge is what removed it above.
    const SeasonTable unmerged = buildSeason({round("2026-04-01", {{"иванов петр", 1, 100}}),
                                              round("2026-05-01", {{"Иваноф Петр", 1, 100}})});
    EXPECT_EQ(unmerged.rows.size(), 2u);
    EXPECT_EQ(unmerged.similar.size(), 1u);
}

TEST(Season, UnfinishedRoundsCountOnlyByChoice)
{
    const std::vector<std::string> names = {"Анна", "Борис"};
    const std::vector<std::vector<int>> plan = {{1, 2}, {2, 1}};
    // The names and heats are shared, and the number of typed results alone makes the difference:
    // both of the two heats here, only the first in the unfinished round.
    SeasonRound finished = meetingFile(plan, names, {"1 2", "2 1"});
    finished.entries = {{"Анна", 1, 100}, {"Борис", 2, 50}};
    finished.name = "Весна";
    SeasonRound unfinished = meetingFile(plan, names, {"1 2"});
    unfinished.date = "2026-06-01";
    unfinished.entries = {{"Борис", 1, 100}, {"Анна", 2, 50}};
    unfinished.title = "Лето";
    EXPECT_EQ(heatsWithoutResult(finished), 0u);
    EXPECT_EQ(heatsWithoutResult(unfinished), 1u);

    // With the default options a round that lacks a result gives neither a column nor points, and
    // it is listed in leftOut instead of vanishing silently.
    const SeasonTable left = buildSeason({finished, unfinished});
    EXPECT_EQ(rowsOf(left), (Lines{"1 Анна: 100 = 100 T", "2 Борис: 50 = 50 T"}));
    ASSERT_EQ(left.leftOut.size(), 1u);
    // This round was given only a title, and the title serves as its name. The finished one has a
    // name of its own, which the text below shows.
    EXPECT_EQ(left.leftOut[0].name, "Лето");
    EXPECT_EQ(leftOutText(left), "Не окончены и не в зачете: «Лето».");

    SeasonOptions counting;
    counting.countUnfinished = true;
    const SeasonTable counted = buildSeason({finished, unfinished}, counting);
    // Counting the second round changes the order. Both now have 150 with one win and one second
    // place, so the latest round decides, and Борис won it.
    EXPECT_EQ(rowsOf(counted), (Lines{"1 Борис: 50 100 = 150 L", "2 Анна: 100 50 = 150 L"}));
    EXPECT_TRUE(counted.leftOut.empty());
    const Lines text = seasonTextLines(counted);
    EXPECT_EQ(text[1], "  1. 01.05.2026  Весна");
    EXPECT_EQ(text[2], "  2. 01.06.2026  Лето (не окончен)");
}

TEST(Season, ADocumentKeepsItsOrderTitleNamesAndPoints)
{
    // June is given before May, and the points entered here differ from those in the options, so a
    // table that sorted by date or kept the entered points would fail.
    SeasonRound june = round("2026-06-01", {{"Анна", 1, 100}, {"Борис", 2, 90}}, "Июнь");
    SeasonRound may = round("2026-05-01", {{"Борис", 1, 100}, {"Анна", 3, 10}}, "");
    may.name = "Майский этап";
    SeasonOptions options;
    options.givenOrder = true;
    options.title = "  Кубок  клуба ";
    // Replaces the points in the entries by place: 25 for the first and 18 for the second. Борис
    // gets 18 + 25 = 43, and Анна gets 25 + 0 because her third place has no points in the list.
    options.points = {25, 18};
    const SeasonTable table = buildSeason({june, may}, options);
    // Points by place: the third place is past the list.
    EXPECT_EQ(rowsOf(table), (Lines{"1 Борис: 18 25 = 43 T", "2 Анна: 25 0 = 25 T"}));
    // The title given stands in place of the usual first line, with its blanks tidied.
    EXPECT_EQ(seasonTextLines(table)[0], "Кубок клуба");
    EXPECT_EQ(seasonCsvRows(table)[0], (Lines{"place", "name", "Июнь", "Майский этап", "total"}));
    EXPECT_EQ(buildSeason({june, may}).rounds[0].name, "Майский этап") << "without a document: by date";

    // A title wins when there is one, with its blanks trimmed. Without it the name is made from
    // the date and the file name, and a missing date is put into words.
    EXPECT_EQ(defaultRoundName(" Кубок ", "2026-05-01", "a.tarvelon"), "Кубок");
    EXPECT_EQ(defaultRoundName("", "2026-05-01", "a.tarvelon"), "01.05.2026 a.tarvelon");
    EXPECT_EQ(defaultRoundName("", "", "a.tarvelon"), "без даты a.tarvelon");
}

TEST(Season, ARoundThatRepeatsAnotherRoundsMeetingIsACopy)
{
    const std::vector<std::string> names = {"Анна", "Борис", "Вера", "Гоша"};
    const std::vector<std::vector<int>> plan = {{1, 2}, {3, 4}, {1, 3}, {2, 4}};
    const SeasonRound all = meetingFile(plan, names, {"1 2", "2 1", "1 2", "1 2"});
    const SeasonRound earlier = meetingFile(plan, names, {"1 2", "2 1"});
    const SeasonRound other = meetingFile({{2, 3}, {1, 4}, {1, 2}, {3, 4}}, names, {"1 2"});
    const std::string id(32, 'c');
    // Reduces each copy to a pair of indexes: the round that repeats, then the round it repeats.
    const auto copies = [](const std::vector<SeasonRound>& rounds) {
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        for (const RoundCopy& copy : roundCopies(rounds))
            pairs.emplace_back(copy.round, copy.of);
        return pairs;
    };
    using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
    // The later round is the copy, whichever holds more results.
    EXPECT_EQ(copies({other, all, earlier}), (Pairs{{2, 1}}));
    // Both later rounds point to the first one, not the last to the one before it. Unlike in
    // sameMeetings, the round with fewer results stays the original here, because the order of the
    // rounds decides.
    EXPECT_EQ(copies({earlier, other, all, all}), (Pairs{{2, 0}, {3, 0}}));
    // The two grids differ, so without the shared identity they would not be taken for one
    // meeting, as the next check shows.
    EXPECT_EQ(copies({withId(other, id), withId(all, id)}), (Pairs{{1, 0}})) << "the same identity";
    EXPECT_EQ(copies({other, all}), Pairs{});
}

// Each confirmed pair goes through withMerge, which returns the changed document. A pair that
// touches a merge already there extends it instead of opening a second one for the same person.
TEST(Season, ConfirmedNoticesGrowOneMergePerPerson)
{
    SeasonDocument season;
    season = withMerge(season, {"Иванов Пётр", "Иваноф Пётр"});
    season = withMerge(season, {"Иваноф Пётр", "Иваноф Петр"}); // ё = е: already held
    // The known name comes second here and in another spelling. It still folds to Иванов Пётр, so
    // Иванова Пётр joins that merge and its shown name does not change.
    season = withMerge(season, {"Иванова Пётр", "иванов петр"});
    // Neither name belongs to an earlier merge, so this pair opens the second one, with its first
    // name as the one to show.
    season = withMerge(season, {"Smith", "Smyth"});
    ASSERT_EQ(season.merges.size(), 2u);
    EXPECT_EQ(season.merges[0], (NameMerge{"Иванов Пётр", {"Иваноф Пётр", "Иванова Пётр"}}));
    EXPECT_EQ(season.merges[1], (NameMerge{"Smith", {"Smyth"}}));
    // A season document always keeps its own order of rounds, so the options ask for the given
    // order even though nothing here set it.
    const SeasonOptions options = seasonOptionsOf(season);
    EXPECT_TRUE(options.givenOrder);
    EXPECT_EQ(options.merges, season.merges);
}

} // namespace
} // namespace tarvelon
