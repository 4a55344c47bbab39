/*
 * Turns row changes and events into audit_log rows, and brings older history stores up to date.
 * encode and decode convert a list of field changes to and from a compact JSON array, hiding the
 * values that isHidden names. record and recordEvent take the acting user from the context
 * callback or from the caller and pass through write, which refuses a change with no user and
 * hands the row to AuditChain::append. upgradeStore adds any missing audit_log columns and folds
 * the old per-field table into the changes column. It then makes the chain's head, all inside one
 * transaction.
 */
#include "audit.h"

#include "auditchain.h"
#include "database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

#include <array>

const QStringList &Auditor::auditedTables()
{
    // Built once, on the first call; audits() is a lookup in this list.
    static const QStringList tables{QStringLiteral("seporde"),     QStringLiteral("riz_seporde"),
                                    QStringLiteral("sherkat"),     QStringLiteral("noe_seporde"),
                                    QStringLiteral("masolin"),     QStringLiteral("user_pas")};
    return tables;
}

bool Auditor::isHidden(const QString &table, const QString &field)
{
    // Only the password column of user_pas is hidden; encode replaces its non-empty values with
    // kHidden.
    return table == u"user_pas" && field == u"password";
}

bool Auditor::isUntracked(const QString &table, const QString &field)
{
    // A field named tik is untracked only in riz_seporde and seporde; in any other table it is
    // tracked, and the export-layout check below is never reached for it.
    if (field == u"tik")
        return table == u"riz_seporde" || table == u"seporde";
    static const QStringList exportLayout = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                             QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                                             QStringLiteral("mablagh_sep_kol")};
    // The export-layout names are untracked only in riz_seporde; the same names in another table
    // are recorded.
    return table == u"riz_seporde" && exportLayout.contains(field);
}

QString Auditor::actionName(Action action)
{
    switch (action) {
    case Action::Insert: return QStringLiteral("insert");
    case Action::Update: return QStringLiteral("update");
    case Action::Delete: return QStringLiteral("delete");
    }
    // Reached only for a value outside the three enumerators, which gives an empty action name.
    return {};
}

QString Auditor::encode(const QString &table, const QList<FieldChange> &changes)
{
    QJsonArray list;
    for (const FieldChange &c : changes) {
        const bool hidden = isHidden(table, c.field);
        // An empty old or new value is kept as it is, so the history still shows a hidden field
        // being set from, or cleared to, nothing. For example, a password set for the first time
        // gives old "" and new kHidden.
        list.append(QJsonObject{{QStringLiteral("field"), c.field},
                                {QStringLiteral("old"), hidden && !c.oldValue.isEmpty() ? kHidden : c.oldValue},
                                {QStringLiteral("new"), hidden && !c.newValue.isEmpty() ? kHidden : c.newValue}});
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

QList<Auditor::FieldChange> Auditor::decode(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    // This covers text that does not parse as well as a JSON object or a single value: each gives
    // one change with empty field and old value.
    if (!doc.isArray())
        return {{QString(), QString(), stored}};
    QList<FieldChange> changes;
    for (const QJsonValue &item : doc.array()) {
        // An element that is not an object, or lacks a key, gives empty strings rather than being
        // skipped, so the number of changes is kept.
        const QJsonObject o = item.toObject();
        changes << FieldChange{o.value(QStringLiteral("field")).toString(), o.value(QStringLiteral("old")).toString(),
                               o.value(QStringLiteral("new")).toString()};
    }
    return changes;
}

namespace {

const QString kLog = QStringLiteral("audit_log");
const QString kChanges = QStringLiteral("changes");
// Columns later versions added to audit_log, in the order they came.
const QStringList kAddedColumns = {kChanges, QStringLiteral("chain_seq"), QStringLiteral("digest")};
// What the earlier form of the history had beside audit_log.
const QString kOldFieldTable = QStringLiteral("audit_field");
const QStringList kOldIndexes = {QStringLiteral("ix_audit_log_row"), QStringLiteral("ix_audit_log_date"),
                                 QStringLiteral("ix_audit_log_contract")};

bool hasTable(Database &db, const QString &name)
{
    // A table that does not exist has an empty record, so no columns is taken as no table.
    return !db.handle().record(name).isEmpty();
}

} // namespace

bool Auditor::isKept(Database &db)
{
    // Every added column must be present and the head table must exist; if any is missing, the
    // database still needs upgradeStore.
    const QSqlRecord log = db.handle().record(kLog);
    for (const QString &column : kAddedColumns) {
        if (!log.contains(column))
            return false;
    }
    return hasTable(db, AuditChain::kHeadTable);
}

Status Auditor::upgradeStore(Database &db, bool *upgraded)
{
    // Cleared first, so every early return, failures included, reports no upgrade.
    if (upgraded)
        *upgraded = false;
    const QSqlRecord log = db.handle().record(kLog);
    if (log.isEmpty())
        return Status::success(); // no history at all: the schema's creation makes it new
    QStringList addColumns;
    for (const QString &column : kAddedColumns) {
        if (!log.contains(column))
            addColumns << column;
    }
    // The presence of the old per-field table alone decides whether its rows are folded.
    const bool foldFields = hasTable(db, kOldFieldTable);
    if (addColumns.isEmpty() && !foldFields)
        return AuditChain::ensureHead(db); // a current history: only its head, when it has none yet

    const Dialect &d = db.dialect();
    // The column additions, the fold, the drops and the head's creation are committed together;
    // any failing step returns before commit() is reached.
    Transaction tx(db);
    if (!tx.started().ok())
        return tx.started();
    // Every step's error is returned with the same prefix before its own message.
    auto failed = [](const Status &st) {
        return Status::failure(QStringLiteral("به روز كردن تاريخچه تغييرات: ") + st.message());
    };
    for (const QString &name : std::as_const(addColumns)) {
        // Columns are added in kAddedColumns order, each with the type that the schema gives it in
        // audit_log.
        const FieldDef *column = Schema::table(kLog)->field(name);
        if (Status st = db.exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                                    .arg(d.quote(kLog), d.quote(name), d.columnType(*column)));
            !st.ok())
            return failed(st);
    }
    if (foldFields) {
        QMap<int, QList<FieldChange>> byLog;
        // Ordering by log_id and then by audit_field's key keeps each log's changes in the order
        // they were stored; the QMap gathers them per log_id.
        Status st = db.exec(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %1, %6")
                                .arg(d.quote(QStringLiteral("log_id")), d.quote(QStringLiteral("field")),
                                     d.quote(QStringLiteral("old_value")), d.quote(QStringLiteral("new_value")),
                                     d.quote(kOldFieldTable), d.quote(Schema::kKey)),
                            {}, [&](const QSqlQuery &q) {
                                byLog[q.value(0).toInt()] << FieldChange{q.value(1).toString(), q.value(2).toString(),
                                                                         q.value(3).toString()};
                            });
        if (!st.ok())
            return failed(st);
        const QString store = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                  .arg(d.quote(kLog), d.quote(kChanges), d.quote(Schema::kKey));
        // The values were hidden when they were first stored: encoded as they stand.
        for (auto it = byLog.cbegin(); it != byLog.cend(); ++it) {
            // An empty table name makes isHidden false for every field, so no value is hidden a
            // second time.
            if (st = db.exec(store, {encode(QString(), it.value()), it.key()}); !st.ok())
                return failed(st);
        }
        if (st = db.exec(QStringLiteral("DROP TABLE ") + d.quote(kOldFieldTable)); !st.ok())
            return failed(st);
        // Each old index is dropped only where it exists, so a database that never had one does
        // not fail here.
        for (const QString &index : kOldIndexes) {
            if (st = db.exec(d.dropIndexIfExists(index, kLog)); !st.ok())
                return failed(st);
        }
    }
    // The rows kept so far are the chain's unchained start: the head holds their digest.
    if (Status st = AuditChain::ensureHead(db); !st.ok())
        return failed(st);
    // Committed only after ensureHead has computed the genesis over the rows with their folded
    // changes, so the head and the rows it describes are stored together.
    if (Status st = tx.commit(); !st.ok())
        return failed(st);
    // Set only once the commit has succeeded.
    if (upgraded)
        *upgraded = true;
    return Status::success();
}

Status Auditor::record(Database &db, const QString &table, int rowId, Action action, const QString &contract,
                       const QList<FieldChange> &changes) const
{
    // With no context callback, the default context has an empty user, so write refuses the
    // change.
    return write(db, m_context ? m_context() : AuditContext(), actionName(action), table, rowId, contract,
                 encode(table, changes));
}

Status Auditor::recordEvent(Database &db, const QString &action, const QString &table, int rowId,
                            const QList<FieldChange> &details) const
{
    // Same fallback as record: no callback means an empty user, and the event is refused.
    return recordEvent(db, m_context ? m_context() : AuditContext(), action, table, rowId, details);
}

Status Auditor::recordEvent(Database &db, const AuditContext &who, const QString &action, const QString &table,
                            int rowId, const QList<FieldChange> &details)
{
    return write(db, who, action, table, rowId, QString(), encode(table, details));
}

Status Auditor::write(Database &db, const AuditContext &who, const QString &action, const QString &table, int rowId,
                      const QString &contract, const QString &changes)
{
    // Every change names who made it: one nobody is named for is refused,
    // and with its history row the change itself.
    if (who.user.trimmed().isEmpty())
        return Status::failure(QStringLiteral("ثبت تاريخچه تغييرات: كاربري براي اين تغيير معلوم نيست"));
    // Text values are cut to 50, 10 or 20 characters, and storedTime drops the fraction of a
    // second, before the digest is taken. What append hashes is therefore what the table holds.
    const AuditChain::Entry entry{who.user.left(50),  who.computer.left(50), who.dateStamp.left(50),
                                  AuditChain::storedTime(who.time), table.left(50), rowId, action.left(10),
                                  contract.left(20),  changes};
    // A failure keeps AuditChain's own message after the history prefix.
    if (Status st = AuditChain::append(db, entry); !st.ok())
        return Status::failure(QStringLiteral("ثبت تاريخچه تغييرات: ") + st.message());
    return Status::success();
}
