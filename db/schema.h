#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The tables of the deposit database, described once. The DDL of every
// engine, the record sets' column types and the filters all read this.
enum class FieldType { Key, Integer, Text, Decimal, DateTime, Blob };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int width = 0; // characters, for Text only

    bool isNumeric() const
    {
        return type == FieldType::Key || type == FieldType::Integer || type == FieldType::Decimal;
    }
};

struct TableDef
{
    QString name;
    QList<FieldDef> fields;
    // Rows are only ever added, never deleted: its keys can never be
    // reused, so on SQLite the key is a plain rowid and an insert does not
    // also write the AUTOINCREMENT counter's page.
    bool appendOnly = false;

    const FieldDef *field(const QString &name) const;
    int indexOf(const QString &name) const;
};

struct IndexDef
{
    QString name;
    QString table;
    QStringList columns;
    // No two rows with the same values in the columns.
    bool unique = false;
};

namespace Schema {

inline const QString kKey = QStringLiteral("ID");

const QList<TableDef> &tables();
const TableDef *table(const QString &name);
const QList<IndexDef> &indexes();
// Tables an older database may lack without stopping the program (the
// change history, the refund request's lock); `deposit-admin init` adds them.
bool isOptional(const QString &table);

// The companies query: the sherkat rows with their name stripped of blanks,
// ordered by code. The computed column is read-only.
inline const QString kCompaniesQuery = QStringLiteral("sherkat_like");
const TableDef &companiesQueryDef();

} // namespace Schema
