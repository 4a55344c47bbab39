#pragma once

#include "status.h"

#include <QString>

#include <functional>

class Database;

// Ten years (1394 to 1403) of a large office, for benchmarks, on any of
// the three engines: companies, deposit types, contracts, their deposit
// and refund lines, the messages between workstations and the
// organisation's row. The same seed and scale always give the same rows.
//
// The lines agree with the contracts: every line carries the gharardad,
// onvan_sherkat, t_gharardad and budget kind of one contract, and each
// contract's mablagh_seporde and mablagh_esterdad are the sums of its
// deposit and refund lines. The lines of a contract are spread over the
// table, as years of entry leave them.
namespace DecadeData {

struct Sizes
{
    int companies = 5000;
    int contracts = 100000;
    int lines = 1000000; // a whole number of lines per contract
    int messages = 1000000;
    int pendingMessages = 10;

    // The full office scaled (0.1: a tenth of every table, the companies
    // and the pending messages kept).
    static Sizes scaled(double scale);
    int linesPerContract() const { return contracts > 0 ? lines / contracts : 0; }
};

// The six deposit types (noe_seporde.onvan, also the kinds written in a
// line's tozihat) and the two budget kinds (seporde.noe_seporde).
const QStringList &depositTypes();
const QStringList &budgetKinds();

// The 5,000 company names: cod_sherkat i + 1 is names[i].
QStringList companyNames(int count, quint32 seed);

// The gharardad of contract k (0-based) signed in the Jalali year (1394..1403).
QString contractNumber(int k, int year);

struct Progress
{
    std::function<void(const QString &table, double seconds)> tableDone;
};

// Fills an empty database whose schema exists. One transaction per table;
// rows go in through one prepared multi-row INSERT per table (up to a few
// hundred rows a statement, fewer on SQL Server), bound anew per batch.
Status fill(Database &db, const Sizes &sizes, quint32 seed = 1403, const Progress &progress = {});

} // namespace DecadeData
