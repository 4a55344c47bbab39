/*
 * Turns each DrawOp of a laid-out page into QPainter calls, converting millimetres to device units
 * with the dots per inch given at construction. paint() resets the cached font and pen state, then
 * sends each op to the drawing method for its kind. Texts go through place(), which fits them
 * again with TextFit when the page was fitted in another face, chooses between spaced and plain
 * drawing, and sets the painter's font only when it changes. Fonts are cached per look in m_looks,
 * and rect() and line() change the pen, so the next text sets its colour again.
 */
#include "pagepainter.h"

#include "spacedtext.h"
#include "textfit.h"

#include <QPainter>

namespace {

constexpr double kCornerMm = 3.0;            // radius of the rounded organisation box
const QColor kShade = QColor(242, 242, 242); // caption and totals rows

} // namespace

PagePainter::PagePainter(QPainter &painter, const ReportFonts &fonts, double dotsPerInch)
    : m_painter(painter), m_fonts(fonts), m_perMm(dotsPerInch / 25.4)
{
    // Every text this painter draws is laid out right to left.
    m_painter.setLayoutDirection(Qt::RightToLeft);
}

PagePainter::~PagePainter() = default;

void PagePainter::paint(const ReportPage &page)
{
    // The font and pen are set again for the first text of each page instead of being taken over
    // from the previous page.
    m_currentFont = nullptr;
    m_penIsText = false;
    // Only a page fitted in this very face is drawn at its stored sizes; any other face, an empty
    // one included, makes place() fit every text again.
    const bool fitted = page.fittedFace == m_fonts.family();
    for (const DrawOp &op : page.ops) {
        switch (op.kind) {
        case DrawOp::Kind::Text:
            text(op, fitted);
            break;
        case DrawOp::Kind::Rect:
            rect(op);
            break;
        case DrawOp::Kind::Line:
            line(op);
            break;
        case DrawOp::Kind::Picture:
            picture(op);
            break;
        }
    }
}

QRectF PagePainter::toDevice(const QRectF &mm) const
{
    // At 300 dpi m_perMm is 300 / 25.4 ≈ 11.81, so a 10 mm edge becomes about 118 device units.
    return QRectF(mm.x() * m_perMm, mm.y() * m_perMm, mm.width() * m_perMm, mm.height() * m_perMm);
}

const QFont &PagePainter::fontFor(const TextStyle &style, double spacing)
{
    for (const Look &look : m_looks) {
        // Colour is not compared because it does not change the font; spacing must match exactly.
        if (look.style.bold == style.bold && look.style.px == style.px && look.spacing == spacing)
            return look.font;
    }
    const QFont f = m_fonts.font(style, spacing);
    // The list never holds more than 16 entries, so it stays within the reserved room and earlier
    // references keep their place. When it is full it starts over, and m_currentFont is dropped
    // because it may point into a cleared entry.
    m_looks.reserve(16); // references handed out stay valid
    if (m_looks.size() == 16)
        m_looks.clear();
    m_looks.append(Look{style, spacing, f});
    m_currentFont = nullptr;
    return m_looks.last().font;
}

// Chooses the font `op`'s text is drawn in and where: at the size the
// layout fitted it to, or fitted here.
PagePainter::PlacedText PagePainter::place(const DrawOp &op, bool fitted)
{
    TextStyle style = op.style;
    bool wrap = op.wrap;
    if (!fitted) {
        if (!m_fit)
            m_fit = std::make_unique<TextFit>(m_fonts);
        // The fitted size and wrapping replace the op's own values only for this drawing; the op
        // is not changed.
        const TextFit::Result fit = m_fit->fit(op.text, style, op.spacing, op.box, op.align);
        style.px = fit.px;
        wrap = fit.wrap;
    }
    const SpacedText::Way way = SpacedText::way(op.text, op.spacing, wrap);
    // Letter spacing goes into the font only when whole letters are spaced. For Pieces the font
    // gets none, and the gap is passed to SpacedText instead.
    const QFont &font = fontFor(style, way == SpacedText::Way::Letters ? op.spacing : 0);
    if (&font != m_currentFont) {
        m_painter.setFont(font);
        m_currentFont = &font;
    }
    // The gap is turned from pixels into millimetres and then into device units; -1 means the text
    // is drawn whole.
    return PlacedText{toDevice(TextFit::textRect(op.box, wrap)), TextFit::drawFlags(op.align, wrap),
                      way == SpacedText::Way::Pieces ? toDevice(op.spacing * SpacedText::kMmPerPx) : -1};
}

void PagePainter::text(const DrawOp &op, bool fitted)
{
    // An empty text draws nothing and leaves the font and pen as they were.
    if (op.text.isEmpty())
        return;
    const PlacedText at = place(op, fitted);
    // The pen is set only when a frame or line replaced it, or when the colour differs from the
    // last text's.
    if (!m_penIsText || op.style.colour != m_currentColour) {
        m_painter.setPen(QColor::fromRgb(op.style.colour));
        m_currentColour = op.style.colour;
        m_penIsText = true;
    }
    if (at.gap >= 0)
        SpacedText::draw(m_painter, at.rect, at.flags, op.text, at.gap);
    else
        m_painter.drawText(at.rect, at.flags, op.text);
}

QRectF PagePainter::textBounds(const DrawOp &op)
{
    // Forces place() to set the font on the painter, since boundingRect measures with the
    // painter's current font. fitted = true keeps the op's own size and wrapping.
    m_currentFont = nullptr;
    const PlacedText at = place(op, true);
    if (at.gap >= 0)
        return SpacedText::boundingRect(m_painter, at.rect, at.flags, op.text, at.gap);
    return m_painter.boundingRect(at.rect, at.flags, op.text);
}

void PagePainter::rect(const DrawOp &op)
{
    m_painter.setPen(QPen(Qt::black, toDevice(op.pen)));
    // The black outline pen replaces the text pen, so the next text must set its colour again.
    m_penIsText = false;
    const QRectF r = toDevice(op.box);
    switch (op.frame) {
    case ReportElement::Frame::Shaded:
        m_painter.setBrush(kShade);
        m_painter.drawRect(r);
        break;
    case ReportElement::Frame::Framed:
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(r);
        break;
    case ReportElement::Frame::Rounded:
        m_painter.setBrush(Qt::white);
        m_painter.drawRoundedRect(r, toDevice(kCornerMm), toDevice(kCornerMm));
        break;
    }
    // Resets the brush so later shapes are not filled.
    m_painter.setBrush(Qt::NoBrush);
}

void PagePainter::line(const DrawOp &op)
{
    m_painter.setPen(QPen(Qt::black, toDevice(op.pen)));
    m_penIsText = false;
    const QRectF r = toDevice(op.box);
    // A box of zero width gives a vertical line.
    m_painter.drawLine(r.topLeft(), r.bottomRight());
}

void PagePainter::picture(const DrawOp &op)
{
    const QRectF frame = toDevice(op.box);
    QSizeF size = op.image.size();
    // Keeps the picture's shape and centres it in the frame: a 200×100 image in a 50×50 frame
    // becomes 50×25, with 12.5 left above and below.
    size.scale(frame.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(frame.center());
    m_painter.drawImage(target, op.image);
}
