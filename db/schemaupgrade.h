#pragma once

#include "schema.h"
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

    // A stored value that its column's type on a server cannot take: an
    // amount of more than 18 digits in a DECIMAL(18,0) column, a number past
    // 32 bits in an integer column, or a text that is no number in either.
    // SQLite keeps what it is given whatever the column's type, so an older
    // version could store one there; a copy to a server would fail on it.
    struct Excess
    {
        QString table;
        qint64 id = 0;  // the row's ID
        QString column;
        QString value;  // as stored, in the engine's own text
        FieldType type = FieldType::Decimal;
        bool number = true; // false: a text that is no number

        // One line, in Persian, naming the table, row, column and value.
        QString describe() const;
    };
    // Every such value of the program's tables that the database holds,
    // table by table in the schema's order, rows by ID. Tables the database
    // lacks are passed over.
    static Status pastLimits(Database &db, QList<Excess> *found);
    // The heading of a list of such values, in Persian.
    static QString pastLimitsHeading(qsizetype count);
};
