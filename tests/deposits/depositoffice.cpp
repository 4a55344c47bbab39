/*
 * Builds a deposit office for tests: a fresh test database on the given engine, one organisation
 * row in masolin, and a workstation whose settings name four refund sheet signers. It then offers
 * helpers that insert contracts into seporde and dated lines into riz_seporde through the
 * dialect's insert-returning-key statement, and that read a field or a row count back. The helpers
 * report failure as -1, an empty list or an empty QVariant instead of a Status.
 */
#include "depositoffice.h"

#include "database.h"
#include "workstation.h"

#include <QSqlQuery>

// The database comes first because the organisation row and the workstation are both built on it;
// on the masolin failure path the message is written straight into why, so why must not be null.
std::unique_ptr<DepositOffice> DepositOffice::create(const QString &engine, QString *why)
{
    std::unique_ptr<DepositOffice> office(new DepositOffice);
    office->m_data = TestDatabase::create(engine, why);
    if (!office->m_data)
        return nullptr;
    const Status org = office->db().exec(
        QStringLiteral("INSERT INTO masolin (nam_dasgah1, nam_dasgah2, sal, date, \"system\") VALUES (?, ?, ?, ?, ?)"),
        {QStringLiteral("سازمان مديريت و برنامه ريزي"), QStringLiteral("استانداري نمونه"), QStringLiteral("95"),
         QStringLiteral("1395/02/05"), QStringLiteral("xp")});
    if (!org.ok()) {
        *why = org.message();
        return nullptr;
    }
    SiteSettings settings;
    // Signers 1 to 4 each get the text "امضا كننده n" with n being their number.
    for (int n = 1; n <= 4; ++n)
        settings.setValue(SiteSettings::refundSheetOfficialKey(n), QStringLiteral("امضا كننده %1").arg(n));
    office->m_station = TestWorkstation::create(*office->m_data, office->clock, office->messages, settings, why);
    if (!office->m_station)
        return nullptr;
    return office;
}

// Shares this office's database and clock but uses the caller's messages and empty settings, so
// this station has no refund sheet signers.
std::unique_ptr<TestWorkstation> DepositOffice::anotherWorkstation(Messages &messages, QString *why) const
{
    return TestWorkstation::create(*m_data, clock, messages, SiteSettings(), why);
}

// Inserts one contract with a fixed contract date of 1393/01/15; a null total is bound as a null
// of integer type, not as an untyped null. Gives the new key, or -1 on failure.
int DepositOffice::addContract(const QString &contract, const QString &company, const QVariant &depositTotal,
                               const QString &budgetKind)
{
    int id = -1;
    const Dialect &d = db().dialect();
    const Status st = db().exec(d.insertReturningKey(QStringLiteral("seporde"),
                                                     {QStringLiteral("noe_seporde"), QStringLiteral("gharardad"),
                                                      QStringLiteral("t_gharardad"), QStringLiteral("onvan_sherkat"),
                                                      QStringLiteral("mablagh_seporde")}),
                                {budgetKind, contract, QStringLiteral("1393/01/15"), company,
                                 depositTotal.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : depositTotal},
                                [&](const QSqlQuery &q) { id = q.value(0).toInt(); });
    return st.ok() ? id : -1;
}

// Kind 1 puts the amount in mablagh_sep, any other kind in mablagh_est; for example kind 2 with
// 5000 stores 5000 in mablagh_est. The first failing insert ends the loop and returns an empty
// list, discarding the ids gathered so far.
QList<int> DepositOffice::addLines(const QList<Line> &lines)
{
    QList<int> ids;
    const Dialect &d = db().dialect();
    for (const Line &l : lines) {
        const QString amountField = l.kind == 1 ? QStringLiteral("mablagh_sep") : QStringLiteral("mablagh_est");
        int id = -1;
        const Status st = db().exec(
            d.insertReturningKey(QStringLiteral("riz_seporde"),
                                 {QStringLiteral("gharardad"), QStringLiteral("onvan_sherkat"), QStringLiteral("sep_est"),
                                  QStringLiteral("tarikh"), QStringLiteral("tozihat"), amountField,
                                  QStringLiteral("noe_seporde"), QStringLiteral("t_gharardad")}),
            {l.contract, l.company, l.kind, l.date, l.depositKind,
             l.amount.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : l.amount, QStringLiteral("تملک"),
             QStringLiteral("1393/01/15")},
            [&](const QSqlQuery &q) { id = q.value(0).toInt(); });
        if (!st.ok())
            return {};
        ids << id;
    }
    return ids;
}

// Table and field names are quoted by the dialect and the id is bound; the exec status is dropped,
// so a missing row and a failed query both give an empty QVariant.
QVariant DepositOffice::stored(const QString &table, int id, const QString &field)
{
    const Dialect &d = db().dialect();
    QVariant out;
    (void)db().exec(QStringLiteral("SELECT ") + d.quote(field) + QStringLiteral(" FROM ") + d.quote(table)
                        + QStringLiteral(" WHERE ") + d.quote(QStringLiteral("ID")) + QStringLiteral(" = ?"),
                    {id}, [&](const QSqlQuery &q) { out = q.value(0); });
    return out;
}

// where is pasted in as raw SQL with its ? placeholders filled from binds; an empty where counts
// every row, and a failed query leaves -1.
int DepositOffice::count(const QString &table, const QString &where, const QVariantList &binds)
{
    int n = -1;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + db().dialect().quote(table)
        + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    (void)db().exec(sql, binds, [&](const QSqlQuery &q) { n = q.value(0).toInt(); });
    return n;
}
