/*
 * Turns the stored names of the audit history into what a user reads: tables and fields by the
 * captions of their own screens, line kinds as words and amounts in digit groups. The caption
 * tables are built once, on first use, from the screens' own text constants; within each table, a
 * caption shared by several fields gets the stored name added. Every lookup falls back to the
 * stored name or value when it has no caption. Going back the other way, auditedTable() and
 * namesField() accept a typed caption or stored name, and captionsOf() lists a table's captions in
 * Persian order.
 */
#include "historycaptions.h"

#include "audit.h"
#include "companylist.h"
#include "amount.h"
#include "contractkey.h"
#include "deposittypelist.h"
#include "historytexts.h"
#include "linestexts.h"
#include "messagedraft.h"
#include "organisationprofile.h"
#include "register.h"
#include "registertexts.h"
#include "sessionregistry.h"
#include "shell.h"
#include "useraccounts.h"
#include "persiantext.h"

#include <QHash>

#include <algorithm>

namespace {

using Captions = QHash<QString, QString>;

// Captions of entry boxes end in a colon ("نام بانک :"); a cell reads without it.
QString bare(const QString &caption)
{
    // The text is trimmed on both sides of the colon, so "X :" becomes "X".
    QString text = caption.trimmed();
    if (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

const Captions &tableCaptions()
{
    // Keyed by stored table name; table() falls back to the name for any table missing here.
    static const Captions captions{
        {QStringLiteral("seporde"), RegisterTexts::kHeading},
        {QStringLiteral("riz_seporde"), bare(LinesTexts::kDepositTitle)},
        {QStringLiteral("sherkat"), CompanyList::kTitle},
        {QStringLiteral("noe_seporde"), DepositTypeList::kTitle},
        {QStringLiteral("masolin"), OrganisationProfile::kTitle},
        {QStringLiteral("user_pas"), UserAccounts::kCaption},
        {SessionRegistry::kTable, Shell::kNetworkUsers},
        {QStringLiteral("Message"), MessageDraft::kCaption},
    };
    return captions;
}

Captions registerFields()
{
    Captions c;
    // Register fields are added first so that the insertions below replace any caption the
    // register gives the same field.
    for (const QString &field : Register::typedFields())
        c.insert(field, Register::captionOf(field));
    c.insert(QStringLiteral("cod_sherkat"), RegisterTexts::kCompanyCodeColumn);
    c.insert(LineKinds::totalField(LineKind::Deposit), RegisterTexts::kDepositTotalColumn);
    c.insert(LineKinds::totalField(LineKind::Refund), RegisterTexts::kRefundTotalColumn);
    // The register's box says "نوع سپرده" for the budget kind; the history
    // names it as the lines do, apart from the lines' deposit kind.
    c.insert(QStringLiteral("noe_seporde"), HistoryTexts::kBudgetKindField);
    return c;
}

// As the lines screen names its columns.
Captions lineFields()
{
    using namespace LinesTexts;
    return {{QStringLiteral("tarikh"), kDateCaption},
            {QStringLiteral("tozihat"), kKindCaption},
            {LineKinds::amountField(LineKind::Deposit), kDepositAmountCaption},
            {LineKinds::amountField(LineKind::Refund), kRefundAmountCaption},
            {QStringLiteral("sh_bestankari"), kCreditNumberCaption},
            {QStringLiteral("radif_bestankari"), kCreditRowCaption},
            {QStringLiteral("sal_bestankari"), kCreditYearCaption},
            {QStringLiteral("sanad"), kDocumentCaption},
            {QStringLiteral("shoamre_hesab"), bare(kAccountCaption)},
            {QStringLiteral("bank"), bare(kBankCaption)},
            {QStringLiteral("gharardad"), RegisterTexts::kContractColumn},
            {QStringLiteral("onvan_sherkat"), RegisterTexts::kCompanyColumn},
            {QStringLiteral("t_gharardad"), RegisterTexts::kContractDateColumn},
            // The lines' "نوع سپرده" is their deposit kind (tozihat).
            {QStringLiteral("noe_seporde"), HistoryTexts::kBudgetKindField},
            {QStringLiteral("sep_est"), HistoryTexts::kLineKindField},
            {QStringLiteral("sh_name"), HistoryTexts::kLetterNumberField},
            {QStringLiteral("t_name"), HistoryTexts::kLetterDateField}};
}

Captions profileFields()
{
    // Logo, then edit fields, then settings fields; a field in both lists keeps its settings
    // caption.
    Captions c{{OrganisationProfile::kLogoField, bare(OrganisationProfile::kLogo)}};
    for (const QStringList *fields : {&OrganisationProfile::editFields(), &OrganisationProfile::settingsFields()}) {
        for (const QString &field : *fields)
            c.insert(field, bare(OrganisationProfile::captionOf(field)));
    }
    return c;
}

Captions accountFields()
{
    Captions c{{UserAccounts::kName, UserAccounts::kNameColumn}, {UserAccounts::kPassword, UserAccounts::kPasswordColumn}};
    // Each account right field is captioned as the accounts screen labels it.
    for (const UserAccounts::Right &r : UserAccounts::rights())
        c.insert(r.field, r.caption);
    return c;
}

// Fields of one table that a screen names alike (the two lines of the
// organisation's name) are told apart by their stored names.
Captions distinct(Captions captions)
{
    // Counts each caption's uses within this one table only, before any is changed.
    QHash<QString, int> uses;
    for (const QString &caption : std::as_const(captions))
        ++uses[caption];
    for (auto it = captions.begin(); it != captions.end(); ++it) {
        // For two fields a and b both captioned X, the captions become "X (a)" and "X (b)"; a
        // caption used once stays as it is.
        if (uses.value(it.value()) > 1)
            it.value() += QStringLiteral(" (%1)").arg(it.key());
    }
    return captions;
}

const QHash<QString, Captions> &fieldCaptions()
{
    // Built on the first call and kept; the static's initialisation runs once even when several
    // threads call it.
    static const QHash<QString, Captions> captions = [] {
        QHash<QString, Captions> all{
        {QStringLiteral("seporde"), registerFields()},
        {QStringLiteral("riz_seporde"), lineFields()},
        {QStringLiteral("sherkat"),
         {{CompanyList::kCodeField, CodeList::kCodeCaption}, {CompanyList::kNameField, CompanyList::kNameCaption}}},
        {QStringLiteral("noe_seporde"),
         {{DepositTypeList::kCodeField, CodeList::kCodeCaption},
          {DepositTypeList::kTitleField, DepositTypeList::kTitleCaption}}},
        {QStringLiteral("masolin"), profileFields()},
        {QStringLiteral("user_pas"), accountFields()},
        {SessionRegistry::kTable,
         {{SessionRegistry::kComputer, SessionRegistry::kComputerColumn},
          {SessionRegistry::kUser, SessionRegistry::kUserColumn},
          {SessionRegistry::kDate, SessionRegistry::kDateColumn},
          {SessionRegistry::kTime, SessionRegistry::kTimeColumn}}},
        };
        // Each table is made distinct on its own, so one caption may still appear in two different
        // tables.
        for (Captions &c : all)
            c = distinct(std::move(c));
        return all;
    }();
    return captions;
}

// Fields holding an amount, shown in digit groups.
bool isAmount(const QString &table, const QString &field)
{
    // Only the lines' two amounts and mablagh_sep_kol, and the register's two totals, count as
    // amounts; other tables never do.
    if (table == u"riz_seporde")
        return field == LineKinds::amountField(LineKind::Deposit) || field == LineKinds::amountField(LineKind::Refund)
               || field == u"mablagh_sep_kol";
    if (table == u"seporde")
        return field == LineKinds::totalField(LineKind::Deposit) || field == LineKinds::totalField(LineKind::Refund);
    return false;
}

} // namespace

QString HistoryCaptions::table(const QString &table)
{
    return tableCaptions().value(table, table);
}

QString HistoryCaptions::field(const QString &table, const QString &field)
{
    // A table with no captions gives an empty hash, so its fields fall back to their stored names.
    return fieldCaptions().value(table).value(field, field);
}

const QStringList &HistoryCaptions::historyTables()
{
    // The audited tables, and the log-ins and log-outs kept under the session registry's table.
    static const QStringList tables = Auditor::auditedTables() + QStringList{SessionRegistry::kTable};
    return tables;
}

QString HistoryCaptions::auditedTable(const QString &captionOrName)
{
    // An empty result means "not a history table"; check() rejects the criteria on it.
    const QString text = captionOrName.trimmed();
    for (const QString &table : historyTables()) {
        if (text == table || text == HistoryCaptions::table(table))
            return table;
    }
    return QString();
}

QString HistoryCaptions::value(const QString &table, const QString &field, const QString &value)
{
    if (table == u"riz_seporde" && field == u"sep_est") {
        // The line kind's stored code, compared as text, becomes its word; any other code stays as
        // stored.
        if (value == QString::number(LineKinds::code(LineKind::Deposit)))
            return HistoryTexts::kLineDeposit;
        if (value == QString::number(LineKinds::code(LineKind::Refund)))
            return HistoryTexts::kLineRefund;
        return value;
    }
    if (!isAmount(table, field))
        return value;
    const std::optional<qint64> amount = Amount::parse(value);
    // Blank text is kept blank even if Amount::parse accepts it, so an empty cell does not read as
    // zero.
    if (!amount || value.trimmed().isEmpty())
        return value; // as stored: what is not an amount is not made one
    // Amount::format() leaves a zero empty; a history tells a zero from nothing.
    return *amount == 0 ? QStringLiteral("0") : Amount::format(*amount);
}

QStringList HistoryCaptions::captionsOf(const QString &table)
{
    QStringList out;
    // An empty table lists every audited table's captions, but the session table is never
    // included.
    for (const QString &name : Auditor::auditedTables()) {
        if (!table.isEmpty() && name != table)
            continue;
        for (const QString &caption : fieldCaptions().value(name)) {
            // A caption shared by two tables is listed once.
            if (!out.contains(caption))
                out << caption;
        }
    }
    // PersianText::compare gives the order a Persian reader expects.
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return PersianText::compare(a, b) < 0; });
    return out;
}

bool HistoryCaptions::namesField(const QString &table, const QString &field, const QString &typed)
{
    const QString text = typed.trimmed();
    // A typed stored name or caption both match, compared with PersianText::equal after trimming.
    return PersianText::equal(text, field) || PersianText::equal(text, HistoryCaptions::field(table, field));
}
