/*
 * Turns a template's JSON text into a ReportTemplate, throwing TemplateReader::Error at the first
 * wrong value and catching it in fromJson, which turns it into a failed Status. readTemplate reads
 * the kind and the page first, then the band heights. It then lets TemplateTable::expand add the
 * table's elements to the bands, and only then reads each band's own elements, because their
 * "right" and "column" places need the printable width and the table's columns. The output
 * template is written only when the whole file has been read without error.
 */
#include "templateloader.h"

#include "reporttemplate.h"
#include "templatereader.h"
#include "templatetable.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// Indexed by ReportBand::Kind in readTemplate, so the order must stay Title, PageHeader, Data,
// Summary; the same strings are the bands' keys and their places in error messages.
const QStringList kBandKeys = {QStringLiteral("title"), QStringLiteral("pageHeader"), QStringLiteral("data"),
                               QStringLiteral("summary")};

QRectF readBox(const TemplateReader &r, const ReportTemplate &t, const QList<TemplateTable::Column> &columns)
{
    // Exactly one horizontal placing is allowed; none or two fail. With "right", x is counted back
    // from the printable width: a printable width of 190, right 5 and width 40 give x 145. With
    // "column", the box takes the column's x and, unless "width" is given, its width.
    const int placements = int(r.has(QStringLiteral("x"))) + int(r.has(QStringLiteral("right")))
                           + int(r.has(QStringLiteral("column")));
    if (placements != 1)
        r.fail(QStringLiteral("one of x, right and column is expected"));
    const double y = r.number(QStringLiteral("y"));
    const double height = r.number(QStringLiteral("height"));
    if (r.has(QStringLiteral("column"))) {
        const double c = r.number(QStringLiteral("column"));
        // The range test runs first, so int(c) is only taken of a value within the column count;
        // the last test rejects fractions such as 1.5.
        if (c < 0 || c >= columns.size() || c != int(c))
            r.fail(QStringLiteral("column"), QStringLiteral("no such column of the table"));
        const TemplateTable::Column &col = columns[int(c)];
        return QRectF(col.x, y, r.number(QStringLiteral("width"), col.width), height);
    }
    const double width = r.number(QStringLiteral("width"));
    const double x = r.has(QStringLiteral("x")) ? r.number(QStringLiteral("x"))
                                                : t.printableSize().width() - r.number(QStringLiteral("right")) - width;
    return QRectF(x, y, width, height);
}

ReportElement readElement(const TemplateReader &r, const ReportTemplate &t,
                          const QList<TemplateTable::Column> &columns)
{
    r.onlyKeys({QStringLiteral("type"), QStringLiteral("name"), QStringLiteral("x"), QStringLiteral("right"),
                QStringLiteral("column"), QStringLiteral("y"), QStringLiteral("width"), QStringLiteral("height"),
                QStringLiteral("text"), QStringLiteral("source"), QStringLiteral("field"),
                QStringLiteral("expression"), QStringLiteral("style"), QStringLiteral("size"),
                QStringLiteral("colour"), QStringLiteral("align"), QStringLiteral("spacing"),
                QStringLiteral("format"), QStringLiteral("frame"), QStringLiteral("pen")});
    // The element's kind is the index of its type in this list, so the list's order follows
    // ReportElement::Kind.
    static const QStringList types = {QStringLiteral("text"),    QStringLiteral("field"), QStringLiteral("expression"),
                                      QStringLiteral("picture"), QStringLiteral("line"),  QStringLiteral("rect")};
    const QString type = r.choice(QStringLiteral("type"), types, QString());

    ReportElement e;
    e.kind = ReportElement::Kind(types.indexOf(type));
    e.name = r.string(QStringLiteral("name"), QString());
    e.box = readBox(r, t, columns);
    if (e.box.width() < 0 || e.box.height() < 0)
        r.fail(QStringLiteral("width and height must not be negative"));
    // An absent "pen" keeps the default that ReportElement gives.
    e.pen = r.number(QStringLiteral("pen"), e.pen);

    switch (e.kind) {
    case ReportElement::Kind::Text:
        e.text = r.string(QStringLiteral("text"));
        break;
    case ReportElement::Kind::Field:
    case ReportElement::Kind::Picture: {
        // A picture takes its source from the organisation unless told otherwise, and a field
        // takes it from the row.
        const QString source = r.choice(QStringLiteral("source"),
                                        {QStringLiteral("organisation"), QStringLiteral("row")},
                                        e.kind == ReportElement::Kind::Picture ? QStringLiteral("organisation")
                                                                               : QStringLiteral("row"));
        e.source = source == u"row" ? ReportElement::Source::Row : ReportElement::Source::Organisation;
        e.field = r.string(QStringLiteral("field"));
        break;
    }
    case ReportElement::Kind::Expression: {
        const QString text = r.string(QStringLiteral("expression"));
        const auto ex = ReportExpression::parse(text);
        // fail() throws, so the optional is dereferenced only when the text parsed.
        if (!ex)
            r.fail(QStringLiteral("expression"), QStringLiteral("\"%1\" is not an expression").arg(text));
        e.expression = *ex;
        break;
    }
    case ReportElement::Kind::Line:
        // A line is a box with one side zero: a box with both sides above zero fails.
        if (e.box.width() > 0 && e.box.height() > 0)
            r.fail(QStringLiteral("a line is either vertical (width 0) or horizontal (height 0)"));
        break;
    case ReportElement::Kind::Rect: {
        static const QStringList frames = {QStringLiteral("shaded"), QStringLiteral("framed"),
                                           QStringLiteral("rounded")};
        // The frame's index in this list becomes the ReportElement::Frame; when the key is absent,
        // the frame is "framed".
        e.frame = ReportElement::Frame(frames.indexOf(r.choice(QStringLiteral("frame"), frames,
                                                               QStringLiteral("framed"))));
        break;
    }
    }
    // For elements that isText() accepts, the style defaults to "data", the alignment to centred
    // and the spacing to 0, and "format" turns on grouping.
    if (e.isText()) {
        e.style = r.style(QStringLiteral("data"));
        e.align = r.alignment(Qt::AlignHCenter);
        e.spacing = r.number(QStringLiteral("spacing"), 0);
        e.grouped = r.grouped();
    }
    return e;
}

void readPage(const TemplateReader &root, ReportTemplate &t)
{
    // The page object is optional; without it the template keeps its A4 portrait size and 10 mm
    // margin.
    if (!root.has(QStringLiteral("page")))
        return;
    const TemplateReader page = root.child(QStringLiteral("page"));
    page.onlyKeys({QStringLiteral("size"), QStringLiteral("orientation"), QStringLiteral("margins")});
    // Only A4 is accepted; the value is checked but not used, because the size comes from the
    // orientation alone.
    page.choice(QStringLiteral("size"), {QStringLiteral("A4")}, QStringLiteral("A4"));
    const QString orientation = page.choice(QStringLiteral("orientation"),
                                            {QStringLiteral("portrait"), QStringLiteral("landscape")},
                                            QStringLiteral("portrait"));
    t.pageSize = orientation == u"landscape" ? QSizeF(297, 210) : QSizeF(210, 297);
    t.margin = page.number(QStringLiteral("margins"), 10);
    // Both margins together must leave some width: in portrait, a margin of 105 gives 210 >= 210
    // and fails.
    if (t.margin < 0 || 2 * t.margin >= t.pageSize.width())
        page.fail(QStringLiteral("margins"), QStringLiteral("the margins leave no room"));
}

void readTemplate(const TemplateReader &root, ReportTemplate &t)
{
    root.onlyKeys({QStringLiteral("kind"), QStringLiteral("page"), QStringLiteral("table"), QStringLiteral("bands"),
                   QStringLiteral("description")});
    t.kind = root.choice(QStringLiteral("kind"), {QStringLiteral("list"), QStringLiteral("letter")},
                         QStringLiteral("list")) == u"letter"
                 ? ReportTemplate::Kind::Letter
                 : ReportTemplate::Kind::List;
    readPage(root, t);

    // "bands" is required, because child() fails when it is missing.
    const TemplateReader bands = root.child(QStringLiteral("bands"));
    bands.onlyKeys(kBandKeys);
    // The first pass reads heights only, so the data-band and letter checks below run before the
    // table adds any elements.
    for (int b = 0; b < ReportBand::Count; ++b) {
        if (!bands.has(kBandKeys[b]))
            continue;
        const TemplateReader band = bands.child(kBandKeys[b]);
        band.onlyKeys({QStringLiteral("height"), QStringLiteral("elements")});
        t.bands[b].height = band.number(QStringLiteral("height"));
        if (t.bands[b].height < 0)
            band.fail(QStringLiteral("height"), QStringLiteral("a height of 0 or more is expected"));
    }
    if (!t.band(ReportBand::Data).isPresent())
        bands.fail(QStringLiteral("data"), QStringLiteral("a data band with a height is expected"));
    if (t.kind == ReportTemplate::Kind::Letter && t.band(ReportBand::Title).isPresent())
        bands.fail(QStringLiteral("title"), QStringLiteral("a letter has no title band"));

    // The table's elements are appended to the bands before each band's own elements, and its
    // columns are what "column" placements refer to.
    QList<TemplateTable::Column> columns;
    if (root.has(QStringLiteral("table")))
        columns = TemplateTable::expand(root.child(QStringLiteral("table")), t);

    for (int b = 0; b < ReportBand::Count; ++b) {
        if (!bands.has(kBandKeys[b]))
            continue;
        const TemplateReader band = bands.child(kBandKeys[b]);
        const QJsonArray elements = band.array(QStringLiteral("elements"));
        for (int i = 0; i < elements.size(); ++i)
            t.bands[b].elements << readElement(band.item(elements, i, QStringLiteral("elements")), t, columns);
    }
    // Runs after the table has added its elements too, so a caption row put in a letter's absent
    // title band, or totals with no summary height, fail here.
    for (int b = 0; b < ReportBand::Count; ++b) {
        if (!t.bands[b].elements.isEmpty() && !t.bands[b].isPresent())
            bands.fail(kBandKeys[b], QStringLiteral("the band has elements but no height"));
    }
}

} // namespace

Status TemplateLoader::fromJson(const QByteArray &json, const QString &name, ReportTemplate *out)
{
    // Every failure message names the template and then the detail.
    const auto failed = [&name](const QString &detail) {
        return Status::failure(QStringLiteral("قالب گزارش «%1» خوانده نشد: %2").arg(name, detail));
    };
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return failed(QStringLiteral("%1 (at character %2)").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject())
        return failed(QStringLiteral("the file holds no object"));

    // The template is read into a local and moved to *out only on success, so a failed read leaves
    // *out as it was.
    ReportTemplate t;
    t.name = name;
    try {
        readTemplate(TemplateReader(doc.object(), QString()), t);
    } catch (const TemplateReader::Error &e) {
        // An error raised at the root has no place and is shown by its detail alone.
        return failed(e.where.isEmpty() ? e.what : e.where + QStringLiteral(": ") + e.what);
    }
    *out = std::move(t);
    return Status::success();
}

Status TemplateLoader::fromFile(const QString &path, const QString &name, ReportTemplate *out)
{
    QFile file(path);
    // A file that cannot be opened gets its own message, carrying QFile's reason.
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("قالب گزارش «%1» پيدا نشد: %2").arg(name, file.errorString()));
    return fromJson(file.readAll(), name, out);
}
