#include "audit.h"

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
    static const QStringList tables{QStringLiteral("seporde"),     QStringLiteral("riz_seporde"),
                                    QStringLiteral("sherkat"),     QStringLiteral("noe_seporde"),
                                    QStringLiteral("masolin"),     QStringLiteral("user_pas")};
    return tables;
}

bool Auditor::isHidden(const QString &table, const QString &field)
{
    return table == u"user_pas" && field == u"password";
}

bool Auditor::isUntracked(const QString &table, const QString &field)
{
    if (field == u"tik")
        return table == u"riz_seporde" || table == u"seporde";
    static const QStringList exportLayout = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                             QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                                             QStringLiteral("mablagh_sep_kol")};
    return table == u"riz_seporde" && exportLayout.contains(field);
}

QString Auditor::actionName(Action action)
{
    switch (action) {
    case Action::Insert: return QStringLiteral("insert");
    case Action::Update: return QStringLiteral("update");
    case Action::Delete: return QStringLiteral("delete");
    }
    return {};
}

QString Auditor::encode(const QString &table, const QList<FieldChange> &changes)
{
    QJsonArray list;
    for (const FieldChange &c : changes) {
        const bool hidden = isHidden(table, c.field);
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
    if (!doc.isArray())
        return {{QString(), QString(), stored}};
    QList<FieldChange> changes;
    for (const QJsonValue &item : doc.array()) {
        const QJsonObject o = item.toObject();
        changes << FieldChange{o.value(QStringLiteral("field")).toString(), o.value(QStringLiteral("old")).toString(),
                               o.value(QStringLiteral("new")).toString()};
    }
    return changes;
}

namespace {

const QString kLog = QStringLiteral("audit_log");
const QString kChanges = QStringLiteral("changes");
// What the earlier form of the history had beside audit_log.
const QString kOldFieldTable = QStringLiteral("audit_field");
const QStringList kOldIndexes = {QStringLiteral("ix_audit_log_row"), QStringLiteral("ix_audit_log_date"),
                                 QStringLiteral("ix_audit_log_contract")};

bool hasTable(Database &db, const QString &name)
{
    return !db.handle().record(name).isEmpty();
}

// The history row's INSERT, made once per engine: every audited save runs it.
const QString &insertSql(const Dialect &d)
{
    static const std::array<QString, 3> made = [] {
        std::array<QString, 3> sql;
        for (Dialect::Kind kind : {Dialect::Kind::Sqlite, Dialect::Kind::PostgreSql, Dialect::Kind::SqlServer}) {
            const auto dialect = Dialect::create(kind);
            QStringList columns;
            for (const char *c : {"user", "computer", "date", "time", "table_name", "row_id", "action", "contract", "changes"})
                columns << dialect->quote(QString::fromLatin1(c));
            sql[int(kind)] = QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                 .arg(dialect->quote(kLog), columns.join(QStringLiteral(", ")));
        }
        return sql;
    }();
    return made[int(d.kind())];
}

} // namespace

bool Auditor::isKept(Database &db)
{
    return db.handle().record(kLog).contains(kChanges);
}

Status Auditor::upgradeStore(Database &db, bool *upgraded)
{
    if (upgraded)
        *upgraded = false;
    const QSqlRecord log = db.handle().record(kLog);
    if (log.isEmpty())
        return Status::success(); // no history at all: the schema's creation makes it new
    const bool addColumn = !log.contains(kChanges);
    const bool foldFields = hasTable(db, kOldFieldTable);
    if (!addColumn && !foldFields)
        return Status::success();

    const Dialect &d = db.dialect();
    Transaction tx(db);
    if (!tx.started().ok())
        return tx.started();
    auto failed = [](const Status &st) {
        return Status::failure(QStringLiteral("به روز كردن تاريخچه تغييرات: ") + st.message());
    };
    if (addColumn) {
        const FieldDef *column = Schema::table(kLog)->field(kChanges);
        if (Status st = db.exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                                    .arg(d.quote(kLog), d.quote(kChanges), d.columnType(*column)));
            !st.ok())
            return failed(st);
    }
    if (foldFields) {
        QMap<int, QList<FieldChange>> byLog;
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
            if (st = db.exec(store, {encode(QString(), it.value()), it.key()}); !st.ok())
                return failed(st);
        }
        if (st = db.exec(QStringLiteral("DROP TABLE ") + d.quote(kOldFieldTable)); !st.ok())
            return failed(st);
        for (const QString &index : kOldIndexes) {
            if (st = db.exec(d.dropIndexIfExists(index, kLog)); !st.ok())
                return failed(st);
        }
    }
    if (Status st = tx.commit(); !st.ok())
        return failed(st);
    if (upgraded)
        *upgraded = true;
    return Status::success();
}

Status Auditor::record(Database &db, const QString &table, int rowId, Action action, const QString &contract,
                       const QList<FieldChange> &changes) const
{
    const AuditContext who = m_context ? m_context() : AuditContext();
    // Every change names who made it: one nobody is named for is refused,
    // and with its history row the change itself.
    if (who.user.trimmed().isEmpty())
        return Status::failure(QStringLiteral("ثبت تاريخچه تغييرات: كاربري براي اين تغيير معلوم نيست"));
    const Status st = db.exec(insertSql(db.dialect()),
                              {who.user.left(50), who.computer.left(50), who.dateStamp.left(50),
                               who.time.isValid() ? QVariant(who.time) : QVariant(QMetaType::fromType<QDateTime>()),
                               table, rowId, actionName(action), contract.left(20), encode(table, changes)});
    if (!st.ok())
        return Status::failure(QStringLiteral("ثبت تاريخچه تغييرات: ") + st.message());
    return Status::success();
}
