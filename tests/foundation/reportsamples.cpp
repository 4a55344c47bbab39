/*
 * Builds sample data for the report tests. It picks a table definition by report template name,
 * inserts numbered contracts and letter lines into the database, and makes an organisation record
 * with a generated logo plus a field lookup over any record. insertNumbered only builds rows and
 * hands them to insertContracts, which writes them all in one transaction.
 */
#include "reportsamples.h"

#include "database.h"
#include "schema.h"

#include <QBuffer>
#include <QImage>

namespace ReportSamples {

TableDef templateTable(const QString &name)
{
    auto text = [](const char *n, int width) { return FieldDef{QString::fromLatin1(n), FieldType::Text, width}; };
    auto amount = [](const char *n) { return FieldDef{QString::fromLatin1(n), FieldType::Decimal, 0}; };
    auto integer = [](const char *n) { return FieldDef{QString::fromLatin1(n), FieldType::Integer, 0}; };
    // The ageing and history templates get their own column lists here instead of a schema table.
    if (name == u"ageing_list")
        return {QStringLiteral("ageing"),
                {text("gharardad", 20), text("onvan_sherkat", 100), text("noe_seporde", 50), text("tozihat", 150),
                 amount("under_one"), amount("one_to_two"), amount("two_to_five"), amount("over_five"),
                 amount("unreadable"), amount("held"), text("dormant", 10)}};
    if (name == u"history_list")
        return {QStringLiteral("audit_history"),
                {text("date", 50), text("time", 8), text("user", 50), text("computer", 50),
                 text("table_name", 50), integer("row_id"), text("action_text", 10), text("contract", 20),
                 text("field", 50), text("old_value", 4000), text("new_value", 4000)}};
    // Worked cases: "companies_list" maps to sherkat, "deposit_types_list" to noe_seporde, and any
    // other name ending in "_list" (such as "contracts_list") to seporde. "lines_list", and any
    // name without that ending, map to riz_seporde.
    const QString table = name == u"companies_list"       ? QStringLiteral("sherkat")
                          : name == u"deposit_types_list" ? QStringLiteral("noe_seporde")
                          : name.endsWith(u"_list") && name != u"lines_list" ? QStringLiteral("seporde")
                                                                              : QStringLiteral("riz_seporde");
    return *Schema::table(table);
}

Status insertContracts(Database &db, const QList<Contract> &contracts)
{
    // All rows go in one transaction, which is committed only after every insert succeeds. The
    // first failing insert's status is returned before the commit.
    Transaction tx(db);
    if (!tx.started().ok())
        return tx.started();
    for (const Contract &c : contracts) {
        if (Status st = db.exec(QStringLiteral("INSERT INTO seporde (gharardad, t_gharardad, onvan_sherkat, "
                                               "mablagh_seporde, mablagh_esterdad) VALUES (?, ?, ?, ?, ?)"),
                                {c.contract, c.date, c.company, c.deposit, c.refund});
            !st.ok())
            return st;
    }
    return tx.commit();
}

Status insertNumbered(Database &db, int count)
{
    QList<Contract> rows;
    for (int n = 1; n <= count; ++n) {
        // For n = 1 the row is contract "1001", date 1402/01/02 (1 % 28 + 1, padded to two
        // digits), deposit 1000 and refund 1. Days stay within 01 to 28: n = 28 gives 01.
        rows << Contract{QString::number(1000 + n), QStringLiteral("1402/01/%1").arg(n % 28 + 1, 2, 10, QChar(u'0')),
                         QStringLiteral("شركت ساختماني شماره %1").arg(n), qlonglong(1000) * n, qlonglong(n)};
    }
    return insertContracts(db, rows);
}

Status insertLetterLines(Database &db, int count)
{
    Transaction tx(db);
    if (!tx.started().ok())
        return tx.started();
    for (int n = 1; n <= count; ++n) {
        // For n = 3 the row is contract L3, amount 300, account 0101-3, credit number 503, row 3
        // and year 1403.
        if (Status st = db.exec(QStringLiteral("INSERT INTO riz_seporde (gharardad, onvan_sherkat, mablagh_sep, "
                                               "shoamre_hesab, sh_bestankari, radif_bestankari, sal_bestankari) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                {QStringLiteral("L%1").arg(n), QStringLiteral("پيمانكار %1").arg(n),
                                 qlonglong(100) * n, QStringLiteral("0101-%1").arg(n), qlonglong(500 + n),
                                 qlonglong(n), qlonglong(1403)});
            !st.ok())
            return st;
    }
    return tx.commit();
}

QVariantHash organisation(const QByteArray &logo)
{
    // The image entry holds the logo bytes exactly as passed in.
    return {
        {QStringLiteral("nam_dasgah1"), kName1},
        {QStringLiteral("nam_dasgah2"), kName2},
        {QStringLiteral("date"), kDate},
        {QStringLiteral("image"), logo},
        {QStringLiteral("zihsab1"), QStringLiteral("مدير امور مالي")},
        {QStringLiteral("zihsab2"), QStringLiteral("رئيس حسابداري")},
        {QStringLiteral("cod_dastagh"), QStringLiteral("12345")},
        {QStringLiteral("bank"), QStringLiteral("ملي")},
        {QStringLiteral("shobe"), QStringLiteral("مركزي")},
        {QStringLiteral("sh_hesab_tamalok"), QStringLiteral("0105-1111")},
        {QStringLiteral("sh_hesab_hazinei"), QStringLiteral("0105-2222")},
    };
}

FieldLookup lookup(const QVariantHash &record)
{
    // The record is captured by value, so the lookup stays valid after the caller's hash is gone.
    // A field not in the record yields an invalid QVariant.
    return [record](const QString &field) { return record.value(field); };
}

QByteArray jpegLogo()
{
    // Builds a plain 64 by 68 image in one solid colour and returns it encoded as JPEG.
    QImage image(64, 68, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace ReportSamples
