#pragma once

#include "base/uierror.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace tarvelon {

// A converted number (or other value read from text), or the error that stands in its place.
template <class T>
class Converted {
public:
    Converted(T value) : value_(value) {}
    Converted(UiError failure) : failure_(std::move(failure)) {}

    const std::optional<T>& value() const { return value_; }
    const std::optional<UiError>& failure() const { return failure_; }
    // For the window's handlers: the number, or the error thrown into the error guard.
    T valueOrThrow() const
    {
        if (failure_)
            throw *failure_;
        return *value_;
    }

private:
    std::optional<T> value_;
    std::optional<UiError> failure_;
};

// Decimal with an optional sign, or unsigned hexadecimal after "$", "x" or
// "0x" (up to 8 significant digits, taken as the 32 bits they spell).
// Leading spaces are skipped, nothing may follow.
// Fails with "'<text>' is not a valid integer value".
Converted<std::int32_t> toInteger(const QString& text);

// Optional sign, digits with at most one decimal separator, optional
// exponent; spaces around are skipped. The value is worked out in extended
// precision, then stored as a double.
// Fails with "'<text>' is not a valid floating point value", or with
// "Floating point overflow" for a value beyond the double range.
Converted<double> toFloat(const QString& text, QChar decimalSeparator);

// The first character of the system locale's decimal separator.
QChar systemDecimalSeparator();

} // namespace tarvelon
