#pragma once

#include <QString>

#include <stdexcept>

namespace tarvelon {

// A failure whose message is meant for the user, exactly as it is to be shown.
// what() holds it as UTF-8 so that code outside Qt can read it too; message()
// keeps the original, since a typed text may hold a NUL or a lone surrogate
// that a C string in UTF-8 cannot carry.
class UiError : public std::runtime_error {
public:
    explicit UiError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace tarvelon
