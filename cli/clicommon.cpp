/*
 * Shared plumbing for the commands: option texts become checked values, and failures become lines
 * on standard error with an exit status. Each parser hands back a value or a UiError, so a command
 * can stop at the first bad option. notWritten only changes an error's kind, and failedWith then
 * turns that kind into the status.
 */
#include "cli/clicommon.h"

#include "base/numbertexts.h"

#include <cstdio>

using namespace tarvelon;

void printError(const QString& message)
{
    std::fprintf(stderr, "tarvelon-cli: %s\n", message.toUtf8().constData());
}

int failedWith(const UiError& failure)
{
    printError(failure.message());
    return failure.kind() == UiError::Kind::NotDone ? NotWritten : BadInput;
}

int usageFailure(const UiError& failure)
{
    const int status = failedWith(failure);
    std::fprintf(stderr, "Справка: tarvelon-cli --help\n");
    return status;
}

UiError notWritten(const UiError& failure)
{
    return UiError(failure.message(), UiError::Kind::NotDone);
}

void announceStage(bool ready, const char* line)
{
    if (!ready)
        return;
    std::fprintf(stderr, "tarvelon-cli: %s\n", line);
    std::fflush(stderr);
}

Reading<QString> takeValue(const QStringList& args, qsizetype& i)
{
    if (i + 1 >= args.size())
        return UiError(QStringLiteral("после %1 нужно значение").arg(args[i]));
    // Moving i onto the value lets the caller's own ++i step past it: an option at 1 has its value
    // at 2, and the loop goes on at 3.
    return args[++i];
}

Reading<std::uint64_t> parseSeed(const QString& value)
{
    bool ok = false;
    const qulonglong seed = value.toULongLong(&ok);
    if (!ok)
        return UiError(QStringLiteral("'%1' не годится как начальное число").arg(value));
    return static_cast<std::uint64_t>(seed);
}

Reading<double> parseSeconds(const QString& value, const QString& rangeMessage)
{
    const Reading<double> converted = toFloat(value, ScriptDecimalPoint);
    // The negated test also refuses a NaN, which fails both comparisons; 0 and 86400 themselves
    // pass. Text that is no number skips the test and keeps toFloat's own failure.
    if (const double* seconds = std::get_if<double>(&converted); seconds && !(*seconds >= 0 && *seconds <= 86400))
        return UiError(rangeMessage);
    return converted;
}

Reading<char> parseCsvSeparator(const QString& value)
{
    if (value != QStringLiteral(",") && value != QStringLiteral(";"))
        return UiError(QStringLiteral("разделитель --csv-separator может быть только ',' или ';'"));
    return value.front().toLatin1();
}

Reading<QString> parseFileName(const QString& value)
{
    if (value.isEmpty())
        return UiError(QStringLiteral("пустое имя файла"));
    return value;
}
