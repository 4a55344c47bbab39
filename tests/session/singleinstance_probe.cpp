// A stand-in program for the single-copy tests: prints "first" and waits to
// be asked forward, or prints "second" when another copy holds the key, and
// what it told the user on standard error. Arguments: the key, then optionally the folder of the
// lock and the stale time in milliseconds.
#include "messages.h"
#include "singleinstance.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString key = app.arguments().value(1);
    SingleInstance guard(key, app.arguments().value(2));
    if (app.arguments().size() > 3)
        guard.setStaleTime(std::chrono::milliseconds(app.arguments().at(3).toInt()));
    ScriptedMessages messages;
    if (!guard.claim(messages)) {
        std::printf("second\n");
        for (const ScriptedMessages::Shown &shown : std::as_const(messages.shown))
            std::fprintf(stderr, "%s\n", shown.text.toUtf8().constData());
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
