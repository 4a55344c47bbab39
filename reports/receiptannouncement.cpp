/*
 * Produces the receipt announcement. accept() checks the request, reopens the riz_seporde row
 * source on the columns of readFields() with the period and budget-kind filter, sums mablagh_sep
 * and fills the letter's placeholders. For the paper kind, the window then shows the letter from
 * rows() and placeholders(). For the spreadsheet kind, the same rows are handed to
 * SpreadsheetExport. A failure is shown as an error message before accept() answers Failed.
 */
#include "receiptannouncement.h"

#include "amount.h"
#include "database.h"
#include "dialect.h"
#include "filterbuilder.h"
#include "messages.h"
#include "persiancalendar.h"
#include "receipttexts.h"
#include "schema.h"
#include "workstation.h"

#include <QSqlQuery>

namespace {
const QString kTable = QStringLiteral("riz_seporde");
const QString kAmount = QStringLiteral("mablagh_sep");

// Whether the lines dated in the period are so many that stepping every
// line of the table is faster than the index on tarikh, whose entries each
// cost a look-up of their line (about ten times a line stepped). SQLite's
// planner cannot tell a wide range from a narrow one; the servers' can.
bool wholeTableFaster(Database &db, const QString &start, const QString &end)
{
    if (db.dialect().kind() != Dialect::Kind::Sqlite)
        return false;
    const Dialect &d = db.dialect();
    qint64 dated = 0;
    qint64 lines = 0;
    // Counted in the index alone; the highest key stands for the table's size.
    const QString count = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 >= ? AND %2 <= ?")
                              .arg(d.quote(kTable), d.quote(QStringLiteral("tarikh")));
    const Status counted = db.exec(count, {start, end}, [&](const QSqlQuery &q) { dated = q.value(0).toLongLong(); });
    const QString highest = QStringLiteral("SELECT max(%1) FROM %2").arg(d.quote(Schema::kKey), d.quote(kTable));
    const Status sized = db.exec(highest, {}, [&](const QSqlQuery &q) { lines = q.value(0).toLongLong(); });
    // Example: 1,200 lines dated in the period and a highest ID of 8,000 give 12,000 > 8,000, so
    // the table is stepped; 600 lines give 6,000 and the index is used. If either query fails, or
    // the table is empty, the index is kept.
    return counted.ok() && sized.ok() && dated * 10 > lines;
}
} // namespace

const QStringList &ReceiptAnnouncement::exportFields()
{
    static const QStringList fields = {
        QStringLiteral("sh_bestankari"), QStringLiteral("a"), QStringLiteral("sal_bestankari"), QStringLiteral("b"),
        QStringLiteral("radif_bestankari"), QStringLiteral("c"), QStringLiteral("mablagh_sep"), QStringLiteral("d"),
        QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("onvan_sherkat")};
    return fields;
}

const QStringList &ReceiptAnnouncement::readFields()
{
    // Built once on first use: the export columns without their separators, then the three columns
    // only the filter needs.
    static const QStringList fields = [] {
        QStringList out;
        for (const QString &field : exportFields()) {
            if (!SpreadsheetExport::isSeparator(field))
                out << field;
        }
        out << QStringLiteral("tarikh") << QStringLiteral("sep_est") << QStringLiteral("noe_seporde");
        return out;
    }();
    return fields;
}

ReceiptAnnouncement::ReceiptAnnouncement(Workstation &ws, FileOpener &opener)
    : m_ws(ws), m_rows(ws.db(), kTable), m_export(ws.db(), ws.clock(), opener)
{
}

Status ReceiptAnnouncement::open()
{
    // Nothing is read until accept() knows the period: the table may hold a decade of lines.
    m_rows.close();
    return Status::success();
}

void ReceiptAnnouncement::close()
{
    m_rows.close();
}

QString ReceiptAnnouncement::filterFor(const QString &start, const QString &end, const QString &budgetKind)
{
    // Each typed value goes through FilterBuilder::quote. Only sep_est's '1' is fixed, so lines
    // with any other sep_est never appear.
    return QStringLiteral("tarikh >= ") + FilterBuilder::quote(start) + QStringLiteral(" and tarikh <= ")
        + FilterBuilder::quote(end) + QStringLiteral(" and sep_est = '1' and noe_seporde = ")
        + FilterBuilder::quote(budgetKind);
}

Status ReceiptAnnouncement::totalOf(const RecordSet &rows, qint64 *total)
{
    const int column = rows.fieldIndex(kAmount);
    qint64 sum = 0;
    for (int r = 0; r < rows.count(); ++r) {
        // A NULL or unreadable amount adds nothing. A sum that overflows stops with a failure and
        // leaves *total untouched.
        const qint64 amount = Amount::fromVariant(rows.valueAt(r, column)).value_or(0);
        if (!Amount::add(sum, amount, &sum))
            return Status::failure(QStringLiteral("جمع مبالغ سپرده ها از حد مجاز بيشتر است"));
    }
    *total = sum;
    return Status::success();
}

ReceiptAnnouncement::Outcome ReceiptAnnouncement::fail(const Status &why)
{
    m_ws.messages().error(why.message());
    return Outcome::Failed;
}

ReceiptAnnouncement::Outcome ReceiptAnnouncement::accept(const Request &request)
{
    // An empty box stops here before the row source is touched, so the rows shown before stay
    // open.
    if (request.start.isEmpty() || request.end.isEmpty() || request.budgetKind.isEmpty()) {
        m_ws.messages().inform(ReceiptTexts::kIncomplete);
        return Outcome::Incomplete;
    }
    const QString filter = filterFor(request.start, request.end, request.budgetKind);
    m_rows.close();
    if (Status st = m_rows.setColumns(readFields()); !st.ok())
        return fail(st);
    if (Status st = m_rows.setReadCondition(filter); !st.ok())
        return fail(st);
    m_rows.setReadByScan(wholeTableFaster(m_ws.db(), request.start, request.end));
    if (Status st = m_rows.open(); !st.ok())
        return fail(st);
    // The same filter serves twice: as the read condition it limits what open() fetches, and as
    // the filter it limits the visible rows that totalOf() sums.
    if (Status st = m_rows.setFilter(filter); !st.ok())
        return fail(st);
    qint64 total = 0;
    if (Status st = totalOf(m_rows, &total); !st.ok())
        return fail(st);
    m_total = total;
    // Year and month come from the end date. For an end of 1395/02/05 the year is "1395" and the
    // month is the name PersianCalendar gives for it; the kind is shown in parentheses.
    m_placeholders = {
        {kKindPlaceholder, Placeholder::literal(QStringLiteral("(") + request.budgetKind + QStringLiteral(")"))},
        {kTotalPlaceholder, Placeholder::literal(Amount::format(total))},
        {kYearPlaceholder, Placeholder::literal(request.end.left(4))},
        {kMonthPlaceholder, Placeholder::literal(PersianCalendar::monthName(request.end))},
        {kProvincePlaceholder, Placeholder::literal(m_ws.settings().value(SiteSettings::kProvinceName))},
    };
    // Rewound so the letter starts at the first line.
    m_rows.first();
    if (request.kind == Kind::Paper)
        return Outcome::ShowLetter;

    if (!SpreadsheetExport::hasPath(request.path)) {
        m_ws.messages().inform(SpreadsheetExport::noPathMessage());
        return Outcome::Failed;
    }
    SpreadsheetExport::Request out;
    out.fields = exportFields();
    out.filter = filter;
    out.path = request.path;
    out.integerFormat = kIntegerFormat;
    out.realFormat = kRealFormat;
    // The lines just read are the ones exported: they are not read again.
    // Afterwards they show a widened year.
    const Status exported = m_export.run(out, m_rows);
    // Rewound whether or not the export succeeded, so rows() starts at the first line afterwards.
    m_rows.first();
    if (!exported.ok())
        return fail(exported);
    return Outcome::Exported;
}
