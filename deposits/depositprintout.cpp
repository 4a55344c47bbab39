/*
 * Builds the deposit printouts straight from the database. Each public method first reopens the
 * organisation row, then reads the rows the matching screen would show, and hands them with the
 * organisation's fields to DepositReports for layout. The organisation record set is a member kept
 * across calls and set on its first row, so its fields are those of the first row read.
 */
#include "depositprintout.h"

#include "recordset.h"
#include "refundsheet.h"
#include "reportpages.h"
#include "sitesettings.h"

DepositPrintout::DepositPrintout(ReportBook &book, Database &db)
    : m_book(book), m_db(db), m_reports(book, db), m_organisation(db, QStringLiteral("masolin"))
{
}

// Reopens the organisation table on every printout and moves to its first row; a failed open is
// returned and stops the printout.
Status DepositPrintout::openOrganisation()
{
    if (Status st = m_organisation.open(); !st.ok())
        return st;
    m_organisation.first();
    return Status::success();
}

Status DepositPrintout::registerList(ReportPages *out)
{
    if (Status st = openOrganisation(); !st.ok())
        return st;
    RecordSet rows(m_db, QStringLiteral("seporde"));
    if (Status st = rows.open(); !st.ok())
        return st;
    return m_reports.registerList(rows, fieldsOf(m_organisation), out);
}

Status DepositPrintout::linesList(const QString &contract, const QString &company, ReportPages *out)
{
    if (Status st = openOrganisation(); !st.ok())
        return st;
    // Only the contract and company parts of the key are set; the other two stay empty. The same
    // filter serves as read condition and in-memory filter, so only that contract's deposit lines
    // are read and shown.
    const ContractKey key{contract, company, QString(), QString()};
    const QString filter = key.linesFilter(LineKind::Deposit);
    RecordSet lines(m_db, QStringLiteral("riz_seporde"));
    if (Status st = lines.setReadCondition(filter); !st.ok())
        return st;
    if (Status st = lines.setFilter(filter); !st.ok())
        return st;
    if (Status st = lines.open(); !st.ok())
        return st;
    return m_reports.linesList(lines, key, fieldsOf(m_organisation), out);
}

// *printed is cleared before anything can fail, so every early return leaves it false.
Status DepositPrintout::refundSheet(int lineId, const std::optional<QString> &account,
                                    const std::optional<QString> &bank, const RefundSigners &signers,
                                    ReportPages *out, bool *printed)
{
    *printed = false;
    if (Status st = openOrganisation(); !st.ok())
        return st;
    RefundLine line;
    if (Status st = RefundSheet::readLine(m_db, lineId, &line); !st.ok())
        return st;
    // An absent account or bank keeps what the stored line holds; a given one replaces it before
    // compute, which writes it into the counted refund lines.
    if (account)
        line.account = *account;
    if (bank)
        line.bank = *bank;
    RefundSheetData sheet;
    if (Status st = RefundSheet(m_db).compute(line, &sheet); !st.ok())
        return st;
    // A sheet not marked printed (a line with no date) returns success with *printed false and
    // nothing laid out.
    if (!sheet.printed)
        return Status::success();
    *printed = true;
    return m_reports.refundSheet(sheet, signers, fieldsOf(m_organisation), out);
}

RefundSigners DepositPrintout::signersFor(const SiteSettings &settings, const QString &siteCaption)
{
    RefundSigners signers;
    // Four officials are read, numbered 1 to 4, in the order the sheet's signature cells take
    // them.
    for (int n = 1; n <= 4; ++n)
        signers.officials << settings.value(SiteSettings::refundSheetOfficialKey(n));
    signers.siteCaption = siteCaption;
    return signers;
}
