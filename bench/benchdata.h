#pragma once

#include "status.h"

#include <QStringList>
#include <QTextStream>
#include <QtGlobal>

class Database;
class Dialect;

// Made-up but realistic register contents for benchmarks. The same seed
// always gives the same rows.
namespace BenchData {

// A benchmark's standard output; a failed step said there, with the
// benchmark's name (the exit code of a failed run: 2).
QTextStream &out();
int fail(const char *bench, const QString &what, const Status &st);

// About 500 distinct company names: Persian words with inner blanks, some
// written with the Arabic yeh and kaf (ي ك) instead of the Persian ones
// (ی ک), and a few carrying a Latin trade name.
QStringList companyNames(quint32 seed);

// Contract subjects and the clerks who enter them.
const QStringList &subjects();
const QStringList &users();

// Inserts `count` contracts into seporde in one transaction, through one
// prepared INSERT whose bound values are replaced for every row. Contract
// dates are yyyy/mm/dd date strings of the years 1394 to 1403; amounts go
// up to 10^12.
Status fillContracts(Database &db, int count, quint32 seed);

// "INSERT INTO <table> (<columns>) VALUES (?, ...)" with a group of
// placeholders for each of `rows` rows, the names quoted as `dialect`
// quotes them.
QString insertStatement(const Dialect &dialect, const QString &table, const QStringList &columns, int rows = 1);

} // namespace BenchData
