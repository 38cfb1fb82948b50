#pragma once

#include "base/uierror.h"

#include <variant>

namespace tarvelon {

// What every reader of base hands back: the value read, or why it could not
// be, worded for the user.
template <class T>
using Reading = std::variant<T, UiError>;

} // namespace tarvelon
