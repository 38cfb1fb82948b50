#pragma once

#include "base/reading.h"
#include "base/uierror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <variant>

namespace tarvelon {

// Why a file the program was given to read cannot be read, or nothing: it
// must exist and be a regular file. A device or a FIFO never ends (or never
// starts), and its reported size says nothing, so it is refused outright.
[[nodiscard]] std::optional<UiError> checkInputFile(const QString& path);

using InputReading = Reading<QByteArray>;

// The whole of a file that passes checkInputFile, counting the bytes as they
// come; past `maxBytes` it fails with `tooLarge` without reading further.
InputReading readInputFile(const QString& path, qint64 maxBytes, const QString& tooLarge);

// The text of bytes from a file a person may have saved in any editor:
// UTF-8 (a byte-order mark dropped) when they are valid UTF-8, else
// Windows-1251.
QString decodedText(QByteArrayView bytes);

} // namespace tarvelon
