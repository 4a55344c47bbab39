/*
 * Builds the office behind the report tests and reads and writes riz_seporde for them. create sets
 * up the database first, then one masolin row with the organisation's names, accounts, bank and
 * dates, then the workstation. The other methods go through RecordSet or plain SQL on that same
 * database, and each opens a fresh record set or query per call.
 */
#include "receiptoffice.h"

#include "database.h"
#include "recordset.h"
#include "workstation.h"

#include <QSqlQuery>

std::unique_ptr<ReceiptOffice> ReceiptOffice::create(const QString &engine, QString *why)
{
    std::unique_ptr<ReceiptOffice> office(new ReceiptOffice);
    office->m_data = TestDatabase::create(engine, why);
    if (!office->m_data)
        return nullptr;
    // The organisation row goes in before the workstation is made, so the workstation starts on a
    // database that already holds it. "system" is written as a quoted identifier.
    const Status org = office->db().exec(
        QStringLiteral("INSERT INTO masolin (nam_dasgah1, nam_dasgah2, sal, date, \"system\", cod_dastagh, bank, shobe, "
                       "sh_hesab_tamalok, sh_hesab_hazinei, zihsab1, zihsab2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("سازمان مديريت و برنامه ريزي"), QStringLiteral("استانداري نمونه"), QStringLiteral("95"),
         QStringLiteral("1395/02/05"), QStringLiteral("xp"), QStringLiteral("17150"), QStringLiteral("ملي"),
         QStringLiteral("مركزي"), kCapitalAccount, kCurrentAccount, QStringLiteral("ذيحساب"),
         QStringLiteral("معاون ذيحساب")});
    if (!org.ok()) {
        *why = org.message();
        return nullptr;
    }
    SiteSettings settings;
    settings.setValue(SiteSettings::kProvinceName, kProvince);
    office->m_station = TestWorkstation::create(*office->m_data, office->clock, office->messages, settings, why);
    if (!office->m_station)
        return nullptr;
    return office;
}

int ReceiptOffice::addLine(const Values &values)
{
    RecordSet rows(db(), QStringLiteral("riz_seporde"));
    // Stops at the first failing step. An open, append or set failure returns before post is
    // reached.
    if (!rows.open().ok() || !rows.append().ok())
        return -1;
    for (const auto &[field, value] : values) {
        if (!rows.setValue(field, value).ok())
            return -1;
    }
    if (!rows.post().ok())
        return -1;
    // The ID is read back after post, from the row just posted.
    return rows.value(QStringLiteral("ID")).toInt();
}

QVariant ReceiptOffice::stored(int id, const QString &field)
{
    RecordSet rows(db(), QStringLiteral("riz_seporde"));
    // A missing row yields a readable text instead of an invalid QVariant, so a comparison against
    // an expected value fails while showing the ID.
    if (!rows.open().ok() || !rows.locate(QStringLiteral("ID"), id))
        return QStringLiteral("<no row %1>").arg(id);
    return rows.value(field);
}

QStringList ReceiptOffice::dump(const QStringList &fields)
{
    QStringList out;
    RecordSet rows(db(), QStringLiteral("riz_seporde"));
    if (!rows.open().ok())
        return {QStringLiteral("<cannot open>")};
    for (int r = 0; r < rows.count(); ++r) {
        rows.setPosition(r);
        QStringList cells;
        for (const QString &f : fields) {
            const QVariant v = rows.value(f);
            // NULL is spelled out so that it differs from an empty string in the dump.
            cells << f + QLatin1Char('=') + (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

int ReceiptOffice::count(const QString &where, const QVariantList &binds)
{
    int n = -1;
    // where is appended as written, and binds fill its placeholders. The result is -1 when the
    // query fails or returns no row, because n then keeps its initial value.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM riz_seporde") + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    const Status st = db().exec(sql, binds, [&](const QSqlQuery &q) { n = q.value(0).toInt(); });
    return st.ok() ? n : -1;
}
