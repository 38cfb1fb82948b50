#include "cli/clicommon.h"

#include <cstdio>

using namespace tarvelon;

void printError(const QString& message)
{
    std::fprintf(stderr, "tarvelon-cli: %s\n", message.toUtf8().constData());
}

void announceStage(bool ready, const char* line)
{
    if (!ready)
        return;
    std::fprintf(stderr, "tarvelon-cli: %s\n", line);
    std::fflush(stderr);
}

Converted<QString> takeValue(const QStringList& args, qsizetype& i)
{
    if (i + 1 >= args.size())
        return UiError(QStringLiteral("после %1 нужно значение").arg(args[i]));
    return args[++i];
}

Converted<std::uint64_t> parseSeed(const QString& value)
{
    bool ok = false;
    const qulonglong seed = value.toULongLong(&ok);
    if (!ok)
        return UiError(QStringLiteral("'%1' не годится как начальное число").arg(value));
    return static_cast<std::uint64_t>(seed);
}

Converted<double> parseSeconds(const QString& value, const QString& rangeMessage)
{
    const Converted<double> converted = toFloat(value, ScriptDecimalPoint);
    if (converted.failure())
        return converted;
    if (!(*converted.value() >= 0 && *converted.value() <= 86400))
        return UiError(rangeMessage);
    return converted;
}

Converted<char> parseCsvSeparator(const QString& value)
{
    if (value != QStringLiteral(",") && value != QStringLiteral(";"))
        return UiError(QStringLiteral("разделитель --csv-separator может быть только ',' или ';'"));
    return value.front().toLatin1();
}

Converted<QString> parseFileName(const QString& value)
{
    if (value.isEmpty())
        return UiError(QStringLiteral("пустое имя файла"));
    return value;
}
