// A stand-in program for the single-copy tests: prints "first" and waits to
// be asked forward, or prints "second" when another copy holds the key.
#include "singleinstance.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString key = app.arguments().value(1);
    SingleInstance guard(key);
    if (!guard.claim()) {
        std::printf("second\n");
        return 0;
    }
    std::printf("first\n");
    std::fflush(stdout);
    QObject::connect(&guard, &SingleInstance::activationRequested, &app, [] {
        std::printf("activated\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    return app.exec();
}
