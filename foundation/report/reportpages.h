#pragma once

#include "reportelement.h"
#include "textstyle.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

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

// A report laid out in full: the page count is known before painting.
struct ReportPages
{
    QString templateName;
    QSizeF pageSize{210, 297}; // mm
    QList<ReportPage> pages;
    QHash<QString, qint64> sums; // per summed column, over all rows
    QStringList notes;           // what the report could not show (a logo that is no picture, …)
    QList<TextOverflow> overflows;

    int count() const { return int(pages.size()); }
};
