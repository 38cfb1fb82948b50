#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The application object a command needs, set up so that nothing in the
// environment of a script turns it into a desktop program: Qt never sees the
// command's arguments (it would take "--title" for its own "-title" on X11),
// and laying out a PDF, which takes fonts and its charts a widgets application, always
// runs on the offscreen platform without a theme, needing no display.
class CliApplication {
public:
    CliApplication(int argc, char** argv);
    CliApplication(const CliApplication&) = delete;
    CliApplication& operator=(const CliApplication&) = delete;

    // The command's arguments, the program's name first, as the shell gave them.
    const QStringList& arguments() const { return arguments_; }

private:
    QStringList arguments_;
    // Qt looks for its runtime folder while a GUI application starts and, without
    // XDG_RUNTIME_DIR, says so on standard error and makes one under /tmp;
    // a private folder, removed at the end, keeps both quiet.
    std::unique_ptr<QTemporaryDir> runtimeDir_;
    // Qt keeps these for the application's lifetime: the program's name alone.
    int qtArgc_ = 1;
    char* qtArgv_[2] = {};
    // Last, so that it goes before the runtime folder.
    std::unique_ptr<QCoreApplication> app_;
};
