#pragma once

#include <QSaveFile>
#include <QString>

#include <optional>

class QIODevice;

namespace tarvelon {

// Why a file could not be written; the caller words the message.
struct WriteFailure {
    QString reason; // the system's description
};

// A file written in full or not at all: the bytes go to a temporary file
// beside `path`, which replaces the file only when every byte has reached
// the disk. Destroyed without a successful commit, it leaves whatever was at
// `path` untouched and no temporary file behind.
class AtomicWrite {
public:
    explicit AtomicWrite(const QString& path);

    [[nodiscard]] std::optional<WriteFailure> open();
    // For writers that stream (a PDF writer, a text stream); valid after open.
    QIODevice& device() { return file_; }
    // Flushes and checks before putting the file in place: QSaveFile::commit
    // alone renames even when its last flush failed (a full disk, a file
    // size limit) and so would replace a good file with a cut-off one.
    [[nodiscard]] std::optional<WriteFailure> commit();

private:
    std::optional<WriteFailure> cancel();

    QSaveFile file_;
};

} // namespace tarvelon
