/*
 * Reads meeting files into the rounds of a season and words what the user should know about those
 * left out. readSeasonRounds follows a season document and readSeasonFiles a bare list of paths;
 * both read each file through readRound, then look for files of one meeting, and finally copy what
 * remains into a new result. They differ in what they do with such files: the first reports the
 * later round as a problem, the second keeps one file and mostly writes notes. Throughout, rounds
 * and paths are filled together, so one index serves both.
 */
#include "base/seasonfiles.h"

#include "base/meetingfile.h"
#include "engine/day/finals.h"
#include "engine/day/participantname.h"
#include "engine/day/standings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <variant>

namespace tarvelon {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// One heat with a result is enough; a meeting only partly driven still makes a round.
bool hasResults(const Meeting& meeting)
{
    return std::any_of(meeting.results.begin(), meeting.results.end(),
                       [](const auto& result) { return result.has_value(); });
}

// Entries come from the final placing, while the seats list everyone in each heat, so a
// participant without a result is missing from the entries but still has a seat.
SeasonRound roundOf(const Meeting& meeting)
{
    SeasonRound round;
    round.title = meeting.title;
    round.date = meeting.date;
    const auto nameOf = [&](int participant) { return participantName(meeting.names, participant); };
    // The meeting's places are those after its finals; one who never drove
    // has no place in the meeting, so no round either.
    for (const FinalPlacingRow& row : finalPlacing(meeting)) {
        SeasonEntry entry;
        entry.name = nameOf(row.participant);
        entry.place = row.place;
        entry.points = row.meetingPoints;
        round.entries.push_back(std::move(entry));
    }
    for (const auto& heat : meeting.heats) {
        std::vector<std::string> seats;
        for (const int participant : heat)
            seats.push_back(seatKey(participant, nameOf(participant)));
        round.seats.push_back(std::move(seats));
    }
    // Copied heat by heat with the empty ones kept, so the results keep the numbering of the
    // meeting's heats; readSeasonFiles counts the filled ones.
    round.results = meeting.results;
    round.id = meeting.id;
    return round;
}

// Reads one meeting file into `read` as a round headed by `name` (empty:
// defaultRoundName), or records why it cannot be one.
void readRound(SeasonFiles& read, const QString& path, const std::string& name)
{
    // Each call adds either one problem or one round with its path, never both.
    Reading<Meeting> reading = readMeetingFile(path);
    if (const auto* failure = std::get_if<UiError>(&reading)) {
        read.problems.push_back({path, QStringLiteral("%1: %2").arg(shown(path), failure->message())});
        return;
    }
    const Meeting& meeting = std::get<Meeting>(reading);
    if (!hasResults(meeting)) {
        read.problems.push_back(
            {path, QStringLiteral("%1: во встрече нет ни одного результата заезда").arg(shown(path))});
        return;
    }
    SeasonRound round = roundOf(meeting);
    // Tidying only decides whether the name is blank; a name of spaces falls back to the default,
    // any other is used as given.
    round.name = !tidiedName(name).empty()
                     ? name
                     : defaultRoundName(meeting.title, meeting.date, QFileInfo(path).fileName().toStdString());
    // These two go together: the callers look up a round's file in paths by the round's index.
    read.rounds.push_back(std::move(round));
    read.paths.push_back(path);
}

} // namespace

SeasonFiles readSeasonRounds(const SeasonDocument& season)
{
    SeasonFiles read;
    for (const SeasonDocumentRound& round : season.rounds)
        readRound(read, QString::fromStdString(round.file), round.name);
    // The organiser chose every file: a second file of one meeting is a mistake to mend, not to guess at.
    std::vector<bool> copy(read.rounds.size(), false);
    // Rounds are only marked here and dropped after the loop, because found.round and found.of are
    // indices into the full list.
    for (const RoundCopy& found : roundCopies(read.rounds)) {
        copy[found.round] = true;
        const QString& path = read.paths[static_cast<qsizetype>(found.round)];
        const QString& of = read.paths[static_cast<qsizetype>(found.of)];
        read.problems.push_back(
            {path, QStringLiteral("%1: та же встреча, что и в файле %2 (копия или другое сохранение); "
                                  "оставьте в чемпионате один из них")
                       .arg(shown(path), shown(of))});
    }
    SeasonFiles kept;
    // The problems of unreadable files come first, then those of the copies, whatever the order of
    // the rounds.
    kept.problems = std::move(read.problems);
    for (std::size_t i = 0; i < read.rounds.size(); ++i) {
        if (!copy[i]) {
            kept.rounds.push_back(std::move(read.rounds[i]));
            kept.paths.push_back(read.paths[static_cast<qsizetype>(i)]);
        }
    }
    return kept;
}

SeasonFiles readSeasonFiles(const QStringList& paths)
{
    SeasonFiles read;
    for (const QString& path : paths)
        readRound(read, path, {});
    // Of the files of one meeting the one with the most results stays; a file
    // given twice is a problem, another save of the meeting only a note.
    std::vector<bool> repeated(read.rounds.size(), false);
    // Counts the heats that have a result, not all the heats of the round.
    const auto results = [&](std::size_t i) {
        const auto& heats = read.rounds[i].results;
        return std::count_if(heats.begin(), heats.end(), [](const auto& r) { return r.has_value(); });
    };
    // The first index of each group is taken as the file to keep; the rest are marked, and each
    // gets a problem or a note.
    for (const std::vector<std::size_t>& group : sameMeetings(read.rounds)) {
        const QString& kept = read.paths[static_cast<qsizetype>(group[0])];
        for (std::size_t k = 1; k < group.size(); ++k) {
            repeated[group[k]] = true;
            const QString& path = read.paths[static_cast<qsizetype>(group[k])];
            // Given twice: the same file as one before it in the group, the kept one included.
            bool givenTwice = false;
            // Canonical paths have links and dots resolved, so "a.tarvelon" and "./a.tarvelon"
            // count as one file. Comparing with every earlier member matters: in a group a, b, b
            // the second b differs from the kept a but repeats the first b, so it is a problem and
            // not a second note.
            for (std::size_t j = 0; j < k && !givenTwice; ++j)
                givenTwice = QFileInfo(path).canonicalFilePath()
                             == QFileInfo(read.paths[static_cast<qsizetype>(group[j])]).canonicalFilePath();
            if (givenTwice) {
                read.problems.push_back({path, QStringLiteral("%1: этот файл уже указан").arg(shown(path))});
                continue;
            }
            // The two-argument arg fills all the places in one pass, so %2 may stand twice and a
            // percent sign in a file name is not taken for a place.
            QString note = QStringLiteral("%1: та же встреча, что и в файле %2; в таблицу взят %2")
                               .arg(shown(path), shown(kept));
            // With 12 results against 9 the reason is added; with 12 against 12 it would be untrue
            // and is left out.
            if (results(group[0]) > results(group[k]))
                note += QStringLiteral(", в нем больше результатов");
            read.notes.push_back(note);
        }
    }
    SeasonFiles kept;
    kept.problems = std::move(read.problems);
    kept.notes = std::move(read.notes);
    for (std::size_t i = 0; i < read.rounds.size(); ++i) {
        // The rounds that stay keep the order in which their files were given, even when the one
        // kept from a group came later than its copies.
        if (!repeated[i]) {
            kept.rounds.push_back(std::move(read.rounds[i]));
            kept.paths.push_back(read.paths[static_cast<qsizetype>(i)]);
        }
    }
    return kept;
}

// Looks in this folder only, not in those below it. The pattern has to match the whole name, so
// season files lying beside the meetings are not picked up. A folder that does not exist gives an
// empty list.
QStringList seasonFilesInFolder(const QString& folder)
{
    const QDir dir(folder);
    QStringList paths;
    const QStringList names = dir.entryList({QStringLiteral("*.") + QLatin1String(MeetingFileExtension)},
                                            QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names)
        paths.push_back(dir.filePath(name));
    return paths;
}

QStringList unnamedNotes(const SeasonTable& table)
{
    QStringList notes;
    // Stops at the shorter of the two lists, since r indexes both.
    for (std::size_t r = 0; r < table.rounds.size() && r < table.unnamed.size(); ++r) {
        if (table.unnamed[r] == 0)
            continue;
        const SeasonTable::Round& round = table.rounds[r];
        // A round without a title goes by its position counted from 1, so index 0 reads "Этап 1".
        QString which = round.title.empty() ? QStringLiteral("Этап %1").arg(r + 1)
                                            : QStringLiteral("«%1»").arg(QString::fromStdString(round.title));
        if (!round.date.empty())
            which += QStringLiteral(", ") + QString::fromStdString(round.date);
        notes.push_back(QStringLiteral("%1: участников без имени — %2, в таблицу они не вошли.")
                            .arg(which)
                            .arg(table.unnamed[r]));
    }
    return notes;
}

} // namespace tarvelon
