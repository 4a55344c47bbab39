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
// delete on the audited tables, with the old and new value of every changed
// field. It is called inside the transaction of the change itself, so a
// change and its record are stored together or not at all.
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

    Status record(Database &db, const QString &table, int rowId, Action action, const QString &contract,
                  const QList<FieldChange> &changes) const;

private:
    std::function<AuditContext()> m_context;
};
