#pragma once
#include "fieldlookup.h"
#include "recordset.h"
#include "reportpages.h"
#include "status.h"

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>

#include <array>
#include <memory>

class Database;
class FileOpener;
class ReportBook;
class Workstation;

// The deposits still held, by contract and deposit kind, split by how old
// the deposit lines are; without windows.
//
// Lines: riz_seporde, a contract being the pair (gharardad, onvan_sherkat).
// sep_est 1 is a deposit of mablagh_sep, 2 a refund of mablagh_est; any
// other value is no money line and is skipped. The deposit kind of a line
// is its tozihat compared exactly. The budget kind and company options,
// when not empty, keep only the lines whose noe_seporde / onvan_sherkat
// equal them exactly.
//
// Refund allocation, per contract:
//   1. refunds of a kind are matched against the deposits of the same kind,
//      oldest deposit first;
//   2. refunds with an empty kind, refunds of a kind the contract has no
//      deposit of, and whatever a kind's refunds leave over once its
//      deposits are used up, are matched against the deposits left, of any
//      kind, oldest first.
//   "Oldest" is by the line's date; lines whose date cannot be read come
//   after every dated line; equal dates go by ID. What is left of each
//   deposit line is held. A contract whose refunds reach its deposits holds
//   nothing and is not listed.
//
// Dates: a date is readable when it is exactly "yyyy/mm/dd" in ASCII digits
// and names a real Jalali day (month 1..12, day up to 31 in months 1..6, 30
// in 7..11, 29 in Esfand or 30 in a leap year). The as-of date is today's
// Jalali date by the workstation's clock when the report runs (the printed
// list's date line shows it too). A line dated D is at least n years old when D
// with its year raised by n is not after the as-of date, comparing
// year, month and day in that order (1394/02/05 is one year old on
// 1395/02/05, and still under one year on 1395/02/04). Buckets:
//   under 1 year   : not yet one year old (lines dated after the as-of date too);
//   1 to 2 years   : at least 1, not yet 2 years old;
//   2 to 5 years   : at least 2, not yet 5 years old;
//   over 5 years   : at least 5 years old (exactly five years is here);
//   unreadable date: the held part of deposit lines whose date cannot be read.
// A contract is dormant when none of its lines read (deposit or refund) has
// a readable date less than N years old on the as-of date.
//
// Monthly figures: over the lines of the options (all contracts, listed or
// not), the deposits received and the refunds paid per Jalali month of the
// fiscal year (the profile's two-digit year expanded near the as-of year),
// by the lines' readable dates.
//
// All sums are checked 64-bit: a total that leaves qint64 is a failure
// naming where it happened, never a wrapped figure. A line amount that
// cannot be read as a whole number, or is negative, is a failure too.
class AgeingReport
{
public:
    static inline const QString kTemplate = QStringLiteral("ageing_list");
    static constexpr int kDefaultDormantYears = 3;

    enum Bucket { UnderOne, OneToTwo, TwoToFive, OverFive, Unreadable, BucketCount };

    struct Row
    {
        QString contract;
        QString company;
        QString budgetKind;   // noe_seporde of the contract's oldest deposit line that has one
        QString depositKind;  // tozihat
        std::array<qint64, BucketCount> held{};
        qint64 total = 0;
        bool dormant = false;
    };

    struct Month
    {
        qint64 received = 0;
        qint64 refunded = 0;
    };
    using Months = std::array<Month, 12>;

    // The result table's columns, as the template and the grid name them.
    static const TableDef &resultTable();
    // Field of a bucket in the result table.
    static QString bucketField(Bucket b);
    // Column caption of a bucket.
    static QString bucketCaption(Bucket b);

    explicit AgeingReport(Workstation &workstation);
    ~AgeingReport();

    void setBudgetKind(const QString &kind) { m_budgetKind = kind; }
    const QString &budgetKind() const { return m_budgetKind; }
    void setCompany(const QString &company) { m_company = company; }
    const QString &company() const { return m_company; }
    // The day the report is taken on (a year's end, say): empty for today
    // by the clock; else a real Jalali date yyyy/mm/dd, or a failure with a
    // message for the user and the date held kept. On a chosen day only
    // what was held then counts: lines dated after it are left out, as if
    // not yet entered (lines whose date cannot be read stay, in their column).
    Status setAsOfDate(const QString &text);
    static Status checkAsOfDate(const QString &text);
    const QString &chosenAsOfDate() const { return m_chosenAsOf; }
    // Whole years, at least 1, as typed; anything else keeps the value held
    // and fails with a message for the user.
    Status setDormantYears(const QString &text);
    int dormantYears() const { return m_dormantYears; }
    static Status parseDormantYears(const QString &text, int *years);

    // Reads the lines of the options and computes the result.
    Status run();
    bool hasRun() const { return m_hasRun; }

    // Rows ordered by contract, company, then kind (the six kinds in their
    // usual order, other texts after them).
    const QList<Row> &rows() const { return m_rows; }
    qint64 total(Bucket b) const { return m_totals[b]; }
    qint64 grandTotal() const { return m_grandTotal; }
    int contractCount() const { return m_contractCount; }
    int dormantCount() const { return m_dormantCount; }
    const Months &months() const { return m_months; }
    // The as-of date and the four-digit fiscal year of the last run.
    const QString &asOfDate() const { return m_asOf; }
    int fiscalYear() const { return m_fiscalYear; }

    // The rows as a read-only record set over resultTable(), for the grid
    // and the printed list. Built on the first call after a run; later runs
    // refill the same record set, so a grid over it stays valid.
    Status table(RecordSet **out);

    // The printed list of the last run followed by the chart page.
    Status layout(ReportBook &book, ReportPages *out);
    // The text under the heading: as-of date, narrowing and dormant years.
    QString criteriaText() const;

    // Writes the rows (caption row, rows, totals row) to an .xls file: the
    // path text, with ".xls" added unless it already ends so; missing
    // folders are made. Opens the file written.
    Status exportXls(const QString &pathText, FileOpener &opener);
    const QString &writtenFile() const { return m_written; }
    static QString fileNameFor(const QString &pathText);

    // Twelve groups of two bars (received, refunded), Farvardin at the
    // right, drawn as report operations on a page of the given size (mm).
    static ReportPage chartPage(const Months &months, int fiscalYear, QSizeF pageSize);

    // The chart's bar colours, on paper and on the screen alike.
    static constexpr QRgb kReceivedColour = qRgb(46, 104, 180);
    static constexpr QRgb kRefundedColour = qRgb(230, 140, 40);
    // The chart's value axis, on paper and on the screen alike: whole
    // steps of 1, 2 or 5 times a power of ten, from 0 up to the first
    // tick at or above the largest figure; 0 to 1 when there is none.
    struct Axis
    {
        qint64 step = 1;
        int ticks = 1;
        qint64 top() const { return step * ticks; }
        // "0", then each tick's figure grouped by thousands.
        QStringList labels() const;
    };
    static Axis axisFor(const Months &months);

private:
    Status compute(Database &db);

    Workstation &m_ws;
    QString m_budgetKind;
    QString m_company;
    QString m_chosenAsOf;
    int m_dormantYears = kDefaultDormantYears;

    bool m_hasRun = false;
    QString m_asOf;
    int m_fiscalYear = 0;
    QList<Row> m_rows;
    std::array<qint64, BucketCount> m_totals{};
    qint64 m_grandTotal = 0;
    int m_contractCount = 0;
    int m_dormantCount = 0;
    Months m_months{};
    QString m_written;

    // The result rows in a private in-memory database, for the record set.
    std::unique_ptr<RecordSet> m_table;
    bool m_tableFresh = false;
};
