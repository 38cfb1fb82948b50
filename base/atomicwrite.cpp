#include "base/atomicwrite.h"

namespace tarvelon {

AtomicWrite::AtomicWrite(const QString& path) : file_(path) {}

std::optional<WriteFailure> AtomicWrite::open()
{
    if (!file_.open(QIODevice::WriteOnly))
        return WriteFailure{file_.errorString()};
    return std::nullopt;
}

std::optional<WriteFailure> AtomicWrite::cancel()
{
    const QString reason = file_.errorString();
    file_.cancelWriting();
    // Closing removes the temporary file; nothing else is renamed.
    file_.commit();
    return WriteFailure{reason};
}

std::optional<WriteFailure> AtomicWrite::commit()
{
    // An earlier write may have failed without its writer noticing (a PDF
    // writer does not check), so the device's own state counts too.
    if (file_.error() != QFileDevice::NoError || !file_.flush())
        return cancel();
    if (!file_.commit())
        return WriteFailure{file_.errorString()};
    return std::nullopt;
}

} // namespace tarvelon
