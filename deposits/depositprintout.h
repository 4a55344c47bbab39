#pragma once

#include "depositreports.h"
#include "recordset.h"
#include "status.h"

#include <optional>

class Database;
class ReportBook;
class SiteSettings;
struct ReportPages;

// The printed outputs of the deposit screens made straight from a
// database, without a screen (the administration tool): the register's
// list, a contract's deposit lines and a line's refund sheet, each over the
// rows the screen would show and the organisation row.
class DepositPrintout
{
public:
    DepositPrintout(ReportBook &book, Database &db);

    Status registerList(ReportPages *out);
    Status linesList(const QString &contract, const QString &company, ReportPages *out);
    // As the bank panel does it: the account and bank (the line's own when
    // not given) are written into the counted refund lines. *printed is
    // false for a line without a date, which prints nothing.
    Status refundSheet(int lineId, const std::optional<QString> &account, const std::optional<QString> &bank,
                       const RefundSigners &signers, ReportPages *out, bool *printed);

    // Who signs a site's refund sheets: the officials of the settings and
    // the site's caption after "ذیحساب". The desktop and the tool print the same.
    static RefundSigners signersFor(const SiteSettings &settings, const QString &siteCaption);

private:
    Status openOrganisation();

    ReportBook &m_book;
    Database &m_db;
    DepositReports m_reports;
    RecordSet m_organisation;
};
