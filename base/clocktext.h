#pragma once

#include <QString>

namespace tarvelon {

// Minutes and seconds, "1:05", or hours too, "2:03:04"; rounded to the second.
QString clockText(double seconds);

} // namespace tarvelon
