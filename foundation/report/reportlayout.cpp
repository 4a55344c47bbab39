/*
 * Turns a report template, the copied row values and organisation fields into pages of drawing
 * operations, in two steps that run() calls in order. read() copies every row field the template
 * uses, totals the summed columns and reads the organisation fields; plan() then splits the rows
 * into pages by band heights. The Pages object is kept behind a shared PageSource, and page()
 * emits one page's bands on demand, filling texts through textOf() and, with fonts, fitting them
 * and evening their labels. Notes and overflows are recorded only the first time a page is laid
 * out, so notes() and overflows() first lay out any page not drawn yet.
 */
#include "reportlayout.h"

#include "amount.h"
#include "recordset.h"
#include "reporttemplate.h"
#include "storedtext.h"
#include "textfit.h"

#include <QBitArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QtNumeric>
#include <QRegularExpression>

namespace {

// Also decides which elements reach the data band's bottom: one ending within this distance of the
// lowest bottom counts as reaching it.
constexpr double kEpsilon = 1e-6; // mm; bands that fit exactly are not pushed on

// Group 1 is the kind (row or org) and group 2 the field name, which may hold any character but
// braces: "{row:amount}" gives "row" and "amount". A static local, built once and shared by
// read(), readOrganisation() and expand().
const QRegularExpression &tokenPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(\{(row|org):([^{}]+)\})"));
    return re;
}

// True when a − b fits in qint64, with the difference in *out.
bool subtract(qint64 a, qint64 b, qint64 *out)
{
    return !qSubOverflow(a, b, out);
}

} // namespace

// Everything the pages are drawn from, read when the layout runs.
class ReportLayout::Pages final : public PageSource
{
public:
    // Without fonts m_fit stays null: texts keep the template's sizes, are neither fitted nor
    // measured, and every row keeps the data band's height.
    Pages(const ReportTemplate &t, FieldLookup organisation, QChar separator, const std::optional<ReportFonts> &fonts)
        : m_t(t), m_org(std::move(organisation)), m_separator(separator)
    {
        if (fonts)
            m_fit = std::make_unique<TextFit>(*fonts);
    }

    Status read(const RecordSet &rows);
    Status plan();
    const QHash<QString, qint64> &sums() const { return m_sums; }

    // One page per Plan; plan() always adds at least one, so after plan() the count is never zero.
    int count() const override { return int(m_plans.size()); }
    ReportPage page(int index, int pagesAfter) override;
    QStringList notes() override;
    QList<TextOverflow> overflows() override;

private:
    // The rows of one page, firstRow up to firstRow + rowCount, and whether the title and summary
    // bands print on it; a summary-only page has rowCount 0 and firstRow equal to the row count.
    struct Plan
    {
        int firstRow = 0;
        int rowCount = 0;
        bool title = false;
        bool summary = false;
    };
    // Where a band is drawn: page is one-based and pages is the report's total, appended pages
    // included, as the Page and Pages expressions show them.
    struct Place
    {
        int page = 1;
        int pages = 1;
        int row = -1;       // visible row of a data band, else -1
        int rowsBefore = 0; // data rows laid out before this band
    };

    Status needRowField(const RecordSet &rows, const QString &field);
    void readOrganisation();
    void layAll();
    void emitBand(int band, double top, const Place &at, ReportPage &page, double grow = 0);
    void measureRows(double tallest);
    static void evenLabels(ReportPage &page, qsizetype from);
    double rowHeight(int row) const;
    void fitText(DrawOp &op, const ReportElement &e, int page);
    QString textOf(const ReportElement &e, const Place &at);
    QString expand(const QString &text, const Place &at);
    static QString isolated(const QStringList &parts, const QString &gap);
    QString display(const QVariant &value, bool grouped) const;
    QVariant rowValue(const QString &field, int row) const;
    QVariant organisationValue(const QString &field);
    QImage picture(const ReportElement &e, const Place &at);

    const ReportTemplate m_t; // a copy: placeholders set later do not reach these pages
    FieldLookup m_org;
    const QChar m_separator;
    std::unique_ptr<TextFit> m_fit;

    QHash<QString, int> m_columns; // fields the template reads -> column of m_values
    QList<QVariant> m_values;      // their values, row after row of the visible rows
    // Rows copied by read(); m_values holds m_rowCount times m_columns.size() values.
    int m_rowCount = 0;
    // Total of each column named by a Sum or Difference expression, over all rows of the record
    // set.
    QHash<QString, qint64> m_sums;
    QHash<QString, QVariant> m_orgValues; // read once per layout
    // Decoded organisation pictures, null ones included, so a logo is decoded and its failure
    // noted once per layout rather than once per page.
    QHash<QString, QImage> m_orgPictures;
    QList<Plan> m_plans;
    // Data rows grow to the height their wrapped words take; empty when
    // every row keeps the band's height.
    QList<double> m_rowHeights;
    double m_dataBottom = 0; // elements reaching this far down grow with their row

    // What pages laid out so far could not show, each page counted once.
    QBitArray m_laid;
    // True only while page() lays out a page for the first time; fitText() records overflows only
    // then.
    bool m_recording = false;
    QStringList m_notes;
    QList<TextOverflow> m_overflows;
    QSet<QString> m_overflowNoted; // elements noted once per report
};

// Only references to the template and rows are kept, so both must live until run(), which copies
// what the pages need.
ReportLayout::ReportLayout(const ReportTemplate &t, const RecordSet &rows, FieldLookup organisation)
    : m_t(t), m_rows(rows), m_org(std::move(organisation))
{
}

ReportLayout::~ReportLayout() = default;

void ReportLayout::setFonts(const ReportFonts &fonts)
{
    m_fonts = fonts;
}

// A fresh Pages per call, so each run gives an independent plan; on any failure *out is left
// untouched, and the sums are copied into the result so they are read without the source.
Status ReportLayout::run(ReportPages *out)
{
    auto pages = std::make_shared<Pages>(m_t, m_org, m_separator, m_fonts);
    if (Status st = pages->read(m_rows); !st.ok())
        return st;
    if (Status st = pages->plan(); !st.ok())
        return st;
    ReportPages result;
    result.templateName = m_t.name;
    result.pageSize = m_t.pageSize;
    result.sums = pages->sums();
    result.source = std::move(pages);
    *out = std::move(result);
    return Status::success();
}

// Registers a field once, its column in m_values being the order of first use; a field the record
// set lacks fails the whole layout with a message naming the template, table and field.
Status ReportLayout::Pages::needRowField(const RecordSet &rows, const QString &field)
{
    if (m_columns.contains(field))
        return Status::success();
    if (rows.fieldIndex(field) < 0)
        return Status::failure(QStringLiteral("قالب گزارش «%1»: جدول «%2» ستون «%3» ندارد")
                                   .arg(m_t.name, rows.tableName(), field));
    m_columns.insert(field, int(m_columns.size()));
    return Status::success();
}

// Every row field, row picture and {row:…} token must name an existing column, and every summed
// column must exist and sum, or read() fails before any value is copied.
Status ReportLayout::Pages::read(const RecordSet &rows)
{
    QStringList summed;
    for (const ReportBand &band : m_t.bands) {
        for (const ReportElement &e : band.elements) {
            if ((e.kind == ReportElement::Kind::Field || e.kind == ReportElement::Kind::Picture)
                && e.source == ReportElement::Source::Row) {
                if (Status st = needRowField(rows, e.field); !st.ok())
                    return st;
            }
            if (e.kind == ReportElement::Kind::Text) {
                for (auto it = tokenPattern().globalMatch(e.text); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    if (m.captured(1) == u"row") {
                        if (Status st = needRowField(rows, m.captured(2)); !st.ok())
                            return st;
                    }
                }
            }
            if (e.kind == ReportElement::Kind::Expression) {
                const ReportExpression &x = e.expression;
                if (x.kind == ReportExpression::Kind::Sum || x.kind == ReportExpression::Kind::Difference)
                    summed << x.first;
                if (x.kind == ReportExpression::Kind::Difference)
                    summed << x.second;
            }
        }
    }
    // A column named by several expressions is summed once; a failing sum passes its message on
    // with the template's name.
    for (const QString &field : std::as_const(summed)) {
        if (m_sums.contains(field))
            continue;
        if (rows.fieldIndex(field) < 0)
            return Status::failure(QStringLiteral("قالب گزارش «%1»: جدول «%2» ستون «%3» ندارد")
                                       .arg(m_t.name, rows.tableName(), field));
        qint64 total = 0;
        if (Status st = rows.sum(field, &total); !st.ok())
            return Status::failure(QStringLiteral("گزارش «%1»: %2").arg(m_t.name, st.message()));
        m_sums.insert(field, total);
    }
    // Differences are checked before anything is drawn.
    for (const ReportBand &band : m_t.bands) {
        for (const ReportElement &e : band.elements) {
            qint64 d = 0;
            // Example: a first total of 9223372036854775807 less a second of -1 does not fit in
            // qint64, so the layout fails here.
            if (e.kind == ReportElement::Kind::Expression && e.expression.kind == ReportExpression::Kind::Difference
                && !subtract(m_sums.value(e.expression.first), m_sums.value(e.expression.second), &d))
                return Status::failure(QStringLiteral("گزارش «%1»: تفاضل «%2» از حد مجاز بزرگتر است")
                                           .arg(m_t.name, e.expression.toString()));
        }
    }

    // The values are kept, not the record set: the pages stay right when
    // the screen reads its rows again while they are shown.
    QList<int> source(m_columns.size());
    // Maps each column of m_values to the record set's index, so values are copied row after row:
    // with fields a and b and three rows, m_values holds a0 b0 a1 b1 a2 b2.
    for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it)
        source[it.value()] = rows.fieldIndex(it.key());
    m_rowCount = rows.count();
    m_values.reserve(qsizetype(m_rowCount) * source.size());
    for (int r = 0; r < m_rowCount; ++r) {
        for (int c : std::as_const(source))
            m_values << rows.valueAt(r, c);
    }
    // Organisation fields are read last, once the row fields are known to exist.
    readOrganisation();
    return Status::success();
}

// Every organisation field the template shows, read now: the lookup need
// not outlive the layout.
void ReportLayout::Pages::readOrganisation()
{
    // Fills m_orgValues through organisationValue(): a placeholder that is not literal names an
    // organisation field in its content, as do organisation fields, organisation pictures and
    // {org:…} tokens.
    for (const ReportBand &band : m_t.bands) {
        for (const ReportElement &e : band.elements) {
            const Placeholder *p = e.name.isEmpty() ? nullptr : m_t.placeholder(e.name);
            if (p && p->kind() != Placeholder::Kind::Literal)
                organisationValue(p->content());
            if ((e.kind == ReportElement::Kind::Field || e.kind == ReportElement::Kind::Picture)
                && e.source == ReportElement::Source::Organisation)
                organisationValue(e.field);
            if (e.kind == ReportElement::Kind::Text) {
                for (auto it = tokenPattern().globalMatch(e.text); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    if (m.captured(1) == u"org")
                        organisationValue(m.captured(2));
                }
            }
        }
    }
    // From here organisationValue() answers from its cache only; a field not read above gives an
    // invalid value, shown as empty.
    m_org = nullptr;
}

// Fills pages greedily: the first page's rows start below the title and header, later pages' below
// the header only. Fails when the title, header and one data band, or the header and summary,
// exceed the printable height, since no page could hold them.
Status ReportLayout::Pages::plan()
{
    const double room = m_t.printableSize().height();
    const ReportBand &title = m_t.band(ReportBand::Title);
    const double header = m_t.band(ReportBand::PageHeader).height;
    const double data = m_t.band(ReportBand::Data).height;
    const double summary = m_t.band(ReportBand::Summary).height;
    if (title.height + header + data > room + kEpsilon || header + summary > room + kEpsilon)
        return Status::failure(QStringLiteral("قالب گزارش «%1»: باندهاي آن در يك صفحه جا نمي شوند").arg(m_t.name));

    // Caps a grown row at the room under the first page's title and header, so any single row fits
    // on any page.
    measureRows(room - title.height - header);
    Plan page;
    page.title = title.isPresent();
    double y = title.height + header;
    // Example: room 270, title 30, header 20 and rows of 10 give 22 rows on the first page (50 +
    // 220 = 270) and 25 on each later one.
    for (int r = 0; r < m_rowCount; ++r) {
        const double height = rowHeight(r);
        if (y + height > room + kEpsilon) {
            m_plans << page;
            page = Plan{r, 0, false, false};
            y = header;
        }
        ++page.rowCount;
        y += height;
    }
    // The summary stays under the last row if it fits, else it gets a page of its own with no rows
    // but its page header; a summary band of zero height counts as absent.
    if (summary > 0 && y + summary > room + kEpsilon) {
        m_plans << page;
        page = Plan{m_rowCount, 0, false, false};
    }
    page.summary = summary > 0;
    m_plans << page;
    // Sized after planning so page() can tell first layouts apart.
    m_laid.resize(int(m_plans.size()));
    return Status::success();
}

ReportPage ReportLayout::Pages::page(int index, int pagesAfter)
{
    ReportPage page;
    // An index out of range gives an empty page.
    if (index < 0 || index >= count())
        return page;
    const Plan &plan = m_plans[index];
    page.firstRow = plan.firstRow;
    page.rowCount = plan.rowCount;
    page.hasTitle = plan.title;
    page.hasSummary = plan.summary;
    if (m_fit)
        page.fittedFace = m_fit->family();
    // What a page cannot show is counted the first time it is laid out.
    m_recording = !m_laid.testBit(index);
    m_laid.setBit(index);

    const double header = m_t.band(ReportBand::PageHeader).height;
    const double data = m_t.band(ReportBand::Data).height;
    // pagesAfter is added to the count so a Pages expression shows the total with appended pages.
    Place at{index + 1, count() + pagesAfter, -1, plan.firstRow};
    double y = 0;
    if (plan.title) {
        emitBand(ReportBand::Title, y, at, page);
        y += m_t.band(ReportBand::Title).height;
    }
    emitBand(ReportBand::PageHeader, y, at, page);
    y += header;
    for (int r = plan.firstRow; r < plan.firstRow + plan.rowCount; ++r) {
        at.row = r;
        at.rowsBefore = r;
        // grow is the extra height measured for this row; zero or less while rows keep the band's
        // height, so nothing is stretched then.
        emitBand(ReportBand::Data, y, at, page, rowHeight(r) - data);
        y += rowHeight(r);
    }
    at.row = -1;
    // After the rows, rowsBefore is the number of rows laid so far, which a row number in the
    // summary shows.
    at.rowsBefore = plan.firstRow + plan.rowCount;
    if (plan.summary)
        emitBand(ReportBand::Summary, y, at, page);
    m_recording = false;
    return page;
}

// Lays out each page not yet laid, discarding the drawing, only to record its notes and overflows.
void ReportLayout::Pages::layAll()
{
    for (int i = 0; i < count(); ++i) {
        if (!m_laid.testBit(i))
            page(i, 0);
    }
}

QStringList ReportLayout::Pages::notes()
{
    layAll();
    return m_notes;
}

QList<TextOverflow> ReportLayout::Pages::overflows()
{
    layAll();
    QList<TextOverflow> out = m_overflows;
    // Overflows are recorded in the order pages were first laid, not page order; a stable sort by
    // page restores page order and keeps the order within a page.
    std::stable_sort(out.begin(), out.end(),
                     [](const TextOverflow &a, const TextOverflow &b) { return a.page < b.page; });
    return out;
}

// The height of each data row: the band's, or more where a cell's words
// need more lines than the row holds; never above `tallest`.
void ReportLayout::Pages::measureRows(double tallest)
{
    // m_dataBottom is found even without fonts, since emitBand() uses it to choose which boxes
    // grow.
    const ReportBand &band = m_t.band(ReportBand::Data);
    for (const ReportElement &e : band.elements)
        m_dataBottom = qMax(m_dataBottom, e.box.bottom());
    if (!m_fit)
        return;
    QList<const ReportElement *> cells;
    // Only texts reaching the band's bottom are measured: they are the cells that grow with the
    // row.
    for (const ReportElement &e : band.elements) {
        if (e.isText() && e.box.bottom() >= m_dataBottom - kEpsilon)
            cells << &e;
    }
    if (cells.isEmpty())
        return;
    bool grown = false;
    QList<double> heights(m_rowCount, band.height);
    for (int r = 0; r < m_rowCount; ++r) {
        const Place at{1, 1, r, r};
        for (const ReportElement *e : std::as_const(cells)) {
            const double need = m_fit->heightFor(textOf(*e, at), e->style, e->spacing, e->box, e->align);
            // A cell that needs `need` mm in a box h high makes the row band.height + need − h
            // high: band 8, box 6 and need 10 give 12, capped at `tallest`.
            heights[r] = qMin(tallest, qMax(heights[r], band.height + need - e->box.height()));
        }
        grown = grown || heights[r] > band.height + kEpsilon;
    }
    // m_rowHeights stays empty unless some row grew, so rowHeight() then gives the band's height
    // without a lookup.
    if (grown)
        m_rowHeights = std::move(heights);
}

double ReportLayout::Pages::rowHeight(int row) const
{
    // With measured heights, `row` must be below m_rowCount.
    return m_rowHeights.isEmpty() ? m_t.band(ReportBand::Data).height : m_rowHeights.at(row);
}

void ReportLayout::Pages::emitBand(int band, double top, const Place &at, ReportPage &page, double grow)
{
    // Element boxes are relative to the band; the margin and the band's top move them onto the
    // paper.
    const QPointF origin(m_t.margin, m_t.margin + top);
    // Ops added by this band start here, so evenLabels() compares only this band's labels.
    const qsizetype first = page.ops.size();
    for (const ReportElement &e : m_t.bands[band].elements) {
        DrawOp op;
        op.box = e.box.translated(origin);
        if (grow > 0 && e.box.bottom() >= m_dataBottom - kEpsilon)
            op.box.setHeight(op.box.height() + grow); // the row's frame, separators and cells
        op.name = e.name;
        switch (e.kind) {
        case ReportElement::Kind::Line:
            op.kind = DrawOp::Kind::Line;
            op.pen = e.pen;
            break;
        case ReportElement::Kind::Rect:
            op.kind = DrawOp::Kind::Rect;
            op.frame = e.frame;
            op.pen = e.pen;
            break;
        case ReportElement::Kind::Picture:
            op.kind = DrawOp::Kind::Picture;
            op.image = picture(e, at);
            if (op.image.isNull())
                continue; // the frame stays blank
            break;
        default:
            op.kind = DrawOp::Kind::Text;
            op.text = textOf(e, at); // an empty text stays, so the cell is seen as empty
            op.style = e.style;
            op.askedPx = e.style.px;
            // A label is a text element with no placeholder and no token, so its text never
            // changes with the data.
            op.label = e.kind == ReportElement::Kind::Text && !m_t.placeholder(e.name) && !e.text.contains(u'{');
            op.align = e.align;
            op.spacing = e.spacing;
            // Empty texts are not fitted, so they never overflow; fitText() takes the zero-based
            // page.
            if (m_fit && !op.text.isEmpty())
                fitText(op, e, at.page - 1);
            break;
        }
        page.ops << std::move(op);
    }
    if (m_fit)
        evenLabels(page, first);
}

// The fixed labels of one row of a band (same top, same size asked) print
// at one size: where a column's width leaves one of them less room, the
// others come down with it rather than it standing smaller alone.
void ReportLayout::Pages::evenLabels(ReportPage &page, qsizetype from)
{
    // Keys are the top, rounded to hundredths of a millimetre, with the asked size, so labels of
    // one row asked at one size share a key. Example: three labels asked at 12 px and fitted to
    // 12, 10 and 11 all print at 10.
    QHash<QPair<qint64, double>, double> smallest;
    const auto rowOf = [](const DrawOp &op) { return qMakePair(qRound64(op.box.top() * 100), op.askedPx); };
    for (qsizetype i = from; i < page.ops.size(); ++i) {
        const DrawOp &op = page.ops[i];
        if (op.kind != DrawOp::Kind::Text || !op.label)
            continue;
        auto it = smallest.find(rowOf(op));
        if (it == smallest.end())
            smallest.insert(rowOf(op), op.style.px);
        else
            *it = qMin(*it, op.style.px);
    }
    for (qsizetype i = from; i < page.ops.size(); ++i) {
        DrawOp &op = page.ops[i];
        if (op.kind == DrawOp::Kind::Text && op.label)
            op.style.px = smallest.value(rowOf(op));
    }
}

void ReportLayout::Pages::fitText(DrawOp &op, const ReportElement &e, int page)
{
    // The fitted size and wrap replace the template's even when the text still does not fit.
    const TextFit::Result fit = m_fit->fit(op.text, op.style, op.spacing, op.box, op.align);
    op.style.px = fit.px;
    op.wrap = fit.wrap;
    if (fit.fits || !m_recording)
        return;
    // An overflow is listed for each page it is first laid on, but noted once per element name or,
    // for an unnamed element, once per text.
    const QString name = !e.name.isEmpty() ? e.name : e.kind == ReportElement::Kind::Field ? e.field : QString();
    m_overflows << TextOverflow{page, name, op.text, op.box};
    const QString what = name.isEmpty() ? op.text : name;
    if (!m_overflowNoted.contains(what)) {
        m_overflowNoted.insert(what);
        m_notes << QStringLiteral("متن «%1» در جاي خود (%2 ميليمتر) نگنجيد و بيرون از آن چاپ شد")
                       .arg(op.text.left(40))
                       .arg(op.box.width(), 0, 'f', 1);
    }
}

QString ReportLayout::Pages::textOf(const ReportElement &e, const Place &at)
{
    // A placeholder set for the element's name overrides its own kind: a literal shows stored
    // text, any other an organisation field.
    if (!e.name.isEmpty()) {
        if (const Placeholder *p = m_t.placeholder(e.name)) {
            // A screen's literal carries stored values (a contract, an account number).
            if (p->kind() == Placeholder::Kind::Literal)
                return p->isolates() ? isolated(p->parts(), p->gap()) : StoredText::visible(p->content());
            return display(organisationValue(p->content()), e.grouped);
        }
    }
    switch (e.kind) {
    case ReportElement::Kind::Text:
        return e.text.contains(u'{') ? expand(e.text, at) : e.text;
    case ReportElement::Kind::Field:
        return display(e.source == ReportElement::Source::Row ? rowValue(e.field, at.row) : organisationValue(e.field),
                       e.grouped);
    case ReportElement::Kind::Expression: {
        const ReportExpression &x = e.expression;
        qint64 value = 0;
        switch (x.kind) {
        case ReportExpression::Kind::RowNumber:
            // In a data band the number is one-based; elsewhere it is the count of rows laid
            // before, so a summary after 40 rows shows 40 and the header of a page starting at row
            // 22 shows 22.
            value = at.row >= 0 ? at.row + 1 : at.rowsBefore;
            break;
        case ReportExpression::Kind::Page:
            value = at.page;
            break;
        case ReportExpression::Kind::Pages:
            value = at.pages;
            break;
        case ReportExpression::Kind::Sum:
            value = m_sums.value(x.first);
            break;
        case ReportExpression::Kind::Difference:
            subtract(m_sums.value(x.first), m_sums.value(x.second), &value); // checked in run()
            break;
        }
        // grouped selects the separator format; otherwise plain digits.
        return e.grouped ? Amount::format(value, m_separator) : QString::number(value);
    }
    default:
        return {};
    }
}

// The parts of a sentence the program composes, each made visible and then
// set apart by the isolating controls (FSI … PDI): a contract number in
// Latin letters keeps its place in the right-to-left line instead of
// joining the date beside it. The controls are the program's own, added
// after the stored text was made visible, so they are never shown as marks.
QString ReportLayout::Pages::isolated(const QStringList &parts, const QString &gap)
{
    // Empty parts get no controls but still take their gaps: "a", "" and "b" joined with one space
    // give a, two spaces, b, each isolated.
    QStringList out;
    for (const QString &part : parts)
        out << (part.isEmpty() ? QString() : QChar(0x2068) + StoredText::visible(part) + QChar(0x2069));
    return out.join(gap);
}

// "{row:field}" and "{org:field}" inside a text; outside the data band a
// row field is read from the first row.
QString ReportLayout::Pages::expand(const QString &text, const Place &at)
{
    // Text between tokens is copied unchanged; each token's value is shown without grouping.
    QString out;
    qsizetype from = 0;
    for (auto it = tokenPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        const QVariant v = m.captured(1) == u"row" ? rowValue(m.captured(2), at.row >= 0 ? at.row : 0)
                                                  : organisationValue(m.captured(2));
        out += display(v, false);
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString ReportLayout::Pages::display(const QVariant &value, bool grouped) const
{
    // Invalid and null values both show as empty.
    if (!value.isValid() || value.isNull())
        return {};
    if (grouped) {
        // A grouped value that is no amount falls through to the type's own format.
        if (const auto n = Amount::fromVariant(value))
            return Amount::format(*n, m_separator);
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        // A stored text: nothing hidden in it reorders what is printed.
        return StoredText::visible(value.toString());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::QByteArray:
        return {}; // a picture or other blob has no text
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    default:
        return value.toString();
    }
}

QVariant ReportLayout::Pages::rowValue(const QString &field, int row) const
{
    // An out-of-range row, such as -1 outside a data band, or a field never registered gives an
    // invalid value.
    if (row < 0 || row >= m_rowCount)
        return {};
    const auto c = m_columns.constFind(field);
    return c == m_columns.cend() ? QVariant() : m_values.at(qsizetype(row) * m_columns.size() + *c);
}

QVariant ReportLayout::Pages::organisationValue(const QString &field)
{
    // Each field is looked up at most once, even when the result is null; without a lookup the
    // field caches an invalid value.
    auto it = m_orgValues.find(field);
    if (it == m_orgValues.end())
        it = m_orgValues.insert(field, m_org ? m_org(field) : QVariant());
    return *it;
}

QImage ReportLayout::Pages::picture(const ReportElement &e, const Place &at)
{
    // Row pictures are decoded every time they are drawn; organisation pictures once per layout.
    const bool fromOrganisation = e.source == ReportElement::Source::Organisation;
    if (fromOrganisation && m_orgPictures.contains(e.field))
        return m_orgPictures.value(e.field);
    const QVariant v = fromOrganisation ? organisationValue(e.field) : rowValue(e.field, at.row);
    const QByteArray bytes = v.toByteArray();
    QImage image;
    // Empty bytes give a null image with no note; bytes that do not decode give one note per
    // field.
    if (!bytes.isEmpty() && !image.loadFromData(bytes)) {
        const QString note = QStringLiteral("تصوير «%1» خوانده نشد و جاي آن خالي ماند").arg(e.field);
        if (!m_notes.contains(note))
            m_notes << note;
    }
    if (fromOrganisation)
        m_orgPictures.insert(e.field, image);
    return image;
}
