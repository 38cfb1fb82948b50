#pragma once

#include "base/reading.h"

#include <QChar>
#include <QString>

#include <cstdint>

namespace tarvelon {

// Decimal with an optional sign, or unsigned hexadecimal after "$", "x" or
// "0x" (up to 8 significant digits, taken as the 32 bits they spell).
// Leading spaces are skipped, nothing may follow.
// Fails with "'<text>' is not a valid integer value".
Reading<std::int32_t> toInteger(const QString& text);

// Optional sign, digits with at most one decimal separator, optional
// exponent; spaces around are skipped. The value is worked out in extended
// precision, then stored as a double.
// Fails with "'<text>' is not a valid floating point value", or with
// "Floating point overflow" for a value beyond the double range.
Reading<double> toFloat(const QString& text, QChar decimalSeparator);

// The first character of the system locale's decimal separator.
QChar systemDecimalSeparator();

} // namespace tarvelon
