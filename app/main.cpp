#include "engine/planning/planner.h"
#include "gui/mainwindow.h"
#include "gui/aboutwindow.h"
#include "gui/commandcontext.h"
#include "gui/meetingdocument.h"
#include "gui/progresswindow.h"
#include "gui/appicon.h"
#include "gui/linkopener.h"
#include "gui/qttranslations.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[])
{
#ifdef SIGXFSZ
    // Past a file size limit a save then fails with a message instead of
    // the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication app(argc, argv);
    QApplication::setWindowIcon(tarvelon::applicationIcon());
    // Ties the windows to the installed desktop entry: its name and icon in the task switcher.
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvelon"));

    // The interface is Russian on any desktop; without the file Qt's own texts stay English.
    tarvelon::installRussianQtTexts(app);

    tarvelon::MeetingPlanner planner;
    tarvelon::MeetingDocument document(planner);
    // Every command's dialogs, questions and settings: the system's own, made once here.
    tarvelon::CommandContext context(document);
    tarvelon::DesktopLinkOpener linkOpener;

    // The about window stays hidden until asked for, so closing the main window ends the program.
    tarvelon::MainWindow mainWindow(context);
    tarvelon::AboutWindow aboutWindow(linkOpener, &mainWindow);
    mainWindow.setAboutWindow(aboutWindow);
    tarvelon::ProgressWindow progressWindow(&mainWindow);
    mainWindow.setProgressWindow(progressWindow);

    mainWindow.show();
    return QApplication::exec();
}
