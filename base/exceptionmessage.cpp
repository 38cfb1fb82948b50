/*
 * Rethrows a captured exception to sort it by type and turn it into text.
 */
#include "base/exceptionmessage.h"

#include "base/uierror.h"

#include <new>

namespace tarvelon {

// The pointer must hold an exception: rethrowing a null one is undefined.
QString messageOf(std::exception_ptr failure) noexcept
{
    try {
        try {
            std::rethrow_exception(failure);
        } catch (const UiError& error) {
            return error.message();
        } catch (const std::bad_alloc&) {
            // Comes before std::exception, its base, which would otherwise catch it first.
            return QStringLiteral("Out of memory");
        } catch (const std::exception& error) {
            return QString::fromLocal8Bit(error.what());
        } catch (...) {
            return QStringLiteral("Unknown error");
        }
    } catch (...) {
        // Building the text itself failed; a fixed text needs no memory.
        return QStringLiteral("Out of memory");
    }
}

} // namespace tarvelon
