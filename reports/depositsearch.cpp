/*
 * Runs the deposit search over two record sets it owns: the seporde rows, narrowed by a filter
 * text built from the held SearchCriteria, and the masolin profile row, read for its fiscal year
 * and for the printed list. Each criteria setter stores its value, then calls rebuild(), which
 * puts the criteria's filter on the open rows. The date text setters only store, so a typed date
 * takes effect on completeToDate() or the next rebuild. Nothing is filtered until open() has run,
 * and layout() rebuilds and reads every remaining row before the ReportBook lays them out.
 */
#include "depositsearch.h"

#include "clock.h"
#include "dateentry.h"
#include "persiancalendar.h"
#include "reportbook.h"
#include "workstation.h"

DepositSearch::DepositSearch(Workstation &workstation) : m_ws(workstation) {}

DepositSearch::~DepositSearch() = default;

Status DepositSearch::open()
{
    // Closing first makes a second open() read both tables afresh instead of keeping rows already
    // read.
    close();
    // Made once, so that a grid over the rows stays valid from one opening to the next.
    if (!m_rows) {
        m_rows = std::make_unique<RecordSet>(m_ws.db(), QStringLiteral("seporde"));
        m_rows->setFirstRows(m_firstRows);
        // The search never writes: it reads what its criteria, order, grid and list use.
        (void)m_rows->setColumns({QStringLiteral("noe_seporde"), QStringLiteral("gharardad"),
                                  QStringLiteral("t_gharardad"), QStringLiteral("onvan_sherkat"),
                                  QStringLiteral("mablagh_seporde"), QStringLiteral("mablagh_esterdad"),
                                  QStringLiteral("tozihat")});
    }
    // The profile set is made once, like the rows; only its first row is ever used.
    if (!m_profile)
        m_profile = std::make_unique<RecordSet>(m_ws.db(), QStringLiteral("masolin"));
    if (Status st = m_rows->open(); !st.ok())
        return st;
    if (Status st = m_profile->open(); !st.ok())
        return st;
    // Positions the profile on its row so that profile() has a current row to answer from.
    m_profile->first();
    // Puts the criteria kept from an earlier opening back on the freshly read rows.
    return rebuild();
}

void DepositSearch::close()
{
    if (m_rows)
        m_rows->close();
    if (m_profile)
        m_profile->close();
}

bool DepositSearch::isOpen() const
{
    return m_rows && m_rows->isOpen();
}

FieldLookup DepositSearch::profile() const
{
    const RecordSet *profile = m_profile.get();
    // The lookup holds a plain pointer to the profile set, so it is only usable while this object
    // lives. It gives an empty QVariant when the profile is missing or has no current row.
    return [profile](const QString &field) {
        return profile && profile->hasCurrent() ? profile->value(field) : QVariant();
    };
}

Status DepositSearch::setKindTicked(bool on)
{
    m_criteria.kindTicked = on;
    // Unticking also empties the text, so the filter no longer uses it and a later tick starts
    // from an empty box.
    if (!on)
        m_criteria.kind.clear();
    return rebuild();
}

Status DepositSearch::setKind(const QString &text)
{
    m_criteria.kind = text;
    return rebuild();
}

Status DepositSearch::setContractTicked(bool on)
{
    m_criteria.contractTicked = on;
    if (!on)
        m_criteria.contract.clear();
    return rebuild();
}

Status DepositSearch::setContract(const QString &text)
{
    m_criteria.contract = text;
    return rebuild();
}

Status DepositSearch::setCompanyTicked(bool on)
{
    m_criteria.companyTicked = on;
    if (!on)
        m_criteria.company.clear();
    return rebuild();
}

Status DepositSearch::setCompany(const QString &text)
{
    m_criteria.company = text;
    return rebuild();
}

Status DepositSearch::setDateTicked(bool on)
{
    m_criteria.dateTicked = on;
    if (!on) {
        m_criteria.fromDate.clear();
        m_criteria.toDate.clear();
    }
    return rebuild();
}

void DepositSearch::setFromDate(const QString &text)
{
    // Only stored: the filter is not rebuilt until the date is completed or another setter
    // rebuilds.
    m_criteria.fromDate = text;
}

void DepositSearch::setToDate(const QString &text)
{
    m_criteria.toDate = text;
}

Status DepositSearch::completeDate(QString *date)
{
    // The search's date boxes take the fiscal year's last two characters only.
    const QString fiscalYear = profile()(QStringLiteral("sal")).toString().right(2);
    const DateCompletion done =
        completeDateEntry(*date, fiscalYear, PersianCalendar::entryDate(m_ws.clock().today()));
    *date = done.text;
    // The completed text replaces the typed one; when it is too long, the text is kept and the
    // failure carries the date-too-long message.
    return done.tooLong ? Status::failure(kDateTooLongMessage) : Status::success();
}

Status DepositSearch::completeFromDate()
{
    return completeDate(&m_criteria.fromDate);
}

Status DepositSearch::completeToDate()
{
    const Status completed = completeDate(&m_criteria.toDate);
    // The rebuild's status is returned only when completion succeeded; otherwise the completion
    // failure wins, though the filter was still rebuilt.
    const Status built = rebuild(); // also after a date that is too long
    return completed.ok() ? built : completed;
}

int DepositSearch::currentYear() const
{
    // The current Persian calendar year, from the workstation clock, is given to the criteria when
    // they build their filter text.
    return PersianCalendar::fromGregorian(m_ws.clock().today()).year;
}

QString DepositSearch::filterText() const
{
    return m_criteria.filterText(currentYear());
}

Status DepositSearch::rebuild()
{
    // A closed search reports success and keeps its criteria; open() applies them later.
    if (!isOpen())
        return Status::success();
    return m_rows->setFilter(filterText());
}

Status DepositSearch::layout(ReportBook &book, ReportPages *out)
{
    if (!isOpen())
        return Status::failure(QStringLiteral("جدول سپرده ها باز نيست"));
    if (Status st = rebuild(); !st.ok())
        return st;
    // Reads the rows still unread after the first-rows limit, so the printed list holds every
    // visible contract.
    if (Status st = m_rows->readRest(); !st.ok())
        return st;
    return book.layout(kTemplate, *m_rows, profile(), out);
}

bool DepositSearch::mayOpenDeposit() const
{
    return m_ws.user().hasRight(QStringLiteral("v_anbar"));
}

int DepositSearch::currentId() const
{
    // With no open set or no current row, -1 stands for "no deposit".
    if (!isOpen() || !m_rows->hasCurrent())
        return -1;
    return m_rows->value(QStringLiteral("ID")).toInt();
}
