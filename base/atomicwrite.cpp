#include "base/atomicwrite.h"

#include "base/filefailure.h"

#include <cerrno>

#include <sys/stat.h>

namespace tarvelon {

AtomicWrite::AtomicWrite(const QString& path) : path_(path)
{
    if (isStreamFile(path))
        inPlace_ = std::make_unique<QFile>(path);
    else
        replacing_ = std::make_unique<QSaveFile>(path);
}

QIODevice& AtomicWrite::device()
{
    if (inPlace_)
        return *inPlace_;
    return *replacing_;
}

std::optional<UiError> AtomicWrite::open()
{
    if (inPlace_) {
        // A device or a FIFO ignores the truncation this asks for; opening
        // a FIFO waits for its reader, as any program writing to one does.
        if (!inPlace_->open(QIODevice::WriteOnly))
            return cannotCreateFile(path_, systemReasonText(inPlace_->errorString()));
        return std::nullopt;
    }
    // The mode bits decide, not whether this user may write: root may write
    // anything, yet a file made read-only is meant to stay as it is.
    struct stat earlier {};
    const bool replaces = ::stat(QFile::encodeName(path_).constData(), &earlier) == 0 && S_ISREG(earlier.st_mode);
    if (replaces && (earlier.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return cannotCreateFile(path_, QStringLiteral("файл защищен от записи"));
    if (!replacing_->open(QIODevice::WriteOnly)) {
        const QString why = whyNoFileAt(path_);
        return cannotCreateFile(path_, why.isEmpty() ? systemReasonText(replacing_->errorString()) : why);
    }
    // The new file takes the earlier one's place with its permissions, not
    // those a new file gets.
    if (replaces)
        ::fchmod(replacing_->handle(), earlier.st_mode & 07777);
    return std::nullopt;
}

UiError AtomicWrite::cancel()
{
    const int lastErrno = errno;
    const QString reason = systemReasonText(replacing_->errorString(), lastErrno);
    replacing_->cancelWriting();
    // Closing removes the temporary file; nothing else is renamed.
    replacing_->commit();
    return cannotWriteFile(path_, reason, true);
}

std::optional<UiError> AtomicWrite::commit()
{
    if (inPlace_) {
        if (inPlace_->error() != QFileDevice::NoError || !inPlace_->flush())
            return cannotWriteFile(path_, systemReasonText(inPlace_->errorString(), errno), false);
        inPlace_->close();
        return std::nullopt;
    }
    // An earlier write may have failed without its writer noticing (a PDF
    // writer does not check), so the device's own state counts too.
    if (replacing_->error() != QFileDevice::NoError || !replacing_->flush())
        return cancel();
    if (!replacing_->commit())
        return cannotWriteFile(path_, systemReasonText(replacing_->errorString()), true);
    return std::nullopt;
}

std::optional<UiError> writeFileWhole(const QString& path, const QByteArray& bytes)
{
    AtomicWrite file(path);
    if (auto failure = file.open())
        return failure;
    // A short write shows in the device's error, which commit checks.
    // A write that falls short leaves the rest to commit, whose flush then
    // fails with the system's reason.
    const qint64 taken = file.device().write(bytes);
    if (taken >= 0 && taken < bytes.size())
        file.device().write(bytes.mid(taken));
    return file.commit();
}

} // namespace tarvelon
