#pragma once

#include <QString>

// Whether a line of riz_seporde lodges money (sep_est 1) or pays it back (2).
enum class LineKind { Deposit = 1, Refund = 2 };

// What the lines of a contract take from its register row. The lines of a
// contract are the riz_seporde rows whose gharardad and onvan_sherkat equal
// the contract's, compared as text; the register row's ID plays no part.
struct ContractKey
{
    QString contract;     // gharardad
    QString company;      // onvan_sherkat
    QString contractDate; // t_gharardad
    QString budgetKind;   // noe_seporde

    // "gharardad = '…' and onvan_sherkat = '…'", each value quoted with its
    // apostrophes doubled, so that any text stays one literal.
    QString contractFilter() const;
    // The contract filter and " and sep_est = 1" (or 2).
    QString linesFilter(LineKind kind) const;
};

namespace LineKinds {

// sep_est of the kind.
inline int code(LineKind kind) { return int(kind); }
// The amount column of the kind: mablagh_sep or mablagh_est.
QString amountField(LineKind kind);
// The register total the kind keeps: mablagh_seporde or mablagh_esterdad.
QString totalField(LineKind kind);

} // namespace LineKinds
