#pragma once

#include "base/uierror.h"

#include <QString>

#include <optional>
#include <vector>

// A file named on the command line, with the option that named it.
struct NamedFile {
    QString option; // "--names", "-o", ...
    QString path;
};

// Checks every file of a run before any work, so that a bad one stops it
// before the search and before any output is written: each input must be a
// regular file that exists, each output must have a folder that takes it,
// no output may land on an input, and no two outputs on one regular file
// (a device or a FIFO, such as /dev/null, may take several). Returns the
// first refusal; empty paths are left out.
std::optional<tarvelon::UiError> checkRunFiles(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);
