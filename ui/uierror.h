#pragma once

#include <QString>

#include <stdexcept>

namespace tarvelon {

// A failure whose message is meant for the user, exactly as it is to be shown.
// what() holds it as UTF-8 so that code outside Qt can read it too.
class UiError : public std::runtime_error {
public:
    explicit UiError(const QString& message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace tarvelon
