#pragma once

#include "status.h"

#include <QList>
#include <QString>

class Database;

// Made-up deposit and refund lines (riz_seporde) for benchmarks. The same
// seed always gives the same rows.
namespace BenchLines {

// Lines of one contract: 12 deposit lines and 8 refund lines.
constexpr int kLinesPerContract = 20;

struct Contract
{
    QString contract; // gharardad
    QString company;  // onvan_sherkat
};

// Inserts `count` lines (count / kLinesPerContract contracts, the lines of
// all contracts interleaved as years of entry would leave them) into
// riz_seporde in one transaction, through one prepared INSERT. Company
// names come from BenchData::companyNames; every 50th contract's company
// carries an apostrophe. `contracts` receives the contracts in order.
Status fillLines(Database &db, int count, quint32 seed, QList<Contract> *contracts);

} // namespace BenchLines
