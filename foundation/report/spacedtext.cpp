#include "spacedtext.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

bool joinsNext(QChar::JoiningType t)
{
    return t == QChar::Joining_Dual || t == QChar::Joining_Left || t == QChar::Joining_Causing;
}

bool joinsPrevious(QChar::JoiningType t)
{
    return t == QChar::Joining_Dual || t == QChar::Joining_Right || t == QChar::Joining_Causing;
}

// The letters at `at - 1` (or the last before it that is not a mark) and
// `at` join each other.
bool lettersJoin(const QString &text, qsizetype at)
{
    if (!joinsPrevious(text.at(at).joiningType()))
        return false;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const QChar::JoiningType t = text.at(i).joiningType();
        if (t != QChar::Joining_Transparent)
            return joinsNext(t);
    }
    return false;
}

// A piece drawn on its own loses the direction the whole line gives it:
// the controls that embed or isolate a run, or a mirrored character (a
// bracket) that Latin letters beside it may turn left to right.
bool directionsUnsound(const QString &text)
{
    bool latin = false;
    bool mirrored = false;
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        case QChar::DirL:
            latin = true;
            break;
        default:
            break;
        }
        mirrored = mirrored || c.hasMirrored();
    }
    return latin && mirrored;
}

bool blank(const QString &piece)
{
    return std::all_of(piece.cbegin(), piece.cend(), [](QChar c) { return c.isSpace(); });
}

} // namespace

bool SpacedText::together(const QString &text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return false;
    const QChar c = text.at(at);
    if (c.isLowSurrogate() || c.isMark() || c.category() == QChar::Other_Format)
        return true;
    return lettersJoin(text, at);
}

SpacedText::Way SpacedText::way(const QString &text, double spacing, bool wrap)
{
    if (spacing == 0 || text.isEmpty())
        return Way::Plain;
    bool joined = false;
    for (qsizetype at = 1; at < text.size() && !joined; ++at)
        joined = lettersJoin(text, at);
    if (!joined)
        return Way::Letters;
    if (wrap || text.contains(u'\n') || text.contains(QChar(QChar::LineSeparator)) || directionsUnsound(text))
        return Way::Plain;
    return Way::Pieces;
}

QStringList SpacedText::pieces(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype at = 1; at <= text.size(); ++at) {
        if (at == text.size() || !together(text, at)) {
            out << text.mid(start, at - start);
            start = at;
        }
    }
    return out;
}

double SpacedText::width(const QFontMetricsF &metrics, const QStringList &pieces, double gap)
{
    double w = 0;
    for (const QString &piece : pieces)
        w += metrics.horizontalAdvance(piece);
    return pieces.isEmpty() ? 0 : w + gap * double(pieces.size() - 1);
}

QList<int> SpacedText::rightToLeft(const QStringList &pieces, const QFont &font)
{
    // The line laid out whole, right to left as it is drawn: where each
    // piece stands in it.
    const QString text = pieces.join(QString());
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();

    QList<std::pair<double, int>> centres;
    int start = 0;
    for (int p = 0; p < pieces.size(); ++p) {
        // The glyphs of the piece's characters; their rectangle spans
        // their advances, blanks included.
        QRectF span;
        for (const QGlyphRun &run : line.glyphRuns(start, int(pieces[p].size())))
            span |= run.boundingRect();
        centres.append({span.center().x(), p});
        start += int(pieces[p].size());
    }
    // Rightmost first; pieces at one place keep their reading order.
    std::stable_sort(centres.begin(), centres.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<int> order;
    for (const auto &c : std::as_const(centres))
        order << c.second;
    return order;
}

QList<SpacedText::Placed> SpacedText::place(QPainter &painter, const QRectF &rect, int flags, const QString &text,
                                            double gap)
{
    const QStringList parts = pieces(text);
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double total = width(metrics, parts, gap);
    double right = rect.right();
    if (flags & Qt::AlignHCenter)
        right = rect.center().x() + total / 2;
    else if ((flags & Qt::AlignLeft) && !(flags & Qt::AlignRight))
        right = rect.left() + total;
    QList<Placed> out;
    for (const int p : rightToLeft(parts, painter.font())) {
        const double w = metrics.horizontalAdvance(parts[p]);
        const double left = right - w;
        out.append(Placed{parts[p], QRectF(left, rect.top(), w, rect.height())});
        right = left - gap;
    }
    return out;
}

// The pieces are drawn centred vertically, as one line of the whole text is.
void SpacedText::draw(QPainter &painter, const QRectF &rect, int flags, const QString &text, double gap)
{
    for (const Placed &p : place(painter, rect, flags, text, gap)) {
        if (!blank(p.piece))
            painter.drawText(p.rect, kPieceFlags, p.piece);
    }
}

QRectF SpacedText::boundingRect(QPainter &painter, const QRectF &rect, int flags, const QString &text, double gap)
{
    QRectF out;
    for (const Placed &p : place(painter, rect, flags, text, gap))
        out |= painter.boundingRect(p.rect, kPieceFlags, p.piece);
    return out;
}
