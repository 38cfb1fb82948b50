/*
 * Turns lines of text into bytes and delivers them to standard output or to a file. A report takes
 * its form from where it lands: textBytes for a terminal, reportFileBytes for a pipe or a file,
 * while a plain text goes through textBytes wherever it is sent. The deliver functions choose the
 * destination by whether the path is empty, and an empty optional from them means success.
 */
#include "cli/reportoutput.h"

#include "base/atomicwrite.h"
#include "base/reportfile.h"

#include <unistd.h>

OutputKind outputKindOf(std::FILE* stream)
{
    // isatty also gives 0 when the query fails, so a stream without a usable descriptor counts as
    // a file.
    return isatty(fileno(stream)) == 1 ? OutputKind::Terminal : OutputKind::FileOrPipe;
}

QByteArray reportOutputBytes(const QStringList& lines, OutputKind kind)
{
    if (kind == OutputKind::FileOrPipe)
        return tarvelon::reportFileBytes(lines);
    // Qt reads and writes UTF-8 as the encoding of every Unix terminal.
    return textBytes(lines);
}

QByteArray textBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    return bytes;
}

bool writeReport(std::FILE* stream, const QStringList& lines)
{
    const QByteArray bytes = reportOutputBytes(lines, outputKindOf(stream));
    const auto size = static_cast<std::size_t>(bytes.size());
    // The flush belongs to the check: fwrite may only have filled the buffer, and a full disk then
    // shows when the buffer is written out.
    return std::fwrite(bytes.constData(), 1, size, stream) == size && std::fflush(stream) == 0;
}

std::optional<tarvelon::UiError> deliverReport(const QString& outputPath, const QStringList& lines)
{
    if (outputPath.isEmpty()) {
        if (!writeReport(stdout, lines))
            return tarvelon::UiError(QStringLiteral("не удалось записать отчет в стандартный вывод"),
                                     tarvelon::UiError::Kind::NotDone);
        return std::nullopt;
    }
    return tarvelon::writeFileWhole(outputPath, tarvelon::reportFileBytes(lines));
}

std::optional<tarvelon::UiError> deliverText(const QString& outputPath, const QStringList& lines)
{
    const QByteArray bytes = textBytes(lines);
    if (outputPath.isEmpty()) {
        const auto size = static_cast<std::size_t>(bytes.size());
        if (std::fwrite(bytes.constData(), 1, size, stdout) != size || std::fflush(stdout) != 0)
            return tarvelon::UiError(QStringLiteral("не удалось записать текст в стандартный вывод"),
                                     tarvelon::UiError::Kind::NotDone);
        return std::nullopt;
    }
    return tarvelon::writeFileWhole(outputPath, bytes);
}
