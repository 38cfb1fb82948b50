#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tarvelon {

// Windows-1251 (Cyrillic) bytes of the text, one byte per character; a
// character the code page cannot hold becomes "?". Own table, so that the
// result does not depend on which codecs the Qt build carries.
QByteArray toWindows1251(QStringView text);

// The text of Windows-1251 bytes; the one byte the code page leaves
// undefined (0x98) becomes U+FFFD.
QString fromWindows1251(QByteArrayView bytes);

} // namespace tarvelon
