#pragma once

#include "filterbuilder.h"
#include "recordset.h"
#include "status.h"

class Database;

// The rows of a pick dialog: one table read whole when the dialog opens,
// narrowed by its two filter boxes (code piece first, name piece second),
// closed with its filter cleared when the dialog closes.
class PickList
{
public:
    struct Definition
    {
        QString table;
        QString orderBy;            // empty: table order
        QString codeField;          // shown and delivered
        QString nameField;          // shown and delivered
        FilterBuilder::Criterion codeCriterion;
        FilterBuilder::Criterion nameCriterion;
    };

    // seporde, table order; "gharardad = " quoted, "onvan_sherkat  Like  " contains.
    static Definition contracts();
    // noe_seporde (ID, cod, onvan), table order; "cod = " bare, "onvan  Like  " contains.
    static Definition depositTypes();
    // sherkat (ID, cod_sherkat, onvan_sherkat) by cod_sherkat; "cod_sherkat = " bare, "onvan_sherkat  Like  " contains.
    static Definition companies();

    PickList(Database &db, Definition definition);

    const Definition &definition() const { return m_def; }

    // Reads the table with both filter boxes empty: every row shows.
    Status open();
    // Clears the filter and closes the table.
    void close();
    bool isOpen() const { return m_rows.isOpen(); }
    // Closes and reads the table again; the filter stays in force.
    Status reread();
    RecordSet &rows() { return m_rows; }

    // The filter boxes' texts; the filter is rebuilt at once. A text the
    // filter cannot use leaves the rows as they were.
    Status setCriteria(const QString &code, const QString &name);
    const QString &codeCriterion() const { return m_code; }
    const QString &nameCriterion() const { return m_name; }
    QString builtFilter() const;

    // A field of the current row; null when no row is visible.
    QVariant chosen(const QString &field) const;

private:
    Definition m_def;
    RecordSet m_rows;
    QString m_code;
    QString m_name;
};
