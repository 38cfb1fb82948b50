#include "engine/search.h"
#include "gui/Unit1.h"
#include "gui/Unit2.h"
#include "gui/Unit3.h"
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

    tarvelon::GridEngine engine;
    tarvelon::DesktopLinkOpener linkOpener;

    // The about window stays hidden until asked for, so closing the main window ends the program.
    tarvelon::TForm1 Form1(engine);
    tarvelon::TForm2 Form2(linkOpener, &Form1);
    Form1.setAboutWindow(Form2);
    tarvelon::TForm3 Form3(&Form1);
    Form1.setProgressWindow(Form3);

    Form1.show();
    return QApplication::exec();
}
