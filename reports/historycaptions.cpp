#include "historycaptions.h"

#include "audit.h"
#include "companylist.h"
#include "contractkey.h"
#include "deposittypelist.h"
#include "linestexts.h"
#include "messagedraft.h"
#include "organisationprofile.h"
#include "register.h"
#include "registertexts.h"
#include "sessionregistry.h"
#include "shell.h"
#include "useraccounts.h"

#include <QHash>

namespace {

using Captions = QHash<QString, QString>;

// Captions of entry boxes end in a colon ("نام بانک :"); a cell reads without it.
QString bare(const QString &caption)
{
    QString text = caption.trimmed();
    if (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

const Captions &tableCaptions()
{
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
    for (const QString &field : Register::typedFields())
        c.insert(field, Register::captionOf(field));
    c.insert(QStringLiteral("cod_sherkat"), RegisterTexts::kCompanyCodeColumn);
    c.insert(LineKinds::totalField(LineKind::Deposit), RegisterTexts::kDepositTotalColumn);
    c.insert(LineKinds::totalField(LineKind::Refund), RegisterTexts::kRefundTotalColumn);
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
            {QStringLiteral("noe_seporde"), RegisterTexts::kBudgetKindColumn}};
}

Captions profileFields()
{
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
    for (const UserAccounts::Right &r : UserAccounts::rights())
        c.insert(r.field, r.caption);
    return c;
}

const QHash<QString, Captions> &fieldCaptions()
{
    static const QHash<QString, Captions> captions{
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
    return captions;
}

} // namespace

QString HistoryCaptions::table(const QString &table)
{
    return tableCaptions().value(table, table);
}

QString HistoryCaptions::field(const QString &table, const QString &field)
{
    return fieldCaptions().value(table).value(field, field);
}

QString HistoryCaptions::auditedTable(const QString &captionOrName)
{
    const QString text = captionOrName.trimmed();
    for (const QString &table : Auditor::auditedTables()) {
        if (text == table || text == HistoryCaptions::table(table))
            return table;
    }
    return QString();
}

QStringList HistoryCaptions::auditedCaptions()
{
    QStringList captions;
    for (const QString &name : Auditor::auditedTables())
        captions << table(name);
    return captions;
}
