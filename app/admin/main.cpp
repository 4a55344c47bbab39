#include "admincommands.h"
#include "localzone.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Reports are laid out with fonts, which need a GUI application; the tool
    // never opens a window, so it runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LocalZone::pin();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("deposit-admin"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = runAdminCommand(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
