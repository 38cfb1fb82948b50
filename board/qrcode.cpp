#include "board/qrcode.h"

namespace tarvelon {

std::vector<std::vector<bool>> qrModules(const QByteArray&)
{
    return {};
}

} // namespace tarvelon
