#include "reportlayout.h"

#include "amount.h"
#include "recordset.h"
#include "reporttemplate.h"
#include "textfit.h"

#include <QDateTime>
#include <QtNumeric>
#include <QRegularExpression>

namespace {

constexpr double kEpsilon = 1e-6; // mm; bands that fit exactly are not pushed on

const QRegularExpression &tokenPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(\{(row|org):([^{}]+)\})"));
    return re;
}

bool subtract(qint64 a, qint64 b, qint64 *out)
{
    return !qSubOverflow(a, b, out);
}

} // namespace

ReportLayout::ReportLayout(const ReportTemplate &t, const RecordSet &rows, FieldLookup organisation)
    : m_t(t), m_rows(rows), m_org(std::move(organisation))
{
}

ReportLayout::~ReportLayout() = default;

void ReportLayout::setFonts(const ReportFonts &fonts)
{
    m_fit = std::make_unique<TextFit>(fonts);
}

Status ReportLayout::needRowField(const QString &field)
{
    if (m_columns.contains(field))
        return Status::success();
    const int c = m_rows.fieldIndex(field);
    if (c < 0)
        return Status::failure(QStringLiteral("قالب گزارش «%1»: جدول «%2» ستون «%3» ندارد")
                                   .arg(m_t.name, m_rows.tableName(), field));
    m_columns.insert(field, c);
    return Status::success();
}

Status ReportLayout::prepare()
{
    QStringList summed;
    for (const ReportBand &band : m_t.bands) {
        for (const ReportElement &e : band.elements) {
            if ((e.kind == ReportElement::Kind::Field || e.kind == ReportElement::Kind::Picture)
                && e.source == ReportElement::Source::Row) {
                if (Status st = needRowField(e.field); !st.ok())
                    return st;
            }
            if (e.kind == ReportElement::Kind::Text) {
                for (auto it = tokenPattern().globalMatch(e.text); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    if (m.captured(1) == u"row") {
                        if (Status st = needRowField(m.captured(2)); !st.ok())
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
    for (const QString &field : std::as_const(summed)) {
        if (m_sums.contains(field))
            continue;
        if (Status st = needRowField(field); !st.ok())
            return st;
        qint64 total = 0;
        if (Status st = m_rows.sum(field, &total); !st.ok())
            return Status::failure(QStringLiteral("گزارش «%1»: %2").arg(m_t.name, st.message()));
        m_sums.insert(field, total);
    }
    return Status::success();
}

Status ReportLayout::plan(QList<Plan> *plans) const
{
    const double room = m_t.printableSize().height();
    const ReportBand &title = m_t.band(ReportBand::Title);
    const double header = m_t.band(ReportBand::PageHeader).height;
    const double data = m_t.band(ReportBand::Data).height;
    const double summary = m_t.band(ReportBand::Summary).height;
    if (title.height + header + data > room + kEpsilon || header + summary > room + kEpsilon)
        return Status::failure(QStringLiteral("قالب گزارش «%1»: باندهاي آن در يك صفحه جا نمي شوند").arg(m_t.name));

    Plan page;
    page.title = title.isPresent();
    double y = title.height + header;
    const int rows = m_rows.count();
    for (int r = 0; r < rows; ++r) {
        if (y + data > room + kEpsilon) {
            *plans << page;
            page = Plan{r, 0, false, false};
            y = header;
        }
        ++page.rowCount;
        y += data;
    }
    if (summary > 0 && y + summary > room + kEpsilon) {
        *plans << page;
        page = Plan{rows, 0, false, false};
    }
    page.summary = summary > 0;
    *plans << page;
    return Status::success();
}

Status ReportLayout::run(ReportPages *out)
{
    if (Status st = prepare(); !st.ok())
        return st;
    QList<Plan> plans;
    if (Status st = plan(&plans); !st.ok())
        return st;

    ReportPages result;
    result.templateName = m_t.name;
    result.pageSize = m_t.pageSize;
    result.sums = m_sums;
    // Differences are checked before anything is drawn.
    for (const ReportBand &band : m_t.bands) {
        for (const ReportElement &e : band.elements) {
            qint64 d = 0;
            if (e.kind == ReportElement::Kind::Expression && e.expression.kind == ReportExpression::Kind::Difference
                && !subtract(m_sums.value(e.expression.first), m_sums.value(e.expression.second), &d))
                return Status::failure(QStringLiteral("گزارش «%1»: تفاضل «%2» از حد مجاز بزرگتر است")
                                           .arg(m_t.name, e.expression.toString()));
        }
    }

    const double header = m_t.band(ReportBand::PageHeader).height;
    const double data = m_t.band(ReportBand::Data).height;
    result.pages.reserve(plans.size());
    for (int p = 0; p < plans.size(); ++p) {
        const Plan &plan = plans[p];
        ReportPage page;
        page.firstRow = plan.firstRow;
        page.rowCount = plan.rowCount;
        page.hasTitle = plan.title;
        page.hasSummary = plan.summary;
        if (m_fit)
            page.fittedFace = m_fit->family();
        Place at{p + 1, int(plans.size()), -1, plan.firstRow};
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
            emitBand(ReportBand::Data, y, at, page);
            y += data;
        }
        at.row = -1;
        at.rowsBefore = plan.firstRow + plan.rowCount;
        if (plan.summary)
            emitBand(ReportBand::Summary, y, at, page);
        result.pages << std::move(page);
    }
    result.notes = m_notes;
    result.overflows = m_overflows;
    *out = std::move(result);
    return Status::success();
}

void ReportLayout::emitBand(int band, double top, const Place &at, ReportPage &page)
{
    const QPointF origin(m_t.margin, m_t.margin + top);
    for (const ReportElement &e : m_t.bands[band].elements) {
        DrawOp op;
        op.box = e.box.translated(origin);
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
            op.align = e.align;
            op.spacing = e.spacing;
            if (m_fit && !op.text.isEmpty())
                fitText(op, e, at.page - 1);
            break;
        }
        page.ops << std::move(op);
    }
}

void ReportLayout::fitText(DrawOp &op, const ReportElement &e, int page)
{
    const TextFit::Result fit = m_fit->fit(op.text, op.style, op.spacing, op.box, op.align);
    op.style.px = fit.px;
    op.wrap = fit.wrap;
    if (fit.fits)
        return;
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

QString ReportLayout::textOf(const ReportElement &e, const Place &at)
{
    if (!e.name.isEmpty()) {
        if (const Placeholder *p = m_t.placeholder(e.name)) {
            if (p->kind() == Placeholder::Kind::Literal)
                return p->content();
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
        return e.grouped ? Amount::format(value, m_separator) : QString::number(value);
    }
    default:
        return {};
    }
}

// "{row:field}" and "{org:field}" inside a text; outside the data band a
// row field is read from the first row.
QString ReportLayout::expand(const QString &text, const Place &at)
{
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

QString ReportLayout::display(const QVariant &value, bool grouped) const
{
    if (!value.isValid() || value.isNull())
        return {};
    if (grouped) {
        if (const auto n = Amount::fromVariant(value))
            return Amount::format(*n, m_separator);
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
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

QVariant ReportLayout::rowValue(const QString &field, int row) const
{
    if (row < 0 || row >= m_rows.count())
        return {};
    const auto c = m_columns.constFind(field);
    return c == m_columns.cend() ? QVariant() : m_rows.valueAt(row, *c);
}

QVariant ReportLayout::organisationValue(const QString &field)
{
    auto it = m_orgValues.find(field);
    if (it == m_orgValues.end())
        it = m_orgValues.insert(field, m_org ? m_org(field) : QVariant());
    return *it;
}

QImage ReportLayout::picture(const ReportElement &e, const Place &at)
{
    const bool fromOrganisation = e.source == ReportElement::Source::Organisation;
    if (fromOrganisation && m_orgPictures.contains(e.field))
        return m_orgPictures.value(e.field);
    const QVariant v = fromOrganisation ? organisationValue(e.field) : rowValue(e.field, at.row);
    const QByteArray bytes = v.toByteArray();
    QImage image;
    if (!bytes.isEmpty() && !image.loadFromData(bytes)) {
        const QString note = QStringLiteral("تصوير «%1» خوانده نشد و جاي آن خالي ماند").arg(e.field);
        if (!m_notes.contains(note))
            m_notes << note;
    }
    if (fromOrganisation)
        m_orgPictures.insert(e.field, image);
    return image;
}
