#pragma once

#include <QString>
#include <QUrl>

#include <array>

namespace tarvelon {

// Where the user manual is: beside the installed program
// (<prefix>/share/doc/tarvelon/manual.html), else the copy made in the
// build; empty when neither is there.
QString userManualPath();

// The sections F1 opens: anchors of the manual's page (docs/manual.md names
// them in its headings), so renaming one there means renaming it here.
namespace manualSection {
inline constexpr const char* Grid = "grid";
inline constexpr const char* Results = "results";
inline constexpr const char* Board = "board";
inline constexpr const char* BoardNetwork = "board-network";
inline constexpr const char* Cars = "cars";
inline constexpr std::array All{Grid, Results, Board, BoardNetwork, Cars};
} // namespace manualSection

// The manual at `manualPath` opened at `section`.
QUrl userManualUrl(const QString& manualPath, const QString& section);

// Said when the manual is not where the program looks for it.
inline constexpr const char* ManualMissingText =
    "Руководство пользователя не найдено: программа установлена не полностью. Установите её заново.";

} // namespace tarvelon
