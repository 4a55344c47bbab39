#pragma once
#include "fieldlookup.h"
#include "recordset.h"
#include "searchcriteria.h"
#include "status.h"
#include <QStringList>
#include <memory>

class ReportBook;
class Workstation;
struct ReportPages;

// The deposit search without its window: reads seporde and the profile
// row, narrows the deposits in memory by the criteria, which it keeps from
// one opening to the next, lays out the printed list and decides whether
// the current user may open a found deposit.
//
// Changing the kind, contract or company text, and any tick, rebuilds the
// filter at once; typing in the date boxes does not (rebuild(), or Enter
// in the to-date box through completeToDate()). A filter that cannot be
// used keeps the rows and is returned as a failure for the window to show.
class DepositSearch
{
public:
    static inline const QString kTemplate = QStringLiteral("search_list");

    explicit DepositSearch(Workstation &workstation);
    ~DepositSearch();

    // Reads the tables afresh and re-applies the criteria held.
    Status open();
    // Reads only this many contracts at open(), the rest as they are asked
    // for (RecordSet::setFirstRows); 0, the default: every contract.
    void setFirstRows(int rows) { m_firstRows = rows; }
    void close();
    bool isOpen() const;

    const SearchCriteria &criteria() const { return m_criteria; }
    RecordSet &rows() { return *m_rows; }
    const RecordSet &rows() const { return *m_rows; }
    // The profile row as read at open().
    FieldLookup profile() const;

    Status setKindTicked(bool on);
    Status setKind(const QString &text);
    Status setContractTicked(bool on);
    Status setContract(const QString &text);
    Status setCompanyTicked(bool on);
    Status setCompany(const QString &text);
    Status setDateTicked(bool on);
    void setFromDate(const QString &text);
    void setToDate(const QString &text);

    // Enter in a date box: the date-entry completion with the profile's
    // fiscal year. The from-date box only completes; the to-date box then
    // rebuilds. A date longer than ten characters is kept as typed and its
    // message is the failure returned.
    Status completeFromDate();
    Status completeToDate();

    // The filter text of the criteria as they stand, and setting it.
    QString filterText() const;
    Status rebuild();

    // Rebuilds the filter and lays out the list of the visible rows in
    // their current order.
    Status layout(ReportBook &book, ReportPages *out);

    // The right to open a deposit in the register (v_anbar).
    bool mayOpenDeposit() const;
    // ID of the current row; -1 when no row is visible.
    int currentId() const;

private:
    Status completeDate(QString *date);
    int currentYear() const;

    Workstation &m_ws;
    SearchCriteria m_criteria;
    std::unique_ptr<RecordSet> m_rows;
    int m_firstRows = 0;
    std::unique_ptr<RecordSet> m_profile;
};
