#include "gui/linkopener.h"

#include <QDesktopServices>

namespace tarvelon {

void DesktopLinkOpener::open(const QUrl& url)
{
    // Starts the browser detached; its result tells nothing the user would not see.
    QDesktopServices::openUrl(url);
}

} // namespace tarvelon
