// Tavrine: the shogi program's window.
#include <QApplication>

#include "app/tavrine_app.h"

// When InitInstance fails the event loop never starts; ExitInstance still runs, given 0, and its
// result becomes the exit code.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    InstallJapaneseTranslations();
    CTavrineApp theApp;
    if (!theApp.InitInstance(QApplication::arguments()))
        return theApp.ExitInstance(0);
    const int nExitCode = QApplication::exec();
    return theApp.ExitInstance(nExitCode);
}
