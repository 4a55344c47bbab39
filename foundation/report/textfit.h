#pragma once

#include "reportfonts.h"
#include "textstyle.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>

// Makes a text of a report fit its cell, so that paper never loses a digit
// or a letter. Texts are measured with the fonts and the resolution of the
// PDF the preview shows, as the painter lays them out:
//
//   1. at the template's size, on one line (or the lines the text itself
//      breaks into), within the cell less its padding;
//   2. else shrunk, never below kSmallestPx (8 pt, still read easily; a
//      text without letters, which cannot wrap, to kSmallestFigurePx);
//   3. else, for words (a text with letters and blanks, never a number),
//      wrapped over the lines the cell's height holds, at the largest size
//      from the template's down to the smallest that fits;
//   4. else it does not fit: drawn whole at the smallest size (wrapped if it
//      is words) and reported, never cut. A cell of a data row need not come
//      to this: its row grows to the height its words take (heightFor()).
//
// A text with extra spacing between its characters is measured as it is
// drawn (SpacedText): on one line, Persian in pieces that keep their
// letters joined; wrapped, a text whose letters join is drawn unspaced.
//
// A text may use its cell's padding, but keeps kClearanceMm from the cell's
// sides. A line of text is as tall as the face's height (ascent + descent);
// the lines of a text must lie within the cell's height.
class TextFit
{
public:
    static constexpr double kSmallestPx = 32.0 / 3; // 8 pt: the smallest text with letters a report prints
    // A number, date or amount cannot wrap and must never lose a digit: it
    // may shrink further, to 6 pt.
    static constexpr double kSmallestFigurePx = 8;
    static constexpr double kPaddingMm = 1.0;   // a text sits this far inside its cell where it can
    static constexpr double kClearanceMm = 0.4; // and never closer to the cell's sides
    static constexpr double kStepPx = 0.25;     // sizes are tried in steps of this

    struct Result
    {
        double px = 13;
        bool wrap = false;
        bool fits = true;
    };

    explicit TextFit(const ReportFonts &fonts);

    const QString &family() const { return m_fonts.family(); }

    // How `text` in `style` (with `spacing` extra pixels between characters)
    // is to be drawn in `cell` (millimetres), aligned `align`.
    Result fit(const QString &text, const TextStyle &style, double spacing, const QRectF &cell,
               Qt::Alignment align);

    // Where the painter lays the text out in its cell: the padded cell for
    // one line, the cell less its clearance for wrapped words. The fit
    // measures against the same rectangle.
    static QRectF textRect(const QRectF &cell, bool wrap);
    // The flags the painter draws a text with: right to left, centred
    // vertically, never clipped.
    static int drawFlags(Qt::Alignment align, bool wrap);
    // Whether a text may be wrapped: letters and a blank; a number, date or
    // code never is.
    static bool isWords(const QString &text);
    // The width a text of one line may take in the cell.
    static double roomFor(const QRectF &cell, Qt::Alignment align);
    // The smallest size `text` may be drawn at.
    static double smallestFor(const QString &text);

    // The height (mm) a cell of `cell`'s width needs for `text` to be drawn
    // whole at the style's size, wrapped if it is words; at least the
    // cell's own height. A text that fits its cell needs no more.
    double heightFor(const QString &text, const TextStyle &style, double spacing, const QRectF &cell,
                     Qt::Alignment align);

private:
    // Size in millimetres of the text laid out as the painter lays it out;
    // `wrapWidth` > 0 wraps at that width.
    QSizeF measure(const QString &text, bool bold, double px, double spacing, double wrapWidth);
    int lookFor(bool bold, double px, double spacing);
    double largestFitting(const QString &text, const TextStyle &style, double spacing, const QSizeF &room,
                          double wrapWidth, double smallest);

    ReportFonts m_fonts;
    QImage m_device; // carries the resolution texts are measured at
    double m_mmPerDot;
    struct Look
    {
        bool bold;
        double px;
        double spacing;
        QFont font;
        QFontMetricsF metrics;
    };
    QList<Look> m_looks;
    // Widths of one-line texts already measured, per look of the template's
    // size: a report repeats its captions, dates and names on every page.
    QHash<QPair<int, QString>, QSizeF> m_measured;
};
