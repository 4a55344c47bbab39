#include "schema.h"

namespace {

FieldDef text(const char *name, int width) { return {QString::fromUtf8(name), FieldType::Text, width}; }
FieldDef typed(const char *name, FieldType type) { return {QString::fromUtf8(name), type, 0}; }

QList<TableDef> buildTables()
{
    return {
        {QStringLiteral("masolin"),
         {
          typed("ID", FieldType::Key), text("nam_dasgah1", 50), text("nam_dasgah2", 50),
          text("modirkol1", 50), text("modirkol2", 50), text("masol1", 50),
          text("masol2", 50), text("zihsab1", 50), text("zihsab2", 50), text("sal", 50),
          text("date", 50), text("programing", 50), text("t", 255), text("t2", 255),
          text("t3", 255), text("t4", 255), text("atbar", 50), text("takhsis", 50),
          text("daryafti", 50), text("pardakhti", 50), text("mande", 50),
          text("tankha", 50), text("shahrstan", 255), typed("image", FieldType::Blob),
          typed("im", FieldType::Blob), typed("total", FieldType::Decimal),
          text("total_roz", 50), typed("image2", FieldType::Blob), text("system", 50),
          text("cod_dastagh", 50), text("bank", 50), text("shobe", 50),
          text("sh_hesab_tamalok", 50), text("sh_hesab_hazinei", 50)}},
        {QStringLiteral("user_pas"),
         {
          text("user name", 50), text("password", 255), text("delet", 50),
          text("insert", 50), text("read", 50), text("all", 50), text("shahrstan", 50),
          text("tabe", 50), text("Semat", 50), text("image", 50), text("color", 50),
          typed("ID", FieldType::Key), text("a_shomaresh_ajnas", 10),
          text("a_list_kalaha", 10), text("a_list_girandgan", 10), text("v_anbar", 10),
          text("v_havale", 10), text("v_taid_sanad", 10)}},
        {QStringLiteral("user2"),
         {
          typed("ID", FieldType::Key), text("user", 50), text("password", 50),
          text("date_sabt", 50), typed("time_sabt", FieldType::DateTime),
          text("computer-name", 50), text("vahed", 50)}},
        {QStringLiteral("Message"),
         {
          typed("ID", FieldType::Key), text("user", 50), text("computer", 50),
          text("text", 50), text("data", 50), typed("time", FieldType::DateTime),
          text("sendto_user", 50), text("sendto_comp", 50), text("alarm", 50),
          text("vahed", 50)}},
        {QStringLiteral("sherkat"),
         {
          typed("ID", FieldType::Key), typed("cod_sherkat", FieldType::Integer),
          text("onvan_sherkat", 100)}},
        {QStringLiteral("noe_seporde"),
         {
          typed("ID", FieldType::Key), typed("cod", FieldType::Integer),
          text("onvan", 100)}},
        {QStringLiteral("seporde"),
         {
          typed("ID", FieldType::Key), text("noe_seporde", 50), text("gharardad", 20),
          text("t_gharardad", 10), typed("cod_sherkat", FieldType::Integer),
          text("onvan_sherkat", 100), text("mozo_gharardad", 150),
          typed("mablagh_seporde", FieldType::Decimal),
          typed("mablagh_esterdad", FieldType::Decimal), text("tozihat", 150),
          text("user_sabt", 50), text("date_sabt", 50),
          typed("time_sabt", FieldType::DateTime), text("tik", 4)}},
        {QStringLiteral("riz_seporde"),
         {
          typed("ID", FieldType::Key), text("gharardad", 20), text("onvan_sherkat", 100),
          text("tarikh", 20), text("tozihat", 150),
          typed("mablagh_sep", FieldType::Decimal), typed("sep_est", FieldType::Integer),
          typed("mablagh_est", FieldType::Decimal), text("noe_seporde", 50),
          text("t_gharardad", 10), text("shoamre_hesab", 50), text("bank", 50),
          typed("sh_bestankari", FieldType::Decimal),
          typed("radif_bestankari", FieldType::Decimal),
          typed("sal_bestankari", FieldType::Decimal), text("a", 4), text("b", 4),
          text("c", 4), text("d", 4), text("e", 4), text("f", 4), text("g", 4),
          text("h", 4), text("sh_name", 20), text("t_name", 10), text("tik", 4),
          text("sanad", 50), typed("mablagh_sep_kol", FieldType::Decimal)}},
        // The change history: one row per change, its changed fields in
        // `changes` (wide enough for every field of a row, old and new,
        // escaped; past 4000 it is NVARCHAR(MAX) on SQL Server).
        {QStringLiteral("audit_log"),
         {typed("ID", FieldType::Key), text("user", 50), text("computer", 50), text("date", 50),
          typed("time", FieldType::DateTime), text("table_name", 50), typed("row_id", FieldType::Integer),
          text("action", 10), text("contract", 20), text("changes", 100000),
          // The chain (AuditChain): the row's place in it and the digest of
          // its values and of the row before; empty in rows written before it.
          typed("chain_seq", FieldType::Integer), text("digest", 64)},
         true},
        // The head of the history's chain: one row, named "history", holding
        // the last row's place and digest. A save takes it (row lock) before
        // it writes its history row, so rows of many workstations link up one
        // after the other; `genesis` is the digest of the rows written before
        // the chain began.
        {QStringLiteral("audit_chain"),
         {typed("ID", FieldType::Key), text("name", 20), typed("seq", FieldType::Integer), text("digest", 64),
          text("genesis", 64)}},
        // Who has the refund request open: one row, named "refund". The
        // request clears and sets the selection marks of the whole line
        // table, so one workstation at a time holds it, until `until_sec`
        // (the database's clock, seconds since 1970) unless it keeps it.
        {QStringLiteral("refund_lock"),
         {typed("ID", FieldType::Key), text("name", 20), text("holder", 40), text("user_name", 50),
          text("computer", 50), typed("until_sec", FieldType::Decimal)}},
    };
}

} // namespace

const FieldDef *TableDef::field(const QString &fieldName) const
{
    const int i = indexOf(fieldName);
    return i < 0 ? nullptr : &fields[i];
}

int TableDef::indexOf(const QString &fieldName) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name == fieldName)
            return i;
    }
    return -1;
}

namespace Schema {

const QList<TableDef> &tables()
{
    static const QList<TableDef> all = buildTables();
    return all;
}

const TableDef *table(const QString &name)
{
    for (const TableDef &t : tables()) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

bool isOptional(const QString &table)
{
    return table == u"audit_log" || table == u"audit_chain" || table == u"refund_lock";
}

const QList<IndexDef> &indexes()
{
    static const QList<IndexDef> all = {
        {QStringLiteral("ix_riz_seporde_contract"), QStringLiteral("riz_seporde"),
         {QStringLiteral("gharardad"), QStringLiteral("onvan_sherkat")}},
        {QStringLiteral("ix_riz_seporde_tarikh"), QStringLiteral("riz_seporde"), {QStringLiteral("tarikh")}},
        // The company status report reads one company's lines.
        {QStringLiteral("ix_riz_seporde_company"), QStringLiteral("riz_seporde"), {QStringLiteral("onvan_sherkat")}},
        // The refund request clears the marks of the whole table on every opening.
        {QStringLiteral("ix_riz_seporde_tik"), QStringLiteral("riz_seporde"), {QStringLiteral("tik")}},
        {QStringLiteral("ix_seporde_contract"), QStringLiteral("seporde"),
         {QStringLiteral("gharardad"), QStringLiteral("onvan_sherkat")}},
        {QStringLiteral("ix_message_alarm"), QStringLiteral("Message"), {QStringLiteral("alarm")}},
        {QStringLiteral("ix_user2_user"), QStringLiteral("user2"), {QStringLiteral("user")}},
        {QStringLiteral("ix_sherkat_cod"), QStringLiteral("sherkat"), {QStringLiteral("cod_sherkat")}},
        {QStringLiteral("ix_user_pas_name"), QStringLiteral("user_pas"), {QStringLiteral("user name")}},
        // Two workstations making the lock's row at once: one of them fails.
        {QStringLiteral("ix_refund_lock_name"), QStringLiteral("refund_lock"), {QStringLiteral("name")}, true},
        // The change history has none (see Auditor); its chain head is one row.
        {QStringLiteral("ix_audit_chain_name"), QStringLiteral("audit_chain"), {QStringLiteral("name")}, true},
    };
    return all;
}

const TableDef &companiesQueryDef()
{
    static const TableDef def{kCompaniesQuery,
                              {typed("ID", FieldType::Key), typed("cod_sherkat", FieldType::Integer),
                               text("onvan_sherkat", 100), text("onvan_sherkat_like", 4000)}};
    return def;
}

} // namespace Schema
