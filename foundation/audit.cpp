#include "audit.h"

#include "database.h"

#include <QSqlQuery>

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

Status Auditor::record(Database &db, const QString &table, int rowId, Action action, const QString &contract,
                       const QList<FieldChange> &changes) const
{
    const AuditContext who = m_context ? m_context() : AuditContext();
    const Dialect &d = db.dialect();
    const QStringList columns{QStringLiteral("user"),       QStringLiteral("computer"), QStringLiteral("date"),
                              QStringLiteral("time"),       QStringLiteral("table_name"), QStringLiteral("row_id"),
                              QStringLiteral("action"),     QStringLiteral("contract")};
    QVariant logId;
    Status st = db.exec(d.insertReturningKey(QStringLiteral("audit_log"), columns),
                        {who.user.left(50), who.computer.left(50), who.dateStamp.left(50),
                         who.time.isValid() ? QVariant(who.time) : QVariant(QMetaType::fromType<QDateTime>()),
                         table, rowId, actionName(action), contract.left(20)},
                        [&](const QSqlQuery &q) { logId = q.value(0); });
    if (!st.ok())
        return Status::failure(QStringLiteral("ثبت تاريخچه تغييرات: ") + st.message());
    const QString insertField = d.insertReturningKey(
        QStringLiteral("audit_field"),
        {QStringLiteral("log_id"), QStringLiteral("field"), QStringLiteral("old_value"), QStringLiteral("new_value")});
    for (const FieldChange &c : changes) {
        const bool hidden = isHidden(table, c.field);
        const QString oldValue = hidden && !c.oldValue.isEmpty() ? kHidden : c.oldValue;
        const QString newValue = hidden && !c.newValue.isEmpty() ? kHidden : c.newValue;
        st = db.exec(insertField, {logId.toInt(), c.field, oldValue.left(4000), newValue.left(4000)},
                     [](const QSqlQuery &) {});
        if (!st.ok())
            return Status::failure(QStringLiteral("ثبت تاريخچه تغييرات: ") + st.message());
    }
    return Status::success();
}
