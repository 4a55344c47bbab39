/*
 * Expands a template's "table" object into ordinary elements. These are a shaded caption row in
 * the title or page-header band, a framed data row with one cell per column in the data band and,
 * when asked, a shaded totals row in the summary band, each with separator lines between columns.
 * Column geometry is fixed in a first pass over the columns, whose readers are kept so that later
 * passes can read each column's content. The returned columns let the loader place other elements
 * with "column".
 */
#include "templatetable.h"

#include "reporttemplate.h"
#include "templatereader.h"

namespace {

// A vertical line of zero width at x, running down from top for height.
ReportElement separator(double x, double top, double height)
{
    ReportElement e;
    e.kind = ReportElement::Kind::Line;
    e.box = QRectF(x, top, 0, height);
    return e;
}

ReportElement frame(ReportElement::Frame kind, double x, double top, double width, double height, QString name)
{
    ReportElement e;
    e.kind = ReportElement::Kind::Rect;
    e.frame = kind;
    e.box = QRectF(x, top, width, height);
    e.name = std::move(name);
    return e;
}

// Separators between adjacent columns.
void addSeparators(QList<ReportElement> &to, const QList<TemplateTable::Column> &columns, double top, double height)
{
    // Column i's left edge is where column i+1 begins, since columns run leftwards. The last
    // column's left edge is the table's own edge, drawn by the frame, so three columns get two
    // lines.
    for (int i = 0; i + 1 < columns.size(); ++i)
        to << separator(columns[i].x, top, height);
}

ReportBand::Kind bandNamed(const TemplateReader &r, const QString &key, const QString &fallback)
{
    const QString name = r.choice(key, {QStringLiteral("title"), QStringLiteral("pageHeader")}, fallback);
    // Any other value fails in choice(), so these two cases cover everything.
    return name == u"title" ? ReportBand::Title : ReportBand::PageHeader;
}

} // namespace

QList<TemplateTable::Column> TemplateTable::expand(const TemplateReader &table, ReportTemplate &t)
{
    table.onlyKeys({QStringLiteral("right"), QStringLiteral("captionBand"), QStringLiteral("captionTop"),
                    QStringLiteral("captionHeight"), QStringLiteral("rowTop"), QStringLiteral("rowHeight"),
                    QStringLiteral("totals"), QStringLiteral("columns")});
    const QJsonArray list = table.array(QStringLiteral("columns"));
    if (list.isEmpty())
        table.fail(QStringLiteral("columns"), QStringLiteral("at least one column is expected"));

    // Widths first: the columns run from the right edge of the table leftwards.
    double edge = t.printableSize().width() - table.number(QStringLiteral("right"), 0);
    QList<Column> columns;
    // Kept so that the caption and data passes read each column's content after all the geometry
    // is known.
    QList<TemplateReader> readers;
    for (int i = 0; i < list.size(); ++i) {
        TemplateReader c = table.item(list, i, QStringLiteral("columns"));
        c.onlyKeys({QStringLiteral("caption"), QStringLiteral("width"), QStringLiteral("field"),
                    QStringLiteral("expression"), QStringLiteral("text"), QStringLiteral("align"),
                    QStringLiteral("style"), QStringLiteral("size"), QStringLiteral("colour"),
                    QStringLiteral("captionStyle"), QStringLiteral("format"), QStringLiteral("total"),
                    QStringLiteral("spacing")});
        const double width = c.number(QStringLiteral("width"));
        if (width <= 0)
            c.fail(QStringLiteral("width"), QStringLiteral("a width above 0 is expected"));
        // Each column is placed at the left of the one before it: with a printable width of 190,
        // "right" 0 and widths 30 then 50, column 0 stands at 160 and column 1 at 110.
        edge -= width;
        columns << Column{edge, width};
        readers << c;
    }
    // A small tolerance lets widths that add up to the printable width pass despite rounding.
    if (edge < -0.01)
        table.fail(QStringLiteral("columns"), QStringLiteral("the columns are wider than the page"));
    // The last column is the leftmost; in the example, left is 110 and width is 160 + 30 - 110 =
    // 80.
    const double left = columns.last().x;
    const double width = columns.first().x + columns.first().width - left;

    // Caption row.
    const ReportBand::Kind captionBand = bandNamed(table, QStringLiteral("captionBand"), QStringLiteral("pageHeader"));
    const double captionTop = table.number(QStringLiteral("captionTop"), 0);
    const double captionHeight = table.number(QStringLiteral("captionHeight"), 9);
    QList<ReportElement> &captions = t.band(captionBand).elements;
    // The caption row spans the whole table under a shaded frame; its top and height default to 0
    // and 9 mm.
    captions << frame(ReportElement::Frame::Shaded, left, captionTop, width, captionHeight, QStringLiteral("captions"));
    addSeparators(captions, columns, captionTop, captionHeight);
    for (int i = 0; i < columns.size(); ++i) {
        ReportElement e;
        e.kind = ReportElement::Kind::Text;
        // Captions are named by column index, so caption:0 is the rightmost column's caption.
        e.name = QStringLiteral("caption:%1").arg(i);
        e.text = readers[i].string(QStringLiteral("caption"), QString());
        // A one-key object holding only the caption style's name lets style() read it without
        // picking up the column's "size" and "colour", which belong to its data cell; it keeps the
        // column's path for errors.
        TemplateReader styleOnly(QJsonObject{{QStringLiteral("style"), readers[i].string(QStringLiteral("captionStyle"),
                                                                                       QStringLiteral("caption"))}},
                                 readers[i].where());
        e.style = styleOnly.style(QStringLiteral("caption"));
        e.box = QRectF(columns[i].x, captionTop, columns[i].width, captionHeight);
        captions << e;
    }

    // Data row: one cell per column.
    const double rowTop = table.number(QStringLiteral("rowTop"), 0);
    const double rowHeight = table.number(QStringLiteral("rowHeight"), 7.2);
    QList<ReportElement> &data = t.band(ReportBand::Data).elements;
    data << frame(ReportElement::Frame::Framed, left, rowTop, width, rowHeight, QStringLiteral("row"));
    addSeparators(data, columns, rowTop, rowHeight);
    QList<std::pair<int, QString>> totalled; // column, field
    for (int i = 0; i < columns.size(); ++i) {
        const TemplateReader &c = readers[i];
        ReportElement e;
        e.box = QRectF(columns[i].x, rowTop, columns[i].width, rowHeight);
        e.style = c.style(QStringLiteral("data"));
        e.align = c.alignment(Qt::AlignHCenter);
        e.grouped = c.grouped();
        e.spacing = c.number(QStringLiteral("spacing"), 0);
        // A cell holds at most one of field, expression and text. A column with none gets no cell
        // element, but it still keeps its place and separators.
        const int kinds = int(c.has(QStringLiteral("field"))) + int(c.has(QStringLiteral("expression")))
                          + int(c.has(QStringLiteral("text")));
        if (kinds > 1)
            c.fail(QStringLiteral("a column holds one of field, expression and text"));
        if (c.has(QStringLiteral("field"))) {
            e.kind = ReportElement::Kind::Field;
            e.field = c.string(QStringLiteral("field"));
            // Cell names follow their content: "cell:" and the field for a field, the expression's
            // text for an expression, and the column index for fixed text.
            e.name = QStringLiteral("cell:") + e.field;
        } else if (c.has(QStringLiteral("expression"))) {
            const QString text = c.string(QStringLiteral("expression"));
            const auto ex = ReportExpression::parse(text);
            if (!ex)
                c.fail(QStringLiteral("expression"), QStringLiteral("\"%1\" is not an expression").arg(text));
            e.kind = ReportElement::Kind::Expression;
            e.expression = *ex;
            e.name = QStringLiteral("cell:") + ex->toString();
        } else if (c.has(QStringLiteral("text"))) {
            e.kind = ReportElement::Kind::Text;
            e.text = c.string(QStringLiteral("text"));
            e.name = QStringLiteral("cell:%1").arg(i);
        } else {
            continue; // an empty cell
        }
        data << e;
        // Only field columns can be totalled, since the total is a sum over that field.
        if (c.boolean(QStringLiteral("total"), false)) {
            if (e.kind != ReportElement::Kind::Field)
                c.fail(QStringLiteral("total"), QStringLiteral("only a field column can be totalled"));
            totalled << std::pair(i, e.field);
        }
    }

    // Totals row.
    if (!table.has(QStringLiteral("totals"))) {
        // A totalled column demands a totals object, and a totals object demands a totalled
        // column.
        if (!totalled.isEmpty())
            table.fail(QStringLiteral("totals"), QStringLiteral("missing, but columns are totalled"));
        return columns;
    }
    const TemplateReader totals = table.child(QStringLiteral("totals"));
    totals.onlyKeys({QStringLiteral("top"), QStringLiteral("height"), QStringLiteral("label"),
                     QStringLiteral("labelSpacing"), QStringLiteral("style"), QStringLiteral("size"),
                     QStringLiteral("colour")});
    if (totalled.isEmpty())
        totals.fail(QStringLiteral("no column is totalled"));
    // The label stands in the column to the right of the first totalled one, at index one less
    // because columns run leftwards. Totals on columns 2 and 3 put the label in column 1, and a
    // total on column 0 leaves no column for it.
    if (totalled.first().first == 0)
        totals.fail(QStringLiteral("the first totalled column needs a column at its right for the label"));
    const double top = totals.number(QStringLiteral("top"), 0);
    const double height = totals.number(QStringLiteral("height"), 7.2);
    QList<ReportElement> &summary = t.band(ReportBand::Summary).elements;
    summary << frame(ReportElement::Frame::Shaded, left, top, width, height, QStringLiteral("totals"));
    addSeparators(summary, columns, top, height);
    const int labelColumn = totalled.first().first - 1;
    ReportElement label;
    label.kind = ReportElement::Kind::Text;
    label.name = QStringLiteral("totalLabel");
    // The label text is required; its style is read from the totals object and defaults to the
    // caption style.
    label.text = totals.string(QStringLiteral("label"));
    label.style = totals.style(QStringLiteral("caption"));
    label.spacing = totals.number(QStringLiteral("labelSpacing"), 0);
    label.box = QRectF(columns[labelColumn].x, top, columns[labelColumn].width, height);
    summary << label;
    for (const auto &[i, field] : std::as_const(totalled)) {
        ReportElement sum;
        sum.kind = ReportElement::Kind::Expression;
        // Each total sums its field, is always grouped, and reads its style from the column, as
        // that column's data cell does.
        sum.expression = ReportExpression{ReportExpression::Kind::Sum, field, {}};
        sum.name = QStringLiteral("total:") + field;
        sum.grouped = true;
        sum.style = readers[i].style(QStringLiteral("data"));
        sum.box = QRectF(columns[i].x, top, columns[i].width, height);
        summary << sum;
    }
    return columns;
}
