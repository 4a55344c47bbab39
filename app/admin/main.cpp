#include "admincommands.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("deposit-admin"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = runAdminCommand(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
