/*
 * Starts the desktop program. A lone --version argument prints the version and ends. Otherwise the
 * application is configured, and a single-instance guard decides whether this copy runs. A Program
 * over the system clock, desktop messages and file opener is then built, wired and started.
 */
#include "clock.h"
#include "depositversion.h"
#include "desktopfileopener.h"
#include "freedmemory.h"
#include "localzone.h"
#include "messageservice.h"
#include "program.h"
#include "singleinstance.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Asked for its version, the program says it and ends, with no window or display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("deposit %s\n", DEPOSIT_VERSION);
        return 0;
    }
    FreedMemory::mergeAtOnce();
    LocalZone::pin();
    QApplication app(argc, argv);
    Program::configure(app);

    DesktopMessages messages(Program::title());
    SingleInstance guard(SingleInstance::defaultKey());
    if (!guard.claim(messages))
        return 0; // the running copy has been brought forward

    SystemClock clock;
    DesktopFileOpener opener;
    Program program(QApplication::applicationDirPath(), QDir::current(), {clock, messages, opener});
    // A later start that reaches the guard brings this copy's windows forward, and a confirmed
    // exit from the screens ends the event loop.
    QObject::connect(&guard, &SingleInstance::activationRequested, &program.screens(), &Screens::bringForward);
    QObject::connect(&program.screens(), &Screens::quitRequested, &app, &QApplication::quit);
    program.start();
    return app.exec();
}
