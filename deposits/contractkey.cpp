/*
 * Builds the SQL condition that selects a contract's lines in riz_seporde and maps each line kind
 * to its amount and total columns. The contract and company go through FilterBuilder::quote, and
 * the kind is written as its number, so a refund filter ends in " and sep_est = 2".
 */
#include "contractkey.h"

#include "filterbuilder.h"

QString ContractKey::contractFilter() const
{
    return QStringLiteral("gharardad = ") + FilterBuilder::quote(contract) + QStringLiteral(" and onvan_sherkat = ")
        + FilterBuilder::quote(company);
}

QString ContractKey::linesFilter(LineKind kind) const
{
    return contractFilter() + QStringLiteral(" and sep_est = ") + QString::number(LineKinds::code(kind));
}

namespace LineKinds {

QString amountField(LineKind kind)
{
    return kind == LineKind::Deposit ? QStringLiteral("mablagh_sep") : QStringLiteral("mablagh_est");
}

QString totalField(LineKind kind)
{
    return kind == LineKind::Deposit ? QStringLiteral("mablagh_seporde") : QStringLiteral("mablagh_esterdad");
}

} // namespace LineKinds
