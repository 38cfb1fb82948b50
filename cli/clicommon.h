#pragma once

#include "base/reading.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>

// The exit statuses every command of tarvelon-cli answers with.
enum ExitCode { Written = 0, NotWritten = 1, BadInput = 2, InterruptedButWritten = 130 };

// "tarvelon-cli: <message>" and a line end on standard error.
void printError(const QString& message);

// The one way a command ends on a failure: its message on standard error,
// and the exit status its kind tells. What was asked, refused before any
// work, is BadInput; work that failed on the way is NotWritten.
int failedWith(const tarvelon::UiError& failure);
// A command line that asks for nothing sensible: failedWith, then where the help is.
int usageFailure(const tarvelon::UiError& failure);
// Whatever stops a command while it writes, what it was to write is not
// (all) written: a file that turns out to have nothing to print is as
// much a failed write as a full disk.
tarvelon::UiError notWritten(const tarvelon::UiError& failure);

// With --ready: "tarvelon-cli: <stage> начат(о)" on standard error, flushed, as
// a stage that Ctrl-C stops begins; scripts wait for it before they interrupt.
void announceStage(bool ready, const char* line);

// Option values are plain decimal: scripts should not depend on the locale.
inline constexpr QChar ScriptDecimalPoint = u'.';

// The value after the option at args[i], with i moved onto it; fails with
// "после <option> нужно значение" at the end of the line.
tarvelon::Reading<QString> takeValue(const QStringList& args, qsizetype& i);

// Any unsigned 64-bit number.
tarvelon::Reading<std::uint64_t> parseSeed(const QString& value);

// Seconds from 0 to 86400, decimals after a point; fails with `rangeMessage`
// outside that range.
tarvelon::Reading<double> parseSeconds(const QString& value, const QString& rangeMessage);

// The value of --csv-separator: ',' or ';'.
tarvelon::Reading<char> parseCsvSeparator(const QString& value);

// A file name, which must not be empty.
tarvelon::Reading<QString> parseFileName(const QString& value);
