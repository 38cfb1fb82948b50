#include "cli/cliapplication.h"

#include <QDir>
#include <QFile>
#include <QApplication>

namespace {

bool asksForPdf(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--pdf")) || arguments.contains(QStringLiteral("--chart"));
}

} // namespace

CliApplication::CliApplication(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        arguments_ << QString::fromLocal8Bit(argv[i]);
    qtArgv_[0] = argc > 0 ? argv[0] : nullptr;
    qtArgc_ = argc > 0 ? 1 : 0;
    if (!asksForPdf(arguments_)) {
        app_ = std::make_unique<QCoreApplication>(qtArgc_, qtArgv_);
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A desktop theme (gtk3 and the like) may want a display of its own.
    qunsetenv("QT_QPA_PLATFORMTHEME");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtimeDir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarvelon-cli-XXXXXX"));
        if (runtimeDir_->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir_->path()));
    }
    // The charts of a PDF are laid out as widgets' graphics are.
    app_ = std::make_unique<QApplication>(qtArgc_, qtArgv_);
}
