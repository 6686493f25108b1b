// The program: hands its files to a running instance, or starts the application.
#include "CadenzorApp.h"
#include "Icons.h"
#include "ScreenModalUi.h"
#include "SingleInstance.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList files = QCoreApplication::arguments().mid(1);
    AppEnvironment environment = DesktopEnvironment();
    if (!files.isEmpty() && SingleInstance::HandOver(environment.instanceName, files))
        return 0;

    QApplication::setWindowIcon(AppIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("cadenzor"));
    ScreenModalUi modalUi;
    CCADENZORApp cadenzor(environment, modalUi);
    if (!cadenzor.InitInstance(files))
        return 1;
    int result = QApplication::exec();
    cadenzor.ExitInstance();
    return result;
}
