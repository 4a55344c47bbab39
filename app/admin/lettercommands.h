#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// The report-screen commands of the tool:
//   report search | contract-status | company-status | receipt | refund-request
//   export receipt | refund-request
// Whether the arguments name one of them.
bool isLetterCommand(const QStringList &arguments);
// Runs one; `usage` is printed after a usage error (exit code 2).
int runLetterCommand(const QStringList &arguments, QTextStream &out, QTextStream &err, const QString &usage);
