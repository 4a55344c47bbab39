/*
 * Decides which history changes the screen keeps, by user, field and company. When a company is
 * given, prepare() must run before keepsChange(). It fills m_companyRows, for each company table,
 * with the IDs of rows that hold the name now and of rows whose logged changes recorded it.
 * keepsChange() then tests each change against that set and against the change's own fields.
 */
#include "historyfilter.h"

#include "companylist.h"
#include "database.h"
#include "historycaptions.h"
#include "persiantext.h"

#include <QSqlQuery>

// Each criterion is trimmed, so a box holding only spaces filters nothing.
HistoryFilter::HistoryFilter(const QString &user, const QString &company, const QString &field)
    : m_user(user.trimmed()), m_company(company.trimmed()), m_field(field.trimmed())
{
}

const QStringList &HistoryFilter::companyTables()
{
    static const QStringList tables{QStringLiteral("seporde"), QStringLiteral("riz_seporde"),
                                    QStringLiteral("sherkat")};
    return tables;
}

Status HistoryFilter::prepare(Database &db)
{
    // Cleared so that a second prepare() does not keep rows of an earlier company.
    m_companyRows.clear();
    if (m_company.isEmpty())
        return Status::success();
    const Dialect &d = db.dialect();
    for (const QString &table : companyTables()) {
        // Folding is not the engines' own comparison: every name is read and compared here.
        const QString sql = QStringLiteral("SELECT %1, %2 FROM %3")
                                .arg(d.quote(QStringLiteral("ID")), d.quote(CompanyList::kNameField), d.quote(table));
        QSet<int> &ids = m_companyRows[table];
        const Status st = db.exec(sql, {}, [&](const QSqlQuery &q) {
            if (PersianText::equal(q.value(1).toString().trimmed(), m_company))
                ids.insert(q.value(0).toInt());
        });
        if (!st.ok())
            return st;
    }
    // Rows deleted since, or whose name changed, by what their history recorded of them.
    const QString log = QStringLiteral("SELECT %1, %2, %3 FROM %4")
                            .arg(d.quote(QStringLiteral("table_name")), d.quote(QStringLiteral("row_id")),
                                 d.quote(QStringLiteral("changes")), d.quote(QStringLiteral("audit_log")));
    return db.exec(log, {}, [&](const QSqlQuery &q) {
        const QString table = q.value(0).toString();
        // Only entries of the company tables count; their changes are decoded and searched for the
        // name as an old or new value.
        if (companyTables().contains(table) && namesCompany(Auditor::decode(q.value(2).toString())))
            m_companyRows[table].insert(q.value(1).toInt());
    });
}

bool HistoryFilter::namesCompany(const QList<Auditor::FieldChange> &fields) const
{
    for (const Auditor::FieldChange &f : fields) {
        if (f.field == CompanyList::kNameField
            && (PersianText::equal(f.oldValue.trimmed(), m_company) || PersianText::equal(f.newValue.trimmed(), m_company)))
            return true;
    }
    return false;
}

bool HistoryFilter::keepsChange(const QString &table, int rowId, const QString &user,
                                const QList<Auditor::FieldChange> &fields) const
{
    if (!m_user.isEmpty() && !PersianText::contains(user, m_user))
        return false;
    if (!m_field.isEmpty()) {
        // A change is kept when at least one of its fields is named; a change with no fields at
        // all is dropped.
        bool named = false;
        for (const Auditor::FieldChange &f : fields)
            named = named || keepsField(table, f.field);
        if (!named)
            return false;
    }
    if (m_company.isEmpty())
        return true;
    // With a company given, a change of any table outside companyTables() is never kept.
    if (!companyTables().contains(table))
        return false;
    // A row found by prepare() is enough. Otherwise the change itself must record the name as the
    // old or new value of onvan_sherkat.
    return m_companyRows.value(table).contains(rowId) || namesCompany(fields);
}

bool HistoryFilter::keepsField(const QString &table, const QString &field) const
{
    return m_field.isEmpty() || HistoryCaptions::namesField(table, field, m_field);
}
