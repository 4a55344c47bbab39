#include "clock.h"
#include "desktopfileopener.h"
#include "freedmemory.h"
#include "localzone.h"
#include "messageservice.h"
#include "program.h"
#include "singleinstance.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    FreedMemory::mergeAtOnce();
    LocalZone::pin();
    QApplication app(argc, argv);
    Program::configure(app);

    SingleInstance guard(SingleInstance::defaultKey());
    if (!guard.claim())
        return 0; // the running copy has been brought forward

    SystemClock clock;
    DesktopMessages messages(Program::title());
    DesktopFileOpener opener;
    Program program(QApplication::applicationDirPath(), QDir::current(), {clock, messages, opener});
    QObject::connect(&guard, &SingleInstance::activationRequested, &program.screens(), &Screens::bringForward);
    QObject::connect(&program.screens(), &Screens::quitRequested, &app, &QApplication::quit);
    program.start();
    return app.exec();
}
