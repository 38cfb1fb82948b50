#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace tarvelon {

// A path as messages show it: absolute, with the system's separators.
inline QString nativeFullPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace tarvelon
