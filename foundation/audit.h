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
    // writes: audit_log with its `changes` and chain columns, and the
    // chain's head table.
    static bool isKept(Database &db);
    // Brings a history kept in an earlier form (one audit_field row per
    // changed field; no chain) into audit_log.changes and the chain's
    // columns, and removes what that form needed; the rows kept so far are
    // the chain's unchained start. Run by the set-up tool; on a current
    // database it only makes the chain's head when there is none.
    static Status upgradeStore(Database &db, bool *upgraded = nullptr);

    // Refused when the context names no user: the history has no change
    // without a name, and the change is not stored without its history.
    // Each row is a link of the history's chain (AuditChain).
    Status record(Database &db, const QString &table, int rowId, Action action, const QString &contract,
                  const QList<FieldChange> &changes) const;

    // Events kept in the history beside the changes of rows, by their
    // action (at most 10 letters, as the column takes): the sessions of
    // the session registry (table user2, the session row's ID), a log-in
    // refused (the name typed as its detail), and what the set-up tool
    // did to the whole database, recorded in it afterwards.
    static inline const QString kLogIn = QStringLiteral("ورود");
    static inline const QString kLogOut = QStringLiteral("خروج");
    static inline const QString kLogInRefused = QStringLiteral("ورود رد شد");
    static inline const QString kRestore = QStringLiteral("بازگرداني");
    static inline const QString kCopy = QStringLiteral("رونوشت");
    static inline const QString kUpgrade = QStringLiteral("بروزرساني");
    // By the context's user, or by the one named (the tool, a refused log-in).
    Status recordEvent(Database &db, const QString &action, const QString &table, int rowId,
                       const QList<FieldChange> &details) const;
    static Status recordEvent(Database &db, const AuditContext &who, const QString &action, const QString &table,
                              int rowId, const QList<FieldChange> &details);

private:
    static Status write(Database &db, const AuditContext &who, const QString &action, const QString &table,
                        int rowId, const QString &contract, const QString &changes);

    std::function<AuditContext()> m_context;
};
