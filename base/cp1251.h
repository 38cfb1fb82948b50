#pragma once

#include <QByteArray>
#include <QStringView>

namespace tarvelon {

// Windows-1251 (Cyrillic) bytes of the text, one byte per character; a
// character the code page cannot hold becomes "?". Own table, so that the
// result does not depend on which codecs the Qt build carries.
QByteArray toWindows1251(QStringView text);

} // namespace tarvelon
