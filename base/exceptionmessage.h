#pragma once

#include <QString>

#include <exception>

namespace tarvelon {

// The text the user reads for a failure that escaped its handler: a user
// error's own message, "Out of memory", the what() of any other standard
// exception, or "Unknown error". Never throws.
QString messageOf(std::exception_ptr failure) noexcept;

} // namespace tarvelon
