#pragma once

#include <QStringList>
#include <QTextStream>

// The change history from the tool:
//   deposit-admin history [--contract G] [--from D] [--to D] [--table T] [--user U] --connection "<…>"
// prints the recorded changes as tab-separated text, a header line and one
// line per changed field, oldest first. Tabs, line breaks and backslashes
// inside values are written as \t, \n, \r and \\.
//   deposit-admin history --verify --connection "<…>"
// walks the history's chain (AuditChain) and names the first row that does
// not match, a missing row or a missing table; exit code 1 then.
bool isHistoryCommand(const QStringList &arguments);
// 0 on success, 2 on a usage error (bad option, bad date), 1 on a failure.
int runHistoryCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
