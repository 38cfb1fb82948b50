#pragma once

#include "engine/day/seasondocument.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tarvelon {

// A meeting file the season cannot use, and why.
struct SeasonFileProblem {
    QString path;
    QString message; // names the file: "a.tarvelon: во встрече нет ни одного результата заезда"
};

struct SeasonFiles {
    std::vector<SeasonRound> rounds; // the files that can be used, in the order given
    QStringList paths;               // rounds[i] was read from paths[i]
    std::vector<SeasonFileProblem> problems;
    // Files left out as another file of their meeting, one with more results,
    // is read; each note names both: "b.tarvelon: та же встреча, что и в файле
    // a.tarvelon; в таблицу взят a.tarvelon, в нем больше результатов".
    QStringList notes;
};

// Reads the meeting files of a season. Each round holds the meeting's title,
// date and final standings: the participant's name in the meeting, the place
// and the meeting points. A participant the meeting knows only by number gets
// an empty name: numbers say nothing about who it was in another meeting, so
// the season leaves such entries out and counts them (SeasonTable::unnamed)
// rather than merging every "Участник 3" into one person.
// A broken file, a meeting without a single result and a file given twice
// become problems; the rest are read, and the caller decides whether a table
// from them alone will do. Of several files of one meeting (sameMeetings) the
// one with the most results is kept and the others become notes. Participants
// without a result in the meeting are not in its round.
SeasonFiles readSeasonFiles(const QStringList& paths);

// Reads the rounds of a season document whose files are paths to open
// (withFilesResolved), in its order, each headed by its name or else
// defaultRoundName. Broken files and meetings without a result are problems
// as for readSeasonFiles; so is a round whose meeting a round before it
// holds (roundCopies), named with that round's file, and left out.
SeasonFiles readSeasonRounds(const SeasonDocument& season);

// The meeting files (*.tarvelon) of a folder, sorted by name.
QStringList seasonFilesInFolder(const QString& folder);

// A line per round whose participants without a name were left out:
// "«Кубок», 2026-05-01: 3 участника без имени не вошли в таблицу."
QStringList unnamedNotes(const SeasonTable& table);

} // namespace tarvelon
