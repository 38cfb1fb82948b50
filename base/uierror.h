#pragma once

#include <QString>

#include <stdexcept>

namespace tarvelon {

struct Failure;

// A failure whose message is meant for the user, exactly as it is to be shown.
// what() holds it as UTF-8 so that code outside Qt can read it too; message()
// keeps the original, since a typed text may hold a NUL or a lone surrogate
// that a C string in UTF-8 cannot carry.
class UiError : public std::runtime_error {
public:
    // What the failure means for the work asked for: the window picks its box
    // by it, the command line its exit status.
    enum class Kind {
        Refused, // the engine will not work with the values given; nothing was done
        Invalid, // a value or a file given cannot be used; nothing was done
        NotDone, // the work itself failed on the way: a file not written, a lock not given
    };

    explicit UiError(const QString& message, Kind kind = Kind::Invalid)
        : std::runtime_error(message.toStdString()), message_(message), kind_(kind) {}

    QString message() const { return message_; }
    Kind kind() const { return kind_; }

private:
    QString message_;
    Kind kind_;
};

// The one way an engine failure reaches the user: a refusal stays a refusal,
// anything else is work that did not come off.
UiError uiErrorOf(const Failure& failure);

} // namespace tarvelon
