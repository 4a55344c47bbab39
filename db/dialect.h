#pragma once

#include "schema.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

// What differs between the database engines: column types, identity columns,
// identifier quoting, how an insert hands back its key, and the text of the
// one fixed query.
class Dialect
{
public:
    enum class Kind { Sqlite, PostgreSql, SqlServer };

    virtual ~Dialect() = default;

    static std::unique_ptr<Dialect> create(Kind kind);
    // "sqlite", "postgresql", "sqlserver"; nullptr for anything else.
    static std::unique_ptr<Dialect> byName(const QString &name);

    virtual Kind kind() const = 0;
    virtual QString name() const = 0;
    virtual QString quote(const QString &identifier) const;
    virtual QString columnType(const FieldDef &field) const = 0;

    QString createTable(const TableDef &table) const;
    QString createIndex(const IndexDef &index) const;
    // The index unless one of its name is already there (a table made by
    // an earlier version), and the removal of one that may be gone.
    virtual QString createIndexIfMissing(const IndexDef &index) const;
    virtual QString dropIndexIfExists(const QString &index, const QString &table) const;
    // Every statement that creates the schema, in order, without trailing ';'.
    QStringList schemaStatements() const;
    // The schema as a script, one statement per line group, ';'-terminated.
    QString schemaScript() const;

    // `only`, when not empty, names the columns read (with ID), in table order;
    // `limit`, when above 0, the most rows given.
    // `limited`: the most rows to give is a placeholder too, bound first on
    // SQL Server (TOP) and last elsewhere (LIMIT), see limitBindsFirst(): the
    // text stays the same whatever the number, so that it is prepared once.
    // `scan`: every row of the table is stepped and the condition tested on
    // each, no index range taken: for a condition that holds for a large
    // share of the table. Only SQLite, whose planner cannot tell a wide
    // range from a narrow one, is told; the servers weigh it themselves.
    QString selectAll(const TableDef &table, const QString &orderBy = QString(), const QString &where = QString(),
                      const QSet<QString> &only = {}, bool limited = false, bool scan = false) const;
    bool limitBindsFirst() const { return kind() == Kind::SqlServer; }
    // INSERT of the named columns that yields the new key as its one result row.
    virtual QString insertReturningKey(const QString &table, const QStringList &columns) const;
    // A column a save expects to still hold what it read: NULL, or the
    // value bound for it.
    struct Expected
    {
        QString column;
        bool isNull = false;
    };
    // UPDATE of the named columns of the row whose ID is bound after their
    // values; each expected column must also still hold its value, bound
    // after the ID in the same order (none for a NULL), or nothing is
    // written: a row changed meanwhile by someone else is left alone.
    QString update(const QString &table, const QStringList &columns, const QList<Expected> &expected = {}) const;
    // DELETE of the row whose ID is bound, with each expected column still
    // holding its value, bound after the ID as for update(). `returning`,
    // when not empty, names columns the statement hands back from the row
    // it deleted, one result row; none when nothing was deleted.
    QString deleteByKey(const QString &table, const QList<Expected> &expected = {},
                        const QStringList &returning = {}) const;
    virtual QString companiesQuery() const;
    // The database's own clock as whole seconds since 1970 (UTC), an
    // expression: what workstations whose clocks differ agree on.
    virtual QString epochSeconds() const = 0;

    // Bringing a table an earlier version made to this version's form.
    // The columns of every table of the current schema, one row each:
    // table, column, declared type, width in characters (NULL where the
    // engine sets none or does not hold to it), "YES" when it takes NULL.
    virtual QString columnsQuery() const = 0;
    // The indexes of the current schema, one row each: table, index.
    virtual QString indexesQuery() const = 0;
    // A column added to a table that has rows.
    QString addColumn(const QString &table, const FieldDef &field) const;
    // A text column made wider, keeping whether it takes NULL.
    virtual QString widenColumn(const QString &table, const FieldDef &field, bool nullable) const;
    // Whether a key column can be added to a table in place; where it
    // cannot (SQLite), the table is made again and its rows copied.
    virtual bool addsKeyInPlace() const { return true; }
    QString renameTable(const QString &from, const QString &to) const;

protected:
    QString placeholders(int count) const;
    // A column's type within its table: the key of an append-only table may
    // differ (see TableDef::appendOnly).
    virtual QString columnTypeIn(const TableDef &, const FieldDef &field) const { return columnType(field); }
};
