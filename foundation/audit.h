#pragma once

#include "status.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Database;

// Who makes a change, for the change history.
struct AuditContext
{
    QString user;
    QString computer;
    QString dateStamp;
    QDateTime time;
};

// Writes the change history of the office's data: each insert, update and
// delete on the audited tables is one audit_log row, whose `changes` holds
// the old and new value of every changed field as a JSON array of
// {"field", "old", "new"} objects. It is called inside the transaction of
// the change itself, so a change and its record are stored together or not
// at all.
//
// One row per change, and no index beside its key: a save then writes one
// more page, at the end of the table, and the history costs it little.
// Reading the history scans the table instead.
class Auditor
{
public:
    enum class Action { Insert, Update, Delete };

    struct FieldChange
    {
        QString field;
        QString oldValue;
        QString newValue;
    };

    static inline const QString kHidden = QStringLiteral("(تغيير كرد)");

    explicit Auditor(std::function<AuditContext()> context) : m_context(std::move(context)) {}

    static const QStringList &auditedTables();
    static bool audits(const QString &table) { return auditedTables().contains(table); }
    // Values never written to the history: they show as changed only.
    static bool isHidden(const QString &table, const QString &field);
    // Fields whose changes are not recorded at all: the refund request's
    // selection mark, set and cleared by every click and every opening, and
    // what an .xls export writes for its own layout (the "," separator
    // columns and the copy of the amount), which says nothing new.
    static bool isUntracked(const QString &table, const QString &field);
    static QString actionName(Action action);

    // The stored form of `changes`, values hidden where isHidden() says so.
    static QString encode(const QString &table, const QList<FieldChange> &changes);
    // Back from the stored form; an unreadable text gives one change with
    // the text itself as its new value rather than nothing.
    static QList<FieldChange> decode(const QString &stored);

    // Whether the database keeps the history in the form this program
    // writes: audit_log with its `changes` column.
    static bool isKept(Database &db);
    // Brings a history kept in the earlier form (one audit_field row per
    // changed field) into audit_log.changes and removes what that form
    // needed. Run by the set-up tool; a no-op on a current database.
    static Status upgradeStore(Database &db, bool *upgraded = nullptr);

    // Refused when the context names no user: the history has no change
    // without a name, and the change is not stored without its history.
    Status record(Database &db, const QString &table, int rowId, Action action, const QString &contract,
                  const QList<FieldChange> &changes) const;

private:
    std::function<AuditContext()> m_context;
};
