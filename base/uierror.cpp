/*
 * Turns an engine failure into the error shown to the user, keeping its message.
 */
#include "base/uierror.h"

#include "engine/failure.h"

namespace tarvelon {

UiError uiErrorOf(const Failure& failure)
{
    const QString message = QString::fromStdString(failure.message);
    // There is no default, so a compiler can warn when a new kind is not listed here.
    switch (failure.kind) {
    case Failure::Kind::Refused:
        return UiError(message, UiError::Kind::Refused);
    case Failure::Kind::FloatingPoint:
    case Failure::Kind::NoGrid:
    case Failure::Kind::BrokenEntry:
    case Failure::Kind::ScoreDrift:
    case Failure::Kind::FailedFinalCheck:
        break;
    }
    return UiError(message, UiError::Kind::NotDone);
}

} // namespace tarvelon
