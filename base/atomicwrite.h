#pragma once

#include "base/uierror.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;

namespace tarvelon {

// A file written in full or not at all: the bytes go to a temporary file
// beside `path`, which replaces the file only when every byte has reached
// the disk. Destroyed without a successful commit, it leaves whatever was at
// `path` untouched and no temporary file behind.
//
// A device or a FIFO at `path` (/dev/null, a pipe a script reads) is written
// directly instead: renaming a file over it would replace the device itself.
class AtomicWrite {
public:
    explicit AtomicWrite(const QString& path);

    // Fails with cannotCreateFile.
    [[nodiscard]] std::optional<UiError> open();
    // For writers that stream (a PDF writer, a text stream); valid after open.
    QIODevice& device();
    // Flushes and checks before putting the file in place: QSaveFile::commit
    // alone renames even when its last flush failed (a full disk, a file
    // size limit) and so would replace a good file with a cut-off one.
    // Fails with cannotWriteFile.
    [[nodiscard]] std::optional<UiError> commit();

private:
    UiError cancel();

    QString path_;
    std::unique_ptr<QSaveFile> replacing_; // a regular file, or none yet
    std::unique_ptr<QFile> inPlace_;       // a device or a FIFO
};

// Writes `bytes` to `path` through AtomicWrite; the failure names the file
// and its cause in the user's words (cannotCreateFile, cannotWriteFile).
[[nodiscard]] std::optional<UiError> writeFileWhole(const QString& path, const QByteArray& bytes);

} // namespace tarvelon
