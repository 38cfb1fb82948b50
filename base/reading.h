#pragma once

#include "base/uierror.h"

#include <optional>
#include <utility>
#include <variant>

namespace tarvelon {

// What every reader of base hands back: the value read, or why it could not
// be, worded for the user.
template <class T>
using Reading = std::variant<T, UiError>;

// The value read, or nothing when the reading failed.
template <class T>
std::optional<T> valueOf(const Reading<T>& reading)
{
    if (const T* value = std::get_if<T>(&reading))
        return *value;
    return std::nullopt;
}

// Why the reading failed, or null when it did not.
template <class T>
const UiError* failureOf(const Reading<T>& reading)
{
    return std::get_if<UiError>(&reading);
}

// For the window's handlers: the value, or the failure thrown into their error guard.
template <class T>
T valueOrThrow(Reading<T> reading)
{
    if (const UiError* failure = failureOf(reading))
        throw *failure;
    return std::get<T>(std::move(reading));
}

} // namespace tarvelon
