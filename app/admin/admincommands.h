#pragma once

#include <QStringList>
#include <QTextStream>

// The administration tool's commands. Output goes to `out`, errors to `err`;
// the return value is the process exit code.
int runAdminCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
// The same with the output and the errors gathered, in order, into one text.
int runAdminCommand(const QStringList &arguments, QString *output);
