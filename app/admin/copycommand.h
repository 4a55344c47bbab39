#pragma once

#include <QStringList>
#include <QTextStream>

// Moving an office's data to another database, any engine to any other:
//   deposit-admin copy --from "<connection string>" --to "<connection string>" [--replace]
// (DEPOSIT_COPY_FROM and DEPOSIT_COPY_TO stand for --from and --to when
// they are not given, keeping passwords off the command line.)
bool isCopyCommand(const QStringList &arguments);
// 0 on success, 2 on a usage error, 1 on a failure (the target unchanged).
int runCopyCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
