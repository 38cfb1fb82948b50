#include "gui/usermanual.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tarvelon {

QString userManualPath()
{
    // Relative to the program, so that any prefix (/usr, /usr/local, ~/.local) finds it.
    const QString installed =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/doc/tarvelon/manual.html"));
    for (const QString& path : {installed, QStringLiteral(TARVELON_BUILD_MANUAL)}) {
        if (QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    }
    return {};
}

QUrl userManualUrl(const QString& manualPath, const QString& section)
{
    QUrl url = QUrl::fromLocalFile(manualPath);
    url.setFragment(section);
    return url;
}

} // namespace tarvelon
