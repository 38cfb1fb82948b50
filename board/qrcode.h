#pragma once

#include <QByteArray>

#include <vector>

namespace tarvelon {

// The dark modules of a QR code for `text`, row by row (a square); empty when
// the text cannot be encoded.
std::vector<std::vector<bool>> qrModules(const QByteArray& text);

} // namespace tarvelon
