#pragma once

// A season as the organiser keeps it: what makes its table, saved in a file
// of its own (base/seasonfile) so that nothing is chosen again next time.

#include "engine/day/season.h"

#include <string>
#include <vector>

namespace tarvelon {

struct SeasonDocumentRound {
    // The meeting file; in a saved season relative to the season file's
    // folder with '/' between folders, so that the folder can move.
    std::string file;
    std::string name; // empty: defaultRoundName

    friend bool operator==(const SeasonDocumentRound&, const SeasonDocumentRound&) = default;
};

struct SeasonDocument {
    std::string title;
    std::vector<SeasonDocumentRound> rounds; // in the table's order
    int dropWorst = 0;
    std::vector<int> points; // by place in each meeting; empty: the meeting points
    std::vector<NameMerge> merges;
    bool countUnfinished = false;

    friend bool operator==(const SeasonDocument&, const SeasonDocument&) = default;
};

// The table's options the document chooses: its order, title, drop, points,
// merges and unfinished rounds.
SeasonOptions seasonOptionsOf(const SeasonDocument& document);

// The document with the similar names confirmed as one person shown as
// `similar.first`; a merge of either name already there takes the other.
SeasonDocument withMerge(SeasonDocument document, const SimilarNames& similar);

} // namespace tarvelon
