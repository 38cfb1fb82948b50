/*
 * Turns a saved season into the options buildSeason takes, and writes a confirmed pair of similar
 * names into the season as a merge.
 */
#include "engine/day/seasondocument.h"

#include <algorithm>

namespace tarvelon {

SeasonOptions seasonOptionsOf(const SeasonDocument& document)
{
    SeasonOptions options;
    options.dropWorst = document.dropWorst;
    options.points = document.points;
    options.merges = document.merges;
    options.countUnfinished = document.countUnfinished;
    // The document's rounds already stand in the table's order, so sorting them by date would undo
    // it.
    options.givenOrder = true;
    options.title = document.title;
    return options;
}

SeasonDocument withMerge(SeasonDocument document, const SimilarNames& similar)
{
    const std::string first = foldedName(similar.first);
    const std::string second = foldedName(similar.second);
    // A merge that already holds either spelling grows, so that a person stays one merge.
    const auto holds = [](const NameMerge& merge, const std::string& folded) {
        return foldedName(merge.shown) == folded ||
               std::any_of(merge.names.begin(), merge.names.end(),
                           [&](const std::string& name) { return foldedName(name) == folded; });
    };
    for (NameMerge& merge : document.merges) {
        if (holds(merge, first) || holds(merge, second)) {
            // The merge may hold one spelling or both, so each is tested before it is added. The
            // merge's own shown spelling stays, even where it is not similar.first.
            for (const std::string& name : {similar.first, similar.second})
                if (!holds(merge, foldedName(name)))
                    merge.names.push_back(name);
            return document;
        }
    }
    document.merges.push_back({similar.first, {similar.second}});
    return document;
}

} // namespace tarvelon
