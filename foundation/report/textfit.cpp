/*
 * Fits report text into its cell by measuring it on a 1×1 image that carries the PDF's resolution,
 * trying sizes from the style's own downward. fit() first tries the style's size on one line, then
 * a smaller size on one line, then wrapped lines found by a binary search in largestFitting(). If
 * nothing fits, it reports the smallest size and no fit. measure() shares two caches: m_looks
 * holds a font and its metrics per weight, size and spacing, and m_measured holds one-line sizes
 * keyed by look index and text. heightFor() reuses fit() to decide whether a data row must grow.
 */
#include "textfit.h"

#include "pdfexport.h"
#include "spacedtext.h"

#include <cmath>

namespace {

// Tolerance so that a size equal to the room, up to rounding, still counts as fitting.
constexpr double kEpsilonMm = 1e-6;
constexpr qsizetype kMeasuredLimit = 50000; // remembered widths before the memory starts afresh

bool within(const QSizeF &size, const QSizeF &room)
{
    return size.width() <= room.width() + kEpsilonMm && size.height() <= room.height() + kEpsilonMm;
}

// The largest size on the grid of steps that is not above `px`.
double snapDown(double px)
{
    // The 1e-9 keeps a size already on the grid from dropping a step when the division comes out a
    // hair below a whole number.
    return std::floor(px / TextFit::kStepPx + 1e-9) * TextFit::kStepPx;
}

} // namespace

TextFit::TextFit(const ReportFonts &fonts)
    : m_fonts(fonts), m_device(1, 1, QImage::Format_RGB32), m_mmPerDot(25.4 / PdfExport::kDotsPerInch)
{
    // The image's resolution makes QFont measure in the PDF's dots, and m_mmPerDot converts those
    // dots back to millimetres.
    const int dotsPerMetre = qRound(PdfExport::kDotsPerInch / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMetre);
    m_device.setDotsPerMeterY(dotsPerMetre);
}

QRectF TextFit::textRect(const QRectF &cell, bool wrap)
{
    // Wrapped words lose only the clearance, so they get more width than a single line, which
    // keeps its padding.
    const double in = wrap ? kClearanceMm : kPaddingMm;
    return cell.adjusted(in, 0, -in, 0);
}

int TextFit::drawFlags(Qt::Alignment align, bool wrap)
{
    // Only the horizontal bits of `align` are kept; vertical placement is always centred.
    return int(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::AlignAbsolute | Qt::TextDontClip
           | Qt::TextForceRightToLeft | (wrap ? Qt::TextWordWrap : 0);
}

bool TextFit::isWords(const QString &text)
{
    bool letter = false;
    bool blank = false;
    // For example, "12 500" has a blank but no letter, so it is not words and never wraps.
    for (const QChar c : text) {
        letter = letter || c.isLetter();
        blank = blank || c == u' ';
    }
    return letter && blank;
}

// Any letter anywhere gives the larger floor; digits and punctuation alone may go down to the
// figure size.
double TextFit::smallestFor(const QString &text)
{
    for (const QChar c : text) {
        if (c.isLetter())
            return kSmallestPx;
    }
    return kSmallestFigurePx;
}

double TextFit::heightFor(const QString &text, const TextStyle &style, double spacing, const QRectF &cell,
                          Qt::Alignment align)
{
    // Empty text, text that fits, and text that cannot wrap all keep the cell's height; only words
    // that overflow are measured wrapped at the style's size.
    if (text.isEmpty() || fit(text, style, spacing, cell, align).fits || !isWords(text))
        return cell.height();
    const QRectF wrapped = textRect(cell, true);
    const double lines = measure(text, style.bold, style.px, spacing, wrapped.width()).height();
    // For example, two lines of 5 mm each need 10 + 2 = 12 mm, so a 7.2 mm cell grows to 12 mm.
    return qMax(cell.height(), lines + 2 * kPaddingMm);
}

double TextFit::roomFor(const QRectF &cell, Qt::Alignment align)
{
    // A centred text spills evenly into both paddings; an aligned one keeps
    // its padding on the side it is aligned to.
    const bool centred = !(align & (Qt::AlignLeft | Qt::AlignRight));
    // For a 20 mm cell, centred text gets 20 − 0.8 = 19.2 mm; left- or right-aligned text gets 20
    // − 1 − 0.4 = 18.6 mm.
    const double room = centred ? cell.width() - 2 * kClearanceMm : cell.width() - kPaddingMm - kClearanceMm;
    return qMax(0.0, room);
}

int TextFit::lookFor(bool bold, double px, double spacing)
{
    // Exact comparison of doubles works because sizes come from the step grid or from the style
    // itself.
    for (int i = 0; i < m_looks.size(); ++i) {
        const Look &l = m_looks[i];
        if (l.bold == bold && l.px == px && l.spacing == spacing)
            return i;
    }
    // The colour is irrelevant to measuring; binding the font to m_device gives metrics in PDF
    // dots.
    const QFont f(m_fonts.font(TextStyle{bold, px, 0}, spacing), &m_device);
    m_looks.append(Look{bold, px, spacing, f, QFontMetricsF(f, &m_device)});
    return int(m_looks.size() - 1);
}

QSizeF TextFit::measure(const QString &text, bool bold, double px, double spacing, double wrapWidth)
{
    const SpacedText::Way way = SpacedText::way(text, spacing, wrapWidth > 0);
    // Text drawn plain is looked up unspaced, so it shares cache entries with spacing 0.
    const int look = lookFor(bold, px, way == SpacedText::Way::Plain ? 0 : spacing);
    // Only unwrapped measures are cached, because a wrapped size depends on the width, which is
    // not in the key.
    const bool remember = wrapWidth <= 0;
    const QPair<int, QString> key(look, text);
    if (remember) {
        const auto it = m_measured.constFind(key);
        if (it != m_measured.cend())
            return *it;
    }
    QSizeF size;
    if (way == SpacedText::Way::Pieces) {
        // The pieces in the plain face, the spacing between them.
        const QFontMetricsF &metrics = m_looks[lookFor(bold, px, 0)].metrics;
        // The spacing is converted from pixels to millimetres and then to dots, the unit the
        // metrics use.
        const double gap = spacing * SpacedText::kMmPerPx / m_mmPerDot;
        size = QSizeF(SpacedText::width(metrics, SpacedText::pieces(text), gap), metrics.height()) * m_mmPerDot;
    } else if (wrapWidth <= 0 && !text.contains(u'\n')) {
        // One line: its advance (trailing blanks included, so never less
        // than the painter's width) and the face's height.
        const QFontMetricsF &metrics = m_looks[look].metrics;
        size = QSizeF(metrics.horizontalAdvance(text), metrics.height()) * m_mmPerDot;
    } else {
        // With no wrap width, lines are broken only at the text's own newlines, within an
        // effectively unbounded width.
        const double width = wrapWidth > 0 ? wrapWidth / m_mmPerDot : 1e7;
        const QRectF bounds = m_looks[look].metrics.boundingRect(QRectF(0, 0, width, 1e7),
                                                                 drawFlags(Qt::AlignRight, wrapWidth > 0), text);
        size = bounds.size() * m_mmPerDot;
    }
    if (remember) {
        // When the cache is full, the whole cache is dropped rather than single entries.
        if (m_measured.size() >= kMeasuredLimit)
            m_measured.clear();
        m_measured.insert(key, size);
    }
    return size;
}

// The largest size on the grid, not above the style's, not below the
// smallest, at which the text lies within `room`; 0 when none does.
double TextFit::largestFitting(const QString &text, const TextStyle &style, double spacing, const QSizeF &room,
                               double wrapWidth, double smallest)
{
    const auto fits = [&](double px) { return within(measure(text, style.bold, px, spacing, wrapWidth), room); };
    double high = snapDown(style.px);
    if (wrapWidth <= 0) {
        if (high >= style.px) // the style's own size was measured already
            high -= kStepPx;
        // One line shrinks about in proportion: start there and step down.
        const QSizeF natural = measure(text, style.bold, style.px, spacing, 0);
        // For example, a 24 mm text in a 20 mm room gives a ratio of 0.833, so 13 px starts at
        // snapDown(10.83) = 10.75 px.
        const double ratio = qMin(room.width() / qMax(natural.width(), kEpsilonMm),
                                  room.height() / qMax(natural.height(), kEpsilonMm));
        for (double px = qMin(high, snapDown(style.px * ratio)); px >= smallest; px -= kStepPx) {
            if (fits(px))
                return px;
        }
        return 0;
    }
    // Wrapped lines change where they break: search the grid.
    if (high < smallest || !fits(smallest))
        return 0;
    int low = 0;                                                  // steps above the smallest; fits
    int top = int(std::lround((high - smallest) / kStepPx)); // may not
    while (low < top) {
        // Rounding mid upward guarantees progress when low is set to mid.
        const int mid = (low + top + 1) / 2;
        if (fits(smallest + mid * kStepPx))
            low = mid;
        else
            top = mid - 1;
    }
    return smallest + low * kStepPx;
}

TextFit::Result TextFit::fit(const QString &text, const TextStyle &style, double spacing, const QRectF &cell,
                             Qt::Alignment align)
{
    Result r;
    r.px = style.px;
    if (text.isEmpty())
        return r;
    const QSizeF room(roomFor(cell, align), cell.height());
    if (within(measure(text, style.bold, style.px, spacing, 0), room))
        return r;

    const double smallest = smallestFor(text);
    if (const double px = largestFitting(text, style, spacing, room, 0, smallest); px > 0) {
        r.px = px;
        return r;
    }
    // Only words may wrap; a number that cannot shrink enough goes straight to the no-fit result.
    r.wrap = isWords(text);
    if (r.wrap) {
        const QRectF wrapped = textRect(cell, true);
        if (const double px = largestFitting(text, style, spacing, wrapped.size(), wrapped.width(), smallest);
            px > 0) {
            r.px = px;
            return r;
        }
    }
    // qMin keeps the style's own size when it is already below the smallest allowed.
    r.px = qMin(style.px, smallest);
    r.fits = false;
    return r;
}
