#pragma once

#include <QString>

namespace tarvelon {

// Where the user manual is: beside the installed program
// (<prefix>/share/doc/tarvelon/manual.html), else the copy made in the
// build; empty when neither is there.
QString userManualPath();

} // namespace tarvelon
