#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QFont;
class QFontMetricsF;
class QPainter;

// Text drawn with extra space between its characters, as the totals'
// labels and the letters' body lines are. Qt's own letter spacing puts the
// space after every character, which tears the joined letters of a Persian
// word apart ("ج م ع"). Here a text is cut into pieces only where two
// characters do not join: after a letter that never joins the next one
// (ا د ذ ر ز ژ و …), around blanks, colons and digits. Each piece is shaped
// and drawn whole, so its letters stay joined, and the pieces are placed in
// the line's right-to-left visual order with the extra space between them.
//
// How a text is drawn (way()):
//   - Plain: no extra space asked, or none can be given soundly: a text that
//     wraps or breaks into lines, or one whose directions a piece drawn on
//     its own could not keep (explicit direction controls; Latin letters
//     beside a mirrored character such as a bracket). Drawn unspaced.
//   - Letters: no two of its characters join (digits, Latin): Qt's letter
//     spacing, the font carrying it.
//   - Pieces: as above.
class SpacedText
{
public:
    enum class Way { Plain, Letters, Pieces };

    static Way way(const QString &text, double spacing, bool wrap);

    // The text cut wherever two characters may be set apart, in reading
    // order; joined again they give the text. Two letters that join
    // (through any marks between them) stay together, as do a mark or an
    // invisible control and the character before it, and the halves of a
    // surrogate pair.
    static QStringList pieces(const QString &text);

    // The width (device units of `metrics`) of the pieces drawn on one line
    // with `gap` between each two.
    static double width(const QFontMetricsF &metrics, const QStringList &pieces, double gap);

    // Draws `text` on one line in `rect` with `gap` (device units) between
    // its pieces, in the painter's font; `flags` as for QPainter::drawText
    // (its horizontal alignment taken as absolute, centred vertically).
    static void draw(QPainter &painter, const QRectF &rect, int flags, const QString &text, double gap);
    // The rectangle draw() lays the text out in, blanks included.
    static QRectF boundingRect(QPainter &painter, const QRectF &rect, int flags, const QString &text, double gap);

    // Pixels at 96 dpi, as templates give spacing, in millimetres.
    static constexpr double kMmPerPx = 25.4 / 96.0;

private:
    struct Placed
    {
        QString piece;
        QRectF rect;
    };
    static bool together(const QString &text, qsizetype at);
    // The pieces in the order they stand on the line from right to left.
    static QList<int> rightToLeft(const QStringList &pieces, const QFont &font);
    // Each piece with the rectangle it is drawn in, from right to left.
    static QList<Placed> place(QPainter &painter, const QRectF &rect, int flags, const QString &text, double gap);
    static constexpr int kPieceFlags =
        Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextForceRightToLeft;
};
