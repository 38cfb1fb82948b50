#include "cli/clicommon.h"

#include <cstdio>

void printError(const QString& message)
{
    std::fprintf(stderr, "tarvelon-cli: %s\n", message.toUtf8().constData());
}
