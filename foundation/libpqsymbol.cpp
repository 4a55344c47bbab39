#include "libpqsymbol.h"

#include <QLibrary>

QFunctionPointer libpqSymbol(const char *name)
{
#ifdef Q_OS_WIN
    QLibrary lib(QStringLiteral("libpq"));
#else
    QLibrary lib(QStringLiteral("pq"), 5);
#endif
    return lib.resolve(name);
}
