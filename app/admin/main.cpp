#include "admincommands.h"
#include "leftovers.h"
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
    // Files that a write cut short by the end of the tool (or of the program) left: undone, and said once.
    if (const QString undone = Leftovers::notice(Leftovers::sweepUnfinished()); !undone.isEmpty())
        err << undone << Qt::endl;
    const int code = runAdminCommand(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
