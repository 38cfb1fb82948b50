#pragma once

#include "base/uierror.h"

#include <QString>

#include <optional>

namespace tarvelon {

// The system's reason for a failed file operation, as Qt words it (the
// text of the errno), in the user's words: "на диске нет места", "нет
// прав доступа", ...; when Qt gives no known text, `lastErrno` (errno right
// after the failure) is asked. A reason it does not know becomes a general
// one, so no English text ends up inside a Russian sentence.
QString systemReasonText(const QString& qtReason, int lastErrno = 0);

// Why no file can be created at `path`, as far as the folder and the file
// tell before anything is written; empty when nothing speaks against it.
QString whyNoFileAt(const QString& path);

// "Не удалось создать файл «path»: reason.", work that did not come off.
UiError cannotCreateFile(const QString& path, const QString& reason);
// "Не удалось записать файл «path»: reason." and, when the file was to be
// replaced whole, that the earlier one stays as it was.
UiError cannotWriteFile(const QString& path, const QString& reason, bool earlierKept);

// Why an output cannot go to `path`, checked before any work is done so that
// a bad target stops a run before it writes anything; nothing when it can.
[[nodiscard]] std::optional<UiError> checkOutputPath(const QString& path);

// True when `path` names a device, a FIFO or a socket: such a file is
// written in place, never replaced.
bool isStreamFile(const QString& path);

// One text for all the names of one file (symbolic links and "." or ".."
// resolved), also for a file that does not exist yet; compare two of them
// to learn whether two paths would write or read the same file.
QString fileIdentity(const QString& path);

} // namespace tarvelon
