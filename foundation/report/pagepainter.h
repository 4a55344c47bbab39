#pragma once

#include "reportfonts.h"
#include "reportpages.h"

#include <QFont>
#include <QList>

#include <memory>

class QPainter;
class TextFit;

// Paints laid-out pages on any paint device whose origin is the top-left
// corner of the paper (a PDF writer, a printer in full-page mode, an image).
// Texts run right to left at the size the layout fitted them to and are
// never clipped; a page whose texts were fitted in another face (or not at
// all) is fitted again here. A spaced text keeps its joined letters
// together (SpacedText). A font is made once per look, not per text.
class PagePainter
{
public:
    PagePainter(QPainter &painter, const ReportFonts &fonts, double dotsPerInch);
    ~PagePainter();

    void paint(const ReportPage &page);
    // The rectangle (device units) the text of `op` is laid out in when
    // painted, at the size and wrapping the op holds.
    QRectF textBounds(const DrawOp &op);

private:
    struct PlacedText
    {
        QRectF rect;
        int flags;
        double gap; // between the pieces of a spaced Persian text; < 0: drawn whole
    };
    PlacedText place(const DrawOp &op, bool fitted);
    QRectF toDevice(const QRectF &mm) const;
    double toDevice(double mm) const { return mm * m_perMm; }
    void text(const DrawOp &op, bool fitted);
    void rect(const DrawOp &op);
    void line(const DrawOp &op);
    void picture(const DrawOp &op);
    const QFont &fontFor(const TextStyle &style, double spacing);

    QPainter &m_painter;
    const ReportFonts &m_fonts;
    double m_perMm;
    std::unique_ptr<TextFit> m_fit; // made for the first page that needs it
    struct Look
    {
        TextStyle style;
        double spacing;
        QFont font;
    };
    QList<Look> m_looks; // a report uses a handful
    const QFont *m_currentFont = nullptr;
    QRgb m_currentColour = 0;
    bool m_penIsText = false;
};
