#pragma once

#include "base/uierror.h"
#include "engine/failure.h"

#include <QString>

#include <utility>

class QWidget;

namespace tarvelon {

// Every message box of the program goes through here, so that tests can read
// and answer them instead of a person.
class MessageBoxes {
public:
    enum class Icon { None, Stop, Information };
    // OkCancelDefaultCancel: a question about losing something, which Enter must not confirm.
    enum class Buttons { Ok, OkCancel, OkCancelDefaultCancel };
    enum class Answer { Ok, Cancel };

    virtual ~MessageBoxes() = default;
    // Modal for the whole application: every window waits for the answer.
    virtual Answer show(const QString& title, const QString& text, Icon icon, Buttons buttons) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    Answer show(const QString& title, const QString& text, Icon icon, Buttons buttons) override;
};

// The boxes in use: QtMessageBoxes unless replaced.
MessageBoxes& messageBoxes();

// Puts `boxes` in use for its own lifetime, then restores the previous ones.
class ScopedMessageBoxes {
public:
    explicit ScopedMessageBoxes(MessageBoxes& boxes);
    ~ScopedMessageBoxes();
    ScopedMessageBoxes(const ScopedMessageBoxes&) = delete;
    ScopedMessageBoxes& operator=(const ScopedMessageBoxes&) = delete;

private:
    MessageBoxes* previous_;
};

// A message that ends in a letter, a digit or another character above "."
// gets a closing "."; one that ends in ".", "!" or a space is left alone.
QString withFinalStop(const QString& message);

// The executable's file name without folder, cut before its first ".",
// first letter kept as it is and the rest in lower case.
QString titleFromExecutable(const QString& executablePath);

// titleFromExecutable of the running program; the title of every error box.
QString applicationTitle();

// The default error display: the message with its final stop, in an OK box
// with the stop icon, titled with the application's title.
void showError(const QString& message);

// A notice that is no failure: the message in an OK box with the
// information icon, titled like the error boxes.
void showInformation(const QString& message, MessageBoxes& boxes = messageBoxes());

// The title of the program's own refusals.
inline constexpr const char* RefusalTitle = "Ошибка!";

// The one place that shows a failure by its kind: a refusal in the
// program's own box ("Ошибка!", OK and Cancel, no icon), anything else as
// an error.
void showUiError(const UiError& failure, MessageBoxes& boxes = messageBoxes());

// What the engine failed with, through uiErrorOf and showUiError.
void showFailure(const Failure& failure, MessageBoxes& boxes = messageBoxes());

// Shows the exception in flight through showError, whatever its kind: a
// handler that means a refusal to be answered in the program's own box
// shows it itself through showUiError. Never throws: it runs where nothing
// may leave an event handler.
void showCurrentException() noexcept;

// Runs an event handler's body. Whatever it throws ends the handler and is
// shown to the user, and never reaches Qt's event loop. Every handler runs
// its body through this one guard.
template <class Handler>
void guarded(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        showCurrentException();
    }
}

} // namespace tarvelon
