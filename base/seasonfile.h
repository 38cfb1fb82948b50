#pragma once

#include "base/reading.h"
#include "base/uierror.h"
#include "engine/day/seasondocument.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvelon {

// The latest season format this program writes; later ones are refused.
inline constexpr int SeasonFormatVersion = 1;
inline constexpr const char* SeasonFileExtension = "tarvelon-season";

// The season as JSON in UTF-8, indented so that a person can read it. The
// files are written as they stand in the document.
QByteArray seasonFileBytes(const SeasonDocument& season);

// Reads a season: the failure names the line of broken JSON or the field
// that is wrong; a season of a later format is refused.
Reading<SeasonDocument> readSeason(const QByteArray& bytes);
// As readSeason, the failure naming the file.
Reading<SeasonDocument> readSeasonFile(const QString& path);

// Writes the season whole or not at all, each round's file relative to the
// folder of `path`; the earlier file stays on failure.
[[nodiscard]] std::optional<UiError> saveSeasonFile(const QString& path, const SeasonDocument& season);

// A round's file as a path to open: relative ones from the season file's folder.
QString roundFilePath(const QString& seasonPath, const std::string& file);

// The document with each round's file as a path to open (roundFilePath).
SeasonDocument withFilesResolved(SeasonDocument season, const QString& seasonPath);

// Whether the path names a season file rather than a meeting.
bool isSeasonFilePath(const QString& path);

} // namespace tarvelon
