#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdio>

// How the report reaches standard output: a terminal shows it as text in its
// own encoding, while a file or a pipe gets the bytes of a saved report.
enum class OutputKind { Terminal, FileOrPipe };

OutputKind outputKindOf(std::FILE* stream);

// UTF-8 lines ended by LF on a terminal; Windows-1251 with CR LF otherwise.
QByteArray reportOutputBytes(const QStringList& lines, OutputKind kind);

// Writes and flushes the whole report; false when the stream took less.
bool writeReport(std::FILE* stream, const QStringList& lines);
