// The program: prints its help or version, hands its files to a running instance, or starts the
// application.
#include "app/ui/CadenzorApp.h"
#include "app/ui/CommandLine.h"
#include "app/ui/Icons.h"
#include "app/ui/ScreenModalUi.h"
#include "app/ui/SingleInstance.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Before the application object, which needs a display.
    std::string information = InformationText(std::vector<std::string>(argv + 1, argv + argc));
    if (!information.empty()) {
        std::fputs(information.c_str(), stdout);
        return 0;
    }
    QApplication application(argc, argv);
    QStringList files = QCoreApplication::arguments().mid(1);
    AppEnvironment environment = DesktopEnvironment();
    if (!files.isEmpty() && SingleInstance::HandOver(environment.instanceName, files))
        return 0;

    QApplication::setWindowIcon(AppIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral(CADENZOR_APP_ID));
    ScreenModalUi modalUi;
    CCADENZORApp cadenzor(environment, modalUi);
    if (!cadenzor.InitInstance(files))
        return 1;
    int result = QApplication::exec();
    cadenzor.ExitInstance();
    return result;
}
