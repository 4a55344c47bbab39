#include "admincommands.h"
#include "depositversion.h"
#include "leftovers.h"
#include "localzone.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("deposit-admin %s\n", DEPOSIT_VERSION);
        return 0;
    }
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
