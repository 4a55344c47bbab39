#pragma once

#include "reportexpression.h"
#include "textstyle.h"

#include <QRectF>
#include <QString>

// One thing a band draws. Positions are millimetres: x from the left edge
// of the printable area, y from the top of the band. A line runs from the
// box's top-left to its bottom-right corner (zero width: vertical).
struct ReportElement
{
    enum class Kind { Text, Field, Expression, Picture, Line, Rect };
    enum class Source { Organisation, Row };
    // Shaded: light grey (242) with a thin outline; Framed: outline only;
    // Rounded: white with a thin outline and round corners.
    enum class Frame { Shaded, Framed, Rounded };

    Kind kind = Kind::Text;
    QString name;  // for placeholders; texts of a table carry generated names
    QRectF box;

    QString text;  // Text: the words; "{row:field}" and "{org:field}" are filled in
    Source source = Source::Row;
    QString field; // Field and Picture
    ReportExpression expression;
    bool grouped = false; // the "#," format: thousands grouping, zero shows as nothing

    TextStyle style;
    Qt::Alignment align = Qt::AlignHCenter; // horizontal; texts are centred vertically
    double spacing = 0;                     // extra pixels (at 96 dpi) between characters

    Frame frame = Frame::Framed;
    double pen = 0.2; // mm, lines and outlines

    bool isText() const { return kind == Kind::Text || kind == Kind::Field || kind == Kind::Expression; }
};
