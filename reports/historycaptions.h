#pragma once

#include <QString>
#include <QStringList>

// The names the change history shows for tables and fields: the captions
// of the screens that edit them (the register, the lines screen, the two
// code lists, the user accounts, the organisation profile, the session and
// message lists), taken from those screens' own constants. A table or field
// no screen names keeps its stored name. The stored history and the tool's
// output keep the stored names; only what a user reads is captioned.
class HistoryCaptions
{
public:
    // The table's caption, or the stored name when it has none.
    static QString table(const QString &table);
    // The field's caption on the screen of its table, or the stored name.
    static QString field(const QString &table, const QString &field);
    // The audited table named by its caption or its stored name; empty for
    // any other text.
    static QString auditedTable(const QString &captionOrName);
    // The tables the history holds rows of: the audited ones and the session log's.
    static const QStringList &historyTables();
    // A stored value as a user reads it: a line's kind (sep_est) by its
    // name, an amount in digit groups of three ("#,"); others as stored.
    static QString value(const QString &table, const QString &field, const QString &value);
    // The captions of the fields of `table` (all audited tables when
    // empty), each once, in Persian order.
    static QStringList captionsOf(const QString &table);
    // Whether `typed` names the field: its stored name or its caption,
    // yeh and kaf in either form.
    static bool namesField(const QString &table, const QString &field, const QString &typed);
};
