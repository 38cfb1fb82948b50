#include "board/qrcode.h"

#include <qrencode.h>

#include <memory>

namespace tarvelon {

std::vector<std::vector<bool>> qrModules(const QByteArray& text)
{
    if (text.isEmpty())
        return {};
    // Binary-safe 8-bit mode at level M: a URL, or any bytes, as given.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return {};
    const std::size_t width = static_cast<std::size_t>(code->width);
    std::vector<std::vector<bool>> modules(width, std::vector<bool>(width));
    for (std::size_t y = 0; y < width; ++y) {
        for (std::size_t x = 0; x < width; ++x)
            modules[y][x] = (code->data[y * width + x] & 1) != 0; // bit 0: a dark module
    }
    return modules;
}

} // namespace tarvelon
