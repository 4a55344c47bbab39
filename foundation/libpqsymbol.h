#pragma once

#include <QtGlobal>

// A function of libpq, from the copy Qt's PostgreSQL driver has loaded (the
// program itself does not link libpq); nullptr where there is none.
QFunctionPointer libpqSymbol(const char *name);
