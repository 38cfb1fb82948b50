#pragma once

#include <QString>

// The exit statuses every command of tarvelon-cli answers with.
enum ExitCode { Written = 0, NotWritten = 1, BadInput = 2, InterruptedButWritten = 130 };

// "tarvelon-cli: <message>" and a line end on standard error.
void printError(const QString& message);
