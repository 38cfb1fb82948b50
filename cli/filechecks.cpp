/*
 * Checks the files of a run in three passes: the inputs, the outputs, then clashes between them.
 * The passes stop at the first refusal, so a file that fails by itself is reported before a clash.
 * Clashes are found by fileIdentity, not by comparing the paths as typed.
 */
#include "cli/filechecks.h"

#include "base/filefailure.h"
#include "base/inputfile.h"
#include "base/nativepath.h"

using namespace tarvelon;

std::optional<UiError> checkRunFiles(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs)
{
    for (const NamedFile& input : inputs) {
        if (input.path.isEmpty())
            continue;
        if (auto refusal = checkInputFile(input.path))
            return refusal;
    }
    for (const NamedFile& output : outputs) {
        if (output.path.isEmpty())
            continue;
        if (auto refusal = checkOutputPath(output.path))
            return refusal;
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].path.isEmpty())
            continue;
        const QString identity = fileIdentity(outputs[i].path);
        const QString shown = nativeFullPath(outputs[i].path);
        for (const NamedFile& input : inputs) {
            if (!input.path.isEmpty() && fileIdentity(input.path) == identity)
                return UiError(
                    QStringLiteral("файл %1 указан и для %2, и для %3: записанный файл заменил бы прочитанный")
                        .arg(shown, input.option, outputs[i].option));
        }
        // A stream has already been compared with the inputs above; only the comparison with other
        // outputs is skipped for it.
        if (isStreamFile(outputs[i].path))
            continue;
        // Looking only at earlier outputs meets each pair once and never compares an output with
        // itself: for three outputs the pairs are 1-0, 2-0 and 2-1.
        for (std::size_t j = 0; j < i; ++j) {
            if (!outputs[j].path.isEmpty() && fileIdentity(outputs[j].path) == identity)
                return UiError(QStringLiteral("файл %1 указан и для %2, и для %3: один файл заменил бы другой")
                                   .arg(shown, outputs[j].option, outputs[i].option));
        }
    }
    return std::nullopt;
}
