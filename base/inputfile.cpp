#include "base/inputfile.h"

#include "base/cp1251.h"
#include "base/filefailure.h"
#include "base/nativepath.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tarvelon {

std::optional<UiError> checkInputFile(const QString& path)
{
    const QString shown = nativeFullPath(path);
    const QFileInfo info(path);
    if (!info.exists())
        return UiError(QStringLiteral("Не удалось открыть файл %1: такого файла нет.").arg(shown));
    if (info.isDir())
        return UiError(QStringLiteral("Не удалось открыть файл %1: это папка.").arg(shown));
    if (!info.isFile())
        return UiError(QStringLiteral("Не удалось открыть файл %1: это не обычный файл, а устройство или канал.")
                           .arg(shown));
    return std::nullopt;
}

InputReading readInputFile(const QString& path, qint64 maxBytes, const QString& tooLarge)
{
    if (auto refusal = checkInputFile(path))
        return *refusal;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return UiError(QStringLiteral("Не удалось открыть файл %1: %2.")
                           .arg(nativeFullPath(path), systemReasonText(file.errorString())));
    // The size a file reports can lie (a file growing while read, a special
    // file system): only the bytes actually read count.
    constexpr qint64 Chunk = qint64{1} << 20;
    QByteArray bytes;
    for (;;) {
        const QByteArray part = file.read(std::min(Chunk, maxBytes + 1 - bytes.size()));
        if (part.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return UiError(QStringLiteral("Не удалось прочитать файл %1: %2.")
                                   .arg(nativeFullPath(path), systemReasonText(file.errorString())));
            break;
        }
        bytes += part;
        if (bytes.size() > maxBytes)
            return UiError(tooLarge);
    }
    return bytes;
}

QString decodedText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Cyrillic in Windows-1251 is practically never valid UTF-8: a letter
    // byte (0xC0..0xFF) is followed by another letter or a space, never by a
    // continuation byte.
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return fromWindows1251(bytes);
}

} // namespace tarvelon
