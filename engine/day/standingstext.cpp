/*
 * Turns computed standings into screen lines, run-off notes and CSV rows, without ranking anything
 * again. standingsText builds the whole table as strings first, because column widths are known
 * only once every cell exists, then pads the rows and appends the notes. resultsCsvRows goes back
 * to the heat results and works out places and points from them, while standingsCsvRows reads the
 * finished rows.
 */
#include "engine/day/standings.h"

#include "engine/day/participantname.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tarvelon {

namespace {

// Characters of UTF-8 text, so Russian names line up like Latin ones.
std::size_t charCount(const std::string& text)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so each character counts
    // once, by its first byte: "Имя" is 6 bytes but 3 characters.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Two decimals by integer arithmetic: printf would take the separator from
// the C locale, which a Qt program sets from the user's.
std::string decimalText(double value, char separator)
{
    // Rounding to whole hundredths comes before the split, so a carry reaches the whole part:
    // 2.999 becomes 300 and prints as 3.00.
    const long long hundredths = std::llround(value * 100.0);
    const long long whole = std::llabs(hundredths);
    std::string text = hundredths < 0 ? "-" : "";
    text += std::to_string(whole / 100);
    text += separator;
    const long long rest = whole % 100;
    // Without the zero, 7.05 (705 hundredths, rest 5) would read as 7.5.
    if (rest < 10)
        text += '0';
    text += std::to_string(rest);
    return text;
}

// The number has a column of its own.
std::string nameOf(const std::vector<std::string>& names, int participant)
{
    return participantDisplayName(names, participant, NameForm::NameOnly);
}

// Place 2 in heat 3 for 6 points gives "3:2/6", or "(3:2/6)" when dropped. A mark, when there is
// one, stands where the place would be.
std::string cellText(const HeatCell& cell)
{
    const std::string_view mark = markTyped(cell.mark);
    std::string text = std::to_string(cell.heat) + ":"
                       + (mark.empty() ? std::to_string(cell.place) : std::string(mark)) + "/"
                       + std::to_string(cell.points);
    return cell.dropped ? "(" + text + ")" : text;
}

// `last` replaces the comma before the final number: 3, 5, 7 with " и " gives "3, 5 и 7". A single
// number gets no separator.
std::string listText(const std::vector<int>& numbers, const char* last)
{
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += i + 1 == numbers.size() ? last : ", ";
        text += std::to_string(numbers[i]);
    }
    return text;
}

// The two average lines are tested apart because those who stayed and those who left may be ranked
// by different measures.
std::vector<std::string> rulesText(const StandingsInput& input, const Standings& standings)
{
    std::vector<std::string> lines;
    if (input.rules.pointsList.empty())
        lines.push_back("Очки в заезде: число машин + 1 - место (машин " + std::to_string(input.cars) + ").");
    else
        lines.push_back("Очки в заезде по местам: " + listText(input.rules.pointsList, ", ") + "; дальше 0.");
    if (input.rules.drop > 0)
        lines.push_back("Худших результатов не в зачете: " + std::to_string(input.rules.drop)
                        + " (дисквалификация всегда в зачете).");
    const bool anyLeft = std::any_of(standings.rows.begin(), standings.rows.end(), [](const auto& r) { return r.left; });
    if (standings.byAverage)
        lines.emplace_back("Места по средним очкам за заезд: у участников разное число заездов.");
    if (anyLeft && standings.leaversByAverage)
        lines.emplace_back("Выбывшие — по средним очкам за заезд.");
    lines.emplace_back("Ничьи: по лучшим местам, затем по личным встречам; иначе место делится.");
    return lines;
}

} // namespace

std::vector<std::string> standingsText(const StandingsInput& input, const Standings& standings,
                                       const std::vector<std::string>& names)
{
    std::vector<std::string> lines = rulesText(input, standings);
    lines.emplace_back();

    // One group ranked by average is enough to give every row the column. The header and the rows
    // add it under this same condition, since cells are matched to columns by index.
    const bool averages = standings.byAverage || standings.leaversByAverage;
    std::vector<std::vector<std::string>> table;
    std::vector<std::string> head = {"Место", "№", "Имя", "Заездов", "Очки"};
    if (averages)
        head.emplace_back("Среднее");
    head.insert(head.end(), {"Очки за гонку", "Решило", "Заезд:место/очки"});
    table.push_back(head);
    for (const StandingsRow& row : standings.rows) {
        const bool ranked = row.placing == Placing::Ranked;
        std::vector<std::string> cells = {ranked ? std::to_string(row.place) : placeText(row),
                                          std::to_string(row.participant), nameOf(names, row.participant),
                                          std::to_string(row.drives), ranked ? std::to_string(row.total) : "—"};
        if (averages)
            cells.push_back(ranked ? decimalText(row.average, ',') : "—");
        std::string heats;
        for (const HeatCell& cell : row.cells) {
            if (!heats.empty())
                heats += ' ';
            heats += cellText(cell);
        }
        cells.insert(cells.end(),
                     {ranked ? std::to_string(row.meetingPoints) : "—", ranked ? decidedByText(row.decidedBy) : "",
                      heats});
        table.push_back(std::move(cells));
    }

    // Sized from the header, so no row may have more cells than it. Widths are in characters, not
    // bytes, to match the padding below.
    std::vector<std::size_t> widths(head.size(), 0);
    for (const auto& cells : table)
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], charCount(cells[i]));

    for (std::size_t r = 0; r < table.size(); ++r) {
        // Takes an index into standings.rows, which is one behind the table because table row 0 is
        // the header: table row r shows standings row r - 1.
        const auto rankedLeaver = [&](std::size_t i) {
            return standings.rows[i].left && standings.rows[i].placing == Placing::Ranked;
        };
        // True only at the first ranked leaver, as those rows stand together. The r == 1 test also
        // keeps r - 2 from wrapping below zero when the very first row is a leaver.
        if (r > 0 && rankedLeaver(r - 1) && (r == 1 || !rankedLeaver(r - 2)))
            lines.emplace_back("Выбывшие:");
        std::string line;
        for (std::size_t i = 0; i < table[r].size(); ++i) {
            line += table[r][i];
            // Two spaces separate the columns; the last one is not padded, so a long list of
            // drives does not widen the other lines.
            if (i + 1 < table[r].size())
                line.append(widths[i] - charCount(table[r][i]) + 2, ' ');
        }
        // A row with no drives ends in an empty cell and would otherwise keep the padding of the
        // columns before it.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(std::move(line));
    }

    for (std::string& note : runOffNotes(standings))
        lines.push_back(std::move(note));
    return lines;
}

// Walks the rows in groups of equal place, relying on sharers being adjacent: places 1, 2, 2, 4
// make three groups. Jumping to the end of a group gives one note per shared place rather than one
// per row.
std::vector<std::string> runOffNotes(const Standings& standings)
{
    std::vector<std::string> notes;
    for (std::size_t r = 0; r < standings.rows.size();) {
        std::size_t end = r + 1;
        while (end < standings.rows.size() && standings.rows[end].place == standings.rows[r].place)
            ++end;
        if (standings.rows[r].runOff) {
            std::vector<int> who;
            for (std::size_t k = r; k < end; ++k)
                who.push_back(standings.rows[k].participant);
            notes.push_back("Место " + std::to_string(standings.rows[r].place) + " делят участники "
                            + listText(who, " и ") + ": рекомендуется перезаезд.");
        }
        r = end;
    }
    return notes;
}

std::vector<std::vector<std::string>> resultsCsvRows(const StandingsInput& input, const std::vector<std::string>& names)
{
    std::vector<std::vector<std::string>> rows = {{"heat", "car", "number", "name", "place", "mark", "points"}};
    for (std::size_t h = 0; h < input.heats.size() && h < input.results.size(); ++h) {
        if (!input.results[h])
            continue;
        const HeatResult& result = *input.results[h];
        // Parallel to result.cars, so the index c serves seats, finishes and places alike. These
        // counted places, not finish.place, are what is written and scored.
        const std::vector<int> places = countedPlaces(result);
        const std::vector<int>& seats = input.heats[h];
        for (std::size_t c = 0; c < seats.size() && c < result.cars.size(); ++c) {
            const CarFinish& finish = result.cars[c];
            // A seated car with neither a place nor a mark has no result to report. One that did
            // not start carries a mark, so it keeps its row, with the place left empty.
            if (seats[c] == 0 || (finish.place == 0 && finish.mark == Mark::None))
                continue;
            rows.push_back({std::to_string(h + 1), std::to_string(c + 1), std::to_string(seats[c]),
                            nameOf(names, seats[c]), places[c] > 0 ? std::to_string(places[c]) : std::string(),
                            std::string(markTyped(finish.mark)),
                            std::to_string(heatPoints(input.rules, input.cars, places[c]))});
        }
    }
    return rows;
}

std::vector<std::vector<std::string>> standingsCsvRows(const Standings& standings, const std::vector<std::string>& names,
                                                       char decimalSeparator)
{
    std::vector<std::vector<std::string>> rows = {
        {"place", "number", "name", "drives", "points", "meeting_points", "decided_by", "average", "left"}};
    for (const StandingsRow& row : standings.rows) {
        if (row.placing != Placing::Ranked) {
            // The empty strings hold their columns, so these rows have the same nine cells as the
            // header. The text in decided_by is what tells someone who did not drive from someone
            // still waiting for a result.
            rows.push_back({"", std::to_string(row.participant), nameOf(names, row.participant),
                            std::to_string(row.drives), "", "",
                            row.placing == Placing::DidNotDrive ? DidNotDriveText : "", "", row.left ? "1" : "0"});
            continue;
        }
        // Unlike the text table, the average is written for every ranked row, whether or not it
        // decided the order, so the columns stay the same from one meeting to the next.
        rows.push_back({std::to_string(row.place), std::to_string(row.participant), nameOf(names, row.participant),
                        std::to_string(row.drives), std::to_string(row.total), std::to_string(row.meetingPoints),
                        decidedByText(row.decidedBy), decimalText(row.average, decimalSeparator), row.left ? "1" : "0"});
    }
    return rows;
}

} // namespace tarvelon
