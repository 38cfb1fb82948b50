#include "base/filefailure.h"

#include "base/nativepath.h"

#include <QFileInfo>
#include <QtGlobal>

#include <cerrno>
#include <utility>

namespace tarvelon {

QString systemReasonText(const QString& qtReason, int lastErrno)
{
    // Qt words every file engine failure as qt_error_string(errno): the
    // same call tells which errno a text stands for.
    static const std::pair<int, const char*> Known[] = {
        {ENOSPC, "на диске нет места"},
#ifdef EDQUOT
        {EDQUOT, "исчерпана дисковая квота"},
#endif
        {EFBIG, "файл превысил допустимый размер"},
        {EACCES, "нет прав доступа"},
        {EPERM, "операция не разрешена"},
        {EROFS, "файловая система только для чтения"},
        {ENOENT, "такого файла или папки нет"},
        {ENOTDIR, "часть пути - не папка"},
        {EISDIR, "по этому пути находится папка"},
        {ENAMETOOLONG, "слишком длинное имя файла"},
        {EIO, "ошибка ввода-вывода на устройстве"},
        {EMFILE, "открыто слишком много файлов"},
        {ENFILE, "открыто слишком много файлов"},
        {ELOOP, "слишком много символических ссылок"},
        {EPIPE, "канал закрыт с другой стороны"},
        {ENXIO, "устройство недоступно"},
    };
    for (const auto& [code, text] : Known) {
        if (qtReason == qt_error_string(code))
            return QString::fromUtf8(text);
    }
    // Qt words a write that fell short, which is how a full disk or a size
    // limit first shows, as an unknown error; the failed call's errno tells.
    // Only the causes of a write that stops midway: an errno left over from
    // some other call must not be taken for the reason.
    for (const int code : {ENOSPC, EFBIG, EIO
#ifdef EDQUOT
                           , EDQUOT
#endif
         }) {
        if (lastErrno == code)
            return systemReasonText(qt_error_string(code));
    }
    return QStringLiteral("сбой файловой системы");
}

QString whyNoFileAt(const QString& path)
{
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (target.isDir())
        return QStringLiteral("по этому пути находится папка");
    if (!folder.exists())
        return QStringLiteral("папки «%1» нет").arg(nativeFullPath(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("«%1» - это файл, а не папка").arg(nativeFullPath(folder.filePath()));
    // The mode bits as well: root may write anything, yet a file made
    // read-only is meant to stay as it is.
    constexpr auto AnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (target.exists() && (!target.isWritable() || (target.isFile() && !(target.permissions() & AnyWrite))))
        return QStringLiteral("файл защищен от записи");
    // A device or a FIFO is written in place and needs no room in its folder.
    if (!isStreamFile(path) && !folder.isWritable())
        return QStringLiteral("нет права записи в папку «%1»").arg(nativeFullPath(folder.filePath()));
    return {};
}

UiError cannotCreateFile(const QString& path, const QString& reason)
{
    return UiError(QStringLiteral("Не удалось создать файл «%1»: %2.").arg(nativeFullPath(path), reason),
                   UiError::Kind::NotDone);
}

UiError cannotWriteFile(const QString& path, const QString& reason, bool earlierKept)
{
    QString message = QStringLiteral("Не удалось записать файл «%1»: %2.").arg(nativeFullPath(path), reason);
    if (earlierKept)
        message += QStringLiteral(" Прежний файл, если он был, не изменен.");
    return UiError(message, UiError::Kind::NotDone);
}

std::optional<UiError> checkOutputPath(const QString& path)
{
    // Found before any work: the path given is refused, nothing failed yet.
    if (const QString why = whyNoFileAt(path); !why.isEmpty())
        return UiError(cannotCreateFile(path, why).message(), UiError::Kind::Invalid);
    return std::nullopt;
}

bool isStreamFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

QString fileIdentity(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QFileInfo folder(info.absolutePath());
    const QString where = folder.exists() ? folder.canonicalFilePath() : folder.absoluteFilePath();
    return where + u'/' + info.fileName();
}

} // namespace tarvelon
