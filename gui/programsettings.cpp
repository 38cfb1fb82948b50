/*
 * Opens the current user's native settings store anew on every call; the caller owns it.
 */
#include "gui/programsettings.h"

namespace tarvelon {

std::unique_ptr<QSettings> programSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarvelon"),
                                       QStringLiteral("tarvelon"));
}

} // namespace tarvelon
