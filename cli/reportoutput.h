#pragma once

#include "base/uierror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// How the report reaches standard output: a terminal shows it as text in its
// own encoding, while a file or a pipe gets the bytes of a saved report.
enum class OutputKind { Terminal, FileOrPipe };

OutputKind outputKindOf(std::FILE* stream);

// UTF-8 lines ended by LF on a terminal; Windows-1251 with CR LF otherwise.
QByteArray reportOutputBytes(const QStringList& lines, OutputKind kind);

// Writes and flushes the whole report; false when the stream took less.
bool writeReport(std::FILE* stream, const QStringList& lines);

// Standard output gets the report when `outputPath` is empty, else the file
// is replaced whole (a device or a FIFO written in place). Returns the
// failure, naming the file and its cause.
std::optional<tarvelon::UiError> deliverReport(const QString& outputPath, const QStringList& lines);

// The texts that are no report (the standings, the season) have no file
// format of their own to keep: UTF-8 with LF line ends on a terminal, in a
// pipe and in a file alike, delivered as deliverReport does.
QByteArray textBytes(const QStringList& lines);
std::optional<tarvelon::UiError> deliverText(const QString& outputPath, const QStringList& lines);
