#pragma once

#include "status.h"

#include <QDateTime>
#include <QString>

class Database;

// The change history as a chain: each audit_log row holds its place
// (`chain_seq`, 1, 2, 3, …) and a BLAKE2b digest over its own values and
// the digest of the row before it. A row changed, removed or put in later
// breaks the chain at that place, and every row after it still names the
// old digest, so a forger must write the whole rest of the history again.
//
// The digest has no key. Every workstation writes history rows, so a key
// would stand beside the database password on every workstation, where
// whoever reads the one reads the other; it would keep out nobody the
// chain does not. What keeps the history is that on a server workstations
// may only read and add to it (deposit-admin workstation-role), and that
// anyone can check it without a secret: the tool prints the head's digest,
// which an auditor notes down; a history written again from an earlier
// row on ends in another digest.
//
// The head row (audit_chain, named "history") holds the last row's place
// and digest. Appending takes it with an UPDATE first, inside the save's
// transaction: on a server its row lock makes the next workstation's save
// wait at that statement until this one commits (SQLite's write lock does
// the same for the whole file), so the rows link up one after the other.
//
// Rows written before the chain began (an older database brought up to
// date by deposit-admin init) have neither place nor digest: they are the
// chain's unchained start, and the head's `genesis` is the digest over all
// of them, in key order, which the first chained row links to. A row
// without a digest after a chained one is no start: it breaks the chain.
class AuditChain
{
public:
    static inline const QString kHeadTable = QStringLiteral("audit_chain");
    static inline const QString kHeadName = QStringLiteral("history");
    // A database whose chain has begun but whose history table is gone
    // (renamed, dropped) or lacks its columns: nothing is saved there.
    static inline const QString kLost =
        QStringLiteral("تاريخچه تغييرات پايگاه داده «%1» زنجيره دارد، ولي جدول آن نيست يا ستون هاي آن را ندارد؛ "
                       "تا آن برنگردد، برنامه در آن چيزي ذخيره نمي كند");

    // One history row's values as stored and read back.
    struct Entry
    {
        QString user;
        QString computer;
        QString date;
        QDateTime time; // whole seconds (storedTime)
        QString table;
        int rowId = 0;
        QString action;
        QString contract;
        QString changes;
    };

    // The time as the history keeps it: to the second, which every engine
    // gives back as it was given (SQL Server rounds fractions of a second).
    static QDateTime storedTime(const QDateTime &time);
    // BLAKE2b-256 of the row's place, values and the previous digest, as 64 hex digits.
    static QString digest(qint64 seq, const Entry &entry, const QString &previous);

    // Writes the row at the chain's end and moves the head on, joining the
    // caller's transaction (or in one of its own). The head row is made
    // when the database has none yet.
    static Status append(Database &db, const Entry &entry);
    // Makes the head row when there is none, its genesis over the rows
    // without a digest. Idempotent; a no-op without the tables.
    static Status ensureHead(Database &db);
    // Whether any row has been chained: the head has moved past its start.
    // (A database that kept a chain and then lost its history table says so.)
    static bool hasStarted(Database &db);

    struct Report
    {
        bool holds = false;
        // What broke it, in Persian, naming the row (its ID) or the place.
        QString problem;
        qint64 firstBadId = -1; // the audit_log ID named, if any
        qint64 chained = 0;     // rows with a place in the chain
        qint64 unchained = 0;   // rows of the unchained start
        QString head;           // the digest the head holds, to be noted down
    };
    // Walks the whole chain. Fails only when the database cannot be read;
    // a missing table or row is a report that does not hold.
    static Status verify(Database &db, Report *report);
};
