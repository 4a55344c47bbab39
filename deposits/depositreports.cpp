/*
 * Fills the report templates' placeholders and then asks ReportBook to lay out each template over
 * a record set and the organisation's fields. The heading placeholder is set anew before every
 * layout. For the refund sheet every cell is filled as literal text and the layout runs over a
 * record set that is never opened here, so the sheet prints only what was filled in.
 */
#include "depositreports.h"

#include "amount.h"
#include "linestexts.h"
#include "recordset.h"
#include "refundsheet.h"
#include "registertexts.h"
#include "reportbook.h"
#include "reportpages.h"

namespace {

const QString kHeading = QStringLiteral("heading");

} // namespace

DepositReports::DepositReports(ReportBook &book, Database &db) : m_book(book), m_db(db) {}

// Joins column and row with a colon: column "deposit" and row 3 give "deposit:3".
QString DepositReports::cellName(const QString &column, int row)
{
    return column + u':' + QString::number(row);
}

Status DepositReports::registerList(const RecordSet &rows, const FieldLookup &organisation, ReportPages *out)
{
    if (Status st = m_book.setPlaceholder(RegisterTexts::kReportTemplate, kHeading,
                                          Placeholder::literal(RegisterTexts::kReportHeading));
        !st.ok())
        return st;
    return m_book.layout(RegisterTexts::kReportTemplate, rows, organisation, out);
}

Status DepositReports::linesList(const RecordSet &lines, const ContractKey &key, const FieldLookup &organisation,
                                 ReportPages *out)
{
    // The heading is assembled as list prefix, contract, company separator, company, in that
    // order.
    const QString heading = LinesTexts::kListHeading + key.contract + LinesTexts::kListHeadingCompany + key.company;
    if (Status st = m_book.setPlaceholder(LinesTexts::kListTemplate, kHeading, Placeholder::literal(heading)); !st.ok())
        return st;
    return m_book.layout(LinesTexts::kListTemplate, lines, organisation, out);
}

Status DepositReports::refundSheet(const RefundSheetData &sheet, const RefundSigners &signers,
                                   const FieldLookup &organisation, ReportPages *out)
{
    const RefundLine &l = sheet.line;
    // Sheet-wide fills come first; the officials and the per-kind rows are appended after, so
    // every placeholder passes through the one loop below.
    QList<std::pair<QString, QString>> fills = {
        {kHeading, LinesTexts::kSheetHeading + l.budgetKind},
        {QStringLiteral("company"), l.company},
        {QStringLiteral("account"), l.account},
        {QStringLiteral("bank"), l.bank},
        {QStringLiteral("siteCaption"), signers.siteCaption},
    };
    for (int n = 1; n <= 4; ++n)
        fills.append({cellName(QStringLiteral("official"), n), signers.officials.value(n - 1)});
    // Rows are numbered from 1: sheet.rows[0] fills "deposit:1" through "remaining:1", each figure
    // formatted by Amount::format.
    for (int k = 0; k < int(sheet.rows.size()); ++k) {
        const RefundFigures &f = sheet.rows[k];
        const int row = k + 1;
        fills.append({cellName(QStringLiteral("deposit"), row), Amount::format(f.deposit)});
        fills.append({cellName(QStringLiteral("earlier"), row), Amount::format(f.earlier)});
        fills.append({cellName(QStringLiteral("current"), row), Amount::format(f.current)});
        fills.append({cellName(QStringLiteral("refunded"), row), Amount::format(f.refunded)});
        fills.append({cellName(QStringLiteral("remaining"), row), Amount::format(f.remaining)});
    }
    // The first placeholder ReportBook refuses stops the sheet and its status is returned; the
    // placeholders after it are not set.
    for (const auto &[name, text] : std::as_const(fills)) {
        if (Status st = m_book.setPlaceholder(LinesTexts::kSheetTemplate, name, Placeholder::literal(text)); !st.ok())
            return st;
    }
    // A contract number in Latin letters keeps its place before the date.
    if (Status st = m_book.setPlaceholder(LinesTexts::kSheetTemplate, QStringLiteral("contract"),
                                          Placeholder::isolatedParts({l.contract, l.contractDate},
                                                                     LinesTexts::kSheetContractGap));
        !st.ok())
        return st;
    // The sheet has no data rows: everything it prints is filled in above.
    const RecordSet none(m_db, QStringLiteral("riz_seporde"));
    return m_book.layout(LinesTexts::kSheetTemplate, none, organisation, out);
}
