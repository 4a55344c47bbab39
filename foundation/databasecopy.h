#pragma once

#include "status.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class Database;

// Every table of the program copied from one database to another, on any
// engines, keys and all, and checked afterwards.
namespace DatabaseCopy {

struct TableRows
{
    QString table;
    qint64 rows = 0;
};

// What both sides hold of one table: its rows and a checksum of every
// row's values in one form whatever the engine (amounts as 18-digit
// integers, texts as UTF-8, times to the millisecond, NULL apart from empty).
struct TableCheck
{
    QString table;
    qint64 sourceRows = 0;
    qint64 targetRows = 0;
    QByteArray sourceSum;
    QByteArray targetSum;
    bool same() const { return sourceRows == targetRows && sourceSum == targetSum; }
};

// Called now and then while a table is copied: rows done of its total.
using Progress = std::function<void(const QString &table, qint64 done, qint64 total)>;

// Rows of each of the program's tables the database holds (tables it lacks: none).
Status rowsHeld(Database &db, QList<TableRows> *held);

// The rows and checksum of one table; a failure naming the first value not
// of its column's kind.
Status summarise(Database &db, const QString &table, qint64 *rows, QByteArray *sum);

// Copies every table from `source` into `target` in one transaction: the
// target's missing tables are made, its rows removed first when `replace`
// (refused when it holds rows otherwise), every row written with its key,
// each key's counter set past the copied keys, and every table checked
// against the source before the commit. On any failure, or a difference
// found by the check, the target stays as it was. A value not of its
// column's kind stops the copy, named by table, row (its key), column and
// value. Times go across as the wall-clock time they hold, whatever the
// local zone makes of it (one in its clock-change gap included). `checks`
// receives the comparison of every table.
Status copy(Database &source, Database &target, bool replace, const Progress &progress, QList<TableCheck> *checks);

// Whether another connection (a workstation's program) has the embedded
// database at `path` open: an exclusive lock is tried once, without waiting.
Status embeddedInUse(const QString &path, bool *inUse);

} // namespace DatabaseCopy
