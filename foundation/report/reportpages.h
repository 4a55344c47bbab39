#pragma once

#include "reportelement.h"
#include "textstyle.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <memory>

// One drawing operation of a laid-out page. Boxes are millimetres from the
// top-left corner of the paper; a line runs from the box's top-left to its
// bottom-right corner.
struct DrawOp
{
    enum class Kind { Text, Line, Rect, Picture };

    Kind kind = Kind::Text;
    QRectF box;
    QString name; // the element's name, where it has one
    QString text;
    TextStyle style;    // its px is the size the text fits its box at (TextFit)
    bool wrap = false;  // words wrapped over the box's lines
    Qt::Alignment align = Qt::AlignHCenter;
    double spacing = 0; // px at 96 dpi
    double askedPx = 0; // the size the template asks for, before fitting
    bool label = false; // a fixed text of the template, no value
    ReportElement::Frame frame = ReportElement::Frame::Framed;
    double pen = 0.2; // mm
    QImage image;
};

struct ReportPage
{
    QList<DrawOp> ops;
    int firstRow = 0; // index of its first data row in the row set
    int rowCount = 0;
    bool hasTitle = false;
    bool hasSummary = false;
    // The face the texts were fitted to their boxes in; empty when they
    // were not (no fonts at layout time): the painter fits them then.
    QString fittedFace;

    // Texts in drawing order; those of one named element.
    QStringList texts() const;
    QStringList texts(const QString &name) const;
    QList<const DrawOp *> named(const QString &name) const;
};

// A text that does not fit its box even at the smallest size: it is drawn
// whole, past its box, never cut.
struct TextOverflow
{
    int page = 0; // zero-based
    QString name; // the element's name, else the field it shows, else empty
    QString text;
    QRectF box;   // mm
};

// Lays out the pages of a report one at a time, when they are painted: a
// long report keeps its plan and the values it shows, not its drawing.
class PageSource
{
public:
    virtual ~PageSource() = default;
    virtual int count() const = 0;
    // Page `index` (zero-based) laid out now; `pagesAfter` pages follow
    // the source's own in the report and count in its page totals.
    virtual ReportPage page(int index, int pagesAfter) = 0;
    // What the pages could not show; every page is laid out first.
    virtual QStringList notes() = 0;
    virtual QList<TextOverflow> overflows() = 0;
};

// A laid-out report: its page count is known before anything is painted,
// and each page is drawn from its plan when it is asked for. Copies share
// the plan.
struct ReportPages
{
    QString templateName;
    QSizeF pageSize{210, 297}; // mm
    QHash<QString, qint64> sums; // per summed column, over all rows
    std::shared_ptr<PageSource> source;
    QList<ReportPage> appended; // pages made apart from the template, after its own

    int count() const { return (source ? source->count() : 0) + int(appended.size()); }
    ReportPage page(int index) const;
    // Every page: for short reports and checks; a long report is painted
    // page by page instead.
    QList<ReportPage> all() const;
    // Adds a page after the others; the template's page totals count it.
    void append(ReportPage page);
    // What the report could not show (a logo that is no picture, a text
    // wider than its cell, …); every page is laid out first.
    QStringList notes() const;
    QList<TextOverflow> overflows() const;
};
