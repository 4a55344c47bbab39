#pragma once

#include <QStringList>
#include <QTextStream>

// The ageing report of the deposits held, as a PDF with its monthly chart:
//   report ageing [--kind K] [--company C] [--dormant-years N]
//                 --connection "<connection string>" --out FILE.pdf
// Whether the arguments name it.
bool isAgeingCommand(const QStringList &arguments);
// Runs it: 0 when the file was written, 1 on a failure, 2 on a usage error
// (the usage is then written to `err`).
int runAgeingCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
// The usage lines of the command.
QString ageingUsage();
