/*
 * Turns a finished ageing run into its outputs: per-contract held amounts split into age buckets,
 * a grid, printed pages with a chart page, and an xls file. resultTable describes the in-memory
 * table; table() turns m_rows into that record set, rebuilding it only when it is not marked
 * fresh. layout() fills the report template from that table together with the criteria text, then
 * appends the chart page. exportXls writes the same rows with a caption row and a totals row.
 * table() and exportXls fail until a run has finished, and layout fails with them through table().
 */
#include "ageing.h"
#include "xlsfilename.h"

#include "ageingtexts.h"
#include "amount.h"
#include "database.h"
#include "fileopener.h"
#include "persiancalendar.h"
#include "reportbook.h"
#include "workstation.h"
#include "xlswriter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace AgeingTexts;

const TableDef &AgeingReport::resultTable()
{
    // Built once, on the first call, and shared afterwards.
    static const TableDef def = [] {
        TableDef t;
        t.name = QStringLiteral("ageing");
        auto text = [](const char *name, int width) { return FieldDef{QString::fromLatin1(name), FieldType::Text, width}; };
        auto amount = [](const char *name) { return FieldDef{QString::fromLatin1(name), FieldType::Decimal, 0}; };
        // The columns after the four texts must follow the order table() writes: the bucket
        // amounts, then the total, then the dormant mark.
        t.fields = {FieldDef{QStringLiteral("ID"), FieldType::Key, 0},
                    text("gharardad", 20), text("onvan_sherkat", 100), text("noe_seporde", 50), text("tozihat", 150),
                    amount("under_one"), amount("one_to_two"), amount("two_to_five"), amount("over_five"),
                    amount("unreadable"), amount("held"), text("dormant", 10)};
        return t;
    }();
    return def;
}

QString AgeingReport::bucketField(Bucket b)
{
    switch (b) {
    case UnderOne: return QStringLiteral("under_one");
    case OneToTwo: return QStringLiteral("one_to_two");
    case TwoToFive: return QStringLiteral("two_to_five");
    case OverFive: return QStringLiteral("over_five");
    // Any bucket other than the four named ones lands in the unreadable column.
    default: return QStringLiteral("unreadable");
    }
}

QString AgeingReport::bucketCaption(Bucket b)
{
    switch (b) {
    case UnderOne: return kUnderOne;
    case OneToTwo: return kOneToTwo;
    case TwoToFive: return kTwoToFive;
    case OverFive: return kOverFive;
    default: return kUnreadable;
    }
}

AgeingReport::AgeingReport(Workstation &workstation) : m_ws(workstation) {}

AgeingReport::~AgeingReport() = default;

Status AgeingReport::parseDormantYears(const QString &text, int *years)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // " 3 " gives 3; "0", "-2" and "x" fail, and *years then keeps its old value, so a failed
    // setDormantYears leaves the setting unchanged.
    if (!ok || n < 1)
        return Status::failure(kBadDormantYears);
    *years = n;
    return Status::success();
}

Status AgeingReport::setDormantYears(const QString &text)
{
    return parseDormantYears(text, &m_dormantYears);
}

Status AgeingReport::table(RecordSet **out)
{
    if (!m_hasRun)
        return Status::failure(kNotRun);
    // A fresh table is handed back as is, without rebuilding.
    if (m_table && m_tableFresh) {
        *out = m_table.get();
        return Status::success();
    }
    // The computed rows, handed to a read-only record set for the grid and the printed list.
    const TableDef &def = resultTable();
    QList<QList<QVariant>> rows;
    rows.reserve(m_rows.size());
    int id = 0;
    for (const Row &r : std::as_const(m_rows)) {
        QList<QVariant> row;
        row.reserve(def.fields.size());
        // Pre-increment numbers the rows 1, 2, 3 and on.
        row << ++id << r.contract << r.company << r.budgetKind << r.depositKind;
        for (int b = 0; b < BucketCount; ++b)
            row << qlonglong(r.held[b]);
        // A dormant row shows the dormant caption; others get an empty string.
        row << qlonglong(r.total) << (r.dormant ? kDormant : QString());
        rows << std::move(row);
    }
    // The record set is made once; later builds replace its rows with setRows.
    if (!m_table)
        m_table = std::make_unique<RecordSet>(RecordSet::inMemory(m_ws.db(), def));
    m_table->setRows(std::move(rows));
    // The same record set, read again: a grid over it stays valid.
    if (Status st = m_table->open(); !st.ok())
        return st;
    m_tableFresh = true;
    *out = m_table.get();
    return Status::success();
}

QString AgeingReport::criteriaText() const
{
    QStringList parts;
    parts << kCriteriaDate.arg(m_asOf);
    if (!m_budgetKind.isEmpty())
        parts << kCriteriaKind.arg(m_budgetKind);
    if (!m_company.isEmpty())
        parts << kCriteriaCompany.arg(m_company);
    parts << kCriteriaDormant.arg(m_dormantYears);
    return parts.join(QStringLiteral(" - "));
}

Status AgeingReport::layout(ReportBook &book, ReportPages *out)
{
    RecordSet *rows = nullptr;
    if (Status st = table(&rows); !st.ok())
        return st;
    if (Status st = book.setPlaceholder(kTemplate, QStringLiteral("criteria"), Placeholder::literal(criteriaText()));
        !st.ok())
        return st;
    // The date line is the as-of date, not the stamp start-up wrote.
    const Organisation &org = m_ws.organisation();
    const QString asOf = m_asOf;
    // The lookup answers "date" with the as-of date and every other field from the organisation;
    // asOf is copied into it, while org is taken by reference.
    const FieldLookup organisation = [&org, asOf](const QString &field) {
        return field == u"date" ? QVariant(asOf) : org.value(field);
    };
    if (Status st = book.layout(kTemplate, *rows, organisation, out); !st.ok())
        return st;
    // The chart is a page of the report like the list's: counted on every
    // page and numbered itself, at its foot (its top holds its title).
    ReportPage chart = chartPage(m_months, m_fiscalYear, out->pageSize);
    // The chart adds one page, so three list pages give a total of 4 and the chart is numbered 4
    // of 4.
    const QString total = QString::number(out->count() + 1);
    DrawOp number;
    number.kind = DrawOp::Kind::Text;
    number.name = QStringLiteral("page");
    // A strip 7 high, 14 above the page's bottom edge and 10 in from each side.
    number.box = QRectF(10, out->pageSize.height() - 14, out->pageSize.width() - 20, 7);
    number.text = kChartPageNumber.arg(total, total);
    // Falls back to a default TextStyle when no style named "caption" exists.
    number.style = TextStyle::named(QStringLiteral("caption")).value_or(TextStyle{});
    number.align = Qt::AlignHCenter;
    chart.ops.append(number);
    out->append(std::move(chart));
    return Status::success();
}

QString AgeingReport::fileNameFor(const QString &pathText)
{
    return XlsFileName::of(pathText);
}

Status AgeingReport::exportXls(const QString &pathText, FileOpener &opener)
{
    // Cleared first, so after a failed export m_written is empty.
    m_written.clear();
    if (!m_hasRun)
        return Status::failure(kNotRun);
    if (pathText.trimmed().isEmpty())
        return Status::failure(kNoPath);
    // The +2 counts the caption row and the totals row: with a limit of 100, 98 data rows pass and
    // 99 fail.
    if (m_rows.size() + 2 > XlsWriter::kMaxRows)
        return Status::failure(kTooManyRows.arg(XlsWriter::kMaxRows).arg(m_rows.size()));
    const QString fileName = fileNameFor(pathText);
    // The target folder is made before anything is written.
    if (Status st = XlsFileName::makeFolder(fileName, kNoFolder); !st.ok())
        return st;

    XlsWriter writer;
    writer.setNumberFormats(QStringLiteral("#,##0"), QStringLiteral("#,##0.00"));
    QVariantList caption{kContract, kCompany, kBudgetKind, kDepositKind};
    for (int b = 0; b < BucketCount; ++b)
        caption << bucketCaption(Bucket(b));
    caption << kHeld << kDormant;
    writer.addRow(caption);
    for (const Row &r : std::as_const(m_rows)) {
        QVariantList cells{r.contract, r.company, r.budgetKind, r.depositKind};
        for (int b = 0; b < BucketCount; ++b)
            cells << qlonglong(r.held[b]);
        cells << qlonglong(r.total) << (r.dormant ? kDormant : QString());
        writer.addRow(cells);
    }
    // The total label, then three blanks under the remaining text columns, then each bucket total
    // and the grand total; this row has no dormant cell.
    QVariantList totals{kTotal, QVariant(), QVariant(), QVariant()};
    for (int b = 0; b < BucketCount; ++b)
        totals << qlonglong(m_totals[b]);
    totals << qlonglong(m_grandTotal);
    writer.addRow(totals);
    if (Status st = writer.save(fileName); !st.ok())
        return st;
    // Set only after the file was saved, just before it is handed to the opener.
    m_written = fileName;
    opener.open(fileName);
    return Status::success();
}
