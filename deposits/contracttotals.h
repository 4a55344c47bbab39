#pragma once

#include "contractkey.h"
#include "status.h"

#include <QHash>
#include <QList>
#include <QString>

class Database;
class RecordSet;

// What a contract's lines add up to, kept in its register rows and asked
// for before a refund. A contract is its lines' pair (gharardad,
// onvan_sherkat), compared as text, as the register and the lines screen
// compare it.
namespace ContractTotals {

// Stores into every register row of the contract (seporde) the sums of its
// lines of the given kinds as the database holds them, every workstation's
// included: mablagh_seporde the deposit lines' mablagh_sep,
// mablagh_esterdad the refund lines' mablagh_est (0 when there are none).
// Run inside the transaction of the change to the lines: the register rows
// are locked first, so that the sums are read after any other save of the
// contract's lines has ended. A sum past the amounts' 18 digits fails with
// the lines screen's message, naming the amount it concerns, nothing stored.
// A register row whose total changes gets its change in the history, but
// for `recordedElsewhere`, the ID of a row whose own save records it.
Status store(Database &db, const QString &contract, const QString &company,
             const QList<LineKind> &kinds = {LineKind::Deposit, LineKind::Refund}, int recordedElsewhere = -1);

// Makes every write through `lines` (a record set over riz_seporde) store
// the totals its lines count in, in the same transaction: a line added or
// deleted, or one whose amount, line kind or contract changed, stores the
// total of its kind (of both kinds and both contracts where it moved); a
// change to other fields (a mark, a letter number, a bank) leaves the
// totals alone. `lines` is a record set over `db`; the
// hooks refer to it by its address, so it is not moved afterwards.
void follow(RecordSet &lines, Database &db);

// What is left of a contract's deposits, from its stored lines.
struct Balance
{
    qint64 deposited = 0; // every deposit line's mablagh_sep
    qint64 refunded = 0;  // every refund line's mablagh_est
    // By deposit kind (tozihat as stored, a NULL one as empty).
    QHash<QString, qint64> depositedByKind;
    QHash<QString, qint64> refundedByKind;

    // What a refund of deposit kind `kind` may still take: what is left of
    // that kind, and never more than what is left of the contract as a
    // whole, since refund lines without a kind (as the refund request
    // records them) draw on the contract and not on a kind. May be negative.
    qint64 remaining(const QString &kind) const;
    // A refund of `amount` without a kind, recorded but not yet stored.
    void addRefund(qint64 amount);
};

Status readBalance(Database &db, const QString &contract, const QString &company, Balance *out);

} // namespace ContractTotals
