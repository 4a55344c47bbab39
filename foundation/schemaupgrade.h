#pragma once

#include "status.h"

#include <QList>
#include <QString>

class Database;

// Bringing the tables of a database that an earlier version (or someone
// working from the table list by hand) made into this version's form:
// text columns narrower than this version writes are widened, columns it
// lacks are added (the key among them: the rows get their numbers), and
// indexes it lacks are made. Tables it lacks altogether are
// Database::createSchema's, the change history the Auditor's.
class SchemaUpgrade
{
public:
    struct Change
    {
        enum class Kind { Widen, AddColumn, AddKey, AddIndex };
        Kind kind = Kind::AddColumn;
        QString table; // as the database names it
        QString name;  // the column or the index
        int fromWidth = 0;
        int toWidth = 0;
        bool nullable = true; // Widen: whether the column takes NULL now

        // One line, in Persian, for whoever ran the upgrade.
        QString describe() const;
    };

    // What the database lacks, read from its catalogue.
    static Status pending(Database &db, QList<Change> *changes);
    // Whether the program's writes would fail before the changes are made
    // (a column missing or too narrow); a missing index only costs time.
    static bool blocksWrites(const QList<Change> &changes);
    // Makes the changes that pending() found, all or nothing (joining a
    // transaction the caller has open).
    static Status apply(Database &db, const QList<Change> &changes);
};
