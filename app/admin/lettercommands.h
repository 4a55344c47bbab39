#pragma once

#include "status.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// The report-screen commands of the tool:
//   report search | contract-status | company-status | receipt | refund-request | refund-sheet
//   export receipt | refund-request
// Whether the arguments name one of them.
bool isLetterCommand(const QStringList &arguments);
// Runs one; `usage` is printed after a usage error (exit code 2).
int runLetterCommand(const QStringList &arguments, QTextStream &out, QTextStream &err, const QString &usage);

class Database;
class ReportBook;
struct LetterCommand;
struct ReportPages;

// "report refund-sheet": the sheet of a refund line as the lines screen
// prints it, signed by the officials and the site caption of the settings
// file and site given (--settings, --site), as that site's desktop signs it.
// *printed is false for a line without a date, which prints nothing.
Status layOutRefundSheet(const LetterCommand &c, Database &db, ReportBook &book, ReportPages *out, bool *printed);
