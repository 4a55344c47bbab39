#include "numberformat.h"

#include <QList>
#include <QStringList>
#include <QStringView>

namespace {

// The sections of a number format code, split at the ';' outside quotes and escapes.
QStringList formatSections(const QString &format)
{
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"') {
            const qsizetype end = format.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? format.size() - 1 : end;
            current += format.mid(i, stop - i + 1);
            i = stop;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            current += format.mid(i, 2);
            ++i;
        } else if (c == u';') {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

// One element of a section of a number format code.
struct FormatPiece
{
    enum class Kind { Literal, Digit, Point, Comma } kind;
    QString text;       // a literal's text; a digit placeholder's code: 0, # or ?
};

// The pieces of one section, or nullopt when it holds a code an integer
// cell's text does not render: exponents, fractions, percentages, dates and
// times, text placeholders, conditions.
std::optional<QList<FormatPiece>> formatPieces(const QString &section)
{
    using Kind = FormatPiece::Kind;
    QList<FormatPiece> out;
    bool point = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        switch (c.unicode()) {
        case u'"': {
            const qsizetype end = section.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            out << FormatPiece{Kind::Literal, section.mid(i + 1, stop - i - 1)};
            i = stop;
            break;
        }
        case u'\\':
            if (++i < section.size())
                out << FormatPiece{Kind::Literal, QString(section[i])};
            break;
        case u'_':      // the width of the next character: a space
            ++i;
            out << FormatPiece{Kind::Literal, QStringLiteral(" ")};
            break;
        case u'*':      // the next character repeated to fill the cell: nothing in text
            ++i;
            break;
        case u'[': {    // a colour or a locale; a condition is not rendered
            const qsizetype end = section.indexOf(u']', i);
            const QChar first = i + 1 < section.size() ? section[i + 1] : QChar();
            if (end < 0 || first == u'<' || first == u'>' || first == u'=')
                return std::nullopt;
            i = end;
            break;
        }
        case u'0': case u'#': case u'?':
            out << FormatPiece{Kind::Digit, QString(c)};
            break;
        case u'.':
            if (point)
                return std::nullopt;
            point = true;
            out << FormatPiece{Kind::Point, {}};
            break;
        case u',':
            out << FormatPiece{Kind::Comma, {}};
            break;
        default:
            // The characters a format shows as they are; any other letter or sign is a code.
            if (c.unicode() < 0x80 && !QStringView(u"$-+():!^&'~{}<>= ").contains(c))
                return std::nullopt;
            out << FormatPiece{Kind::Literal, QString(c)};
            break;
        }
    }
    return out;
}

// `magnitude` rounded to the nearest multiple of 1000^times, divided by it.
quint64 scaledDown(quint64 magnitude, int times)
{
    for (int i = 0; i < times && magnitude > 0; ++i)
        magnitude = magnitude / 1000 + (magnitude % 1000 >= 500 ? 1 : 0);
    return magnitude;
}

} // namespace

namespace NumberFormat {

std::optional<QString> shownInteger(const QString &format, bool negative, quint64 magnitude)
{
    using Kind = FormatPiece::Kind;
    const QStringList sections = formatSections(format);
    const bool negativeSection = negative && sections.size() > 1;
    const QString &section = negativeSection ? sections[1] : sections[0];
    const QString sign = negative && !negativeSection ? QStringLiteral("-") : QString();
    if (section.trimmed().compare(u"General", Qt::CaseInsensitive) == 0)
        return sign + QString::number(magnitude);
    const std::optional<QList<FormatPiece>> pieces = formatPieces(section);
    if (!pieces)
        return std::nullopt;
    const QList<FormatPiece> &p = *pieces;

    qsizetype point = p.size();
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i].kind == Kind::Point) {
            point = i;
            break;
        }
    }
    qsizetype firstDigit = -1;
    qsizetype lastDigit = -1;
    for (qsizetype i = 0; i < point; ++i) {
        if (p[i].kind == Kind::Digit) {
            if (firstDigit < 0)
                firstDigit = i;
            lastDigit = i;
        }
    }
    if (firstDigit < 0)
        return std::nullopt;
    bool grouped = false;
    for (qsizetype i = firstDigit + 1; i < lastDigit; ++i)
        grouped = grouped || p[i].kind == Kind::Comma;
    qsizetype scaleEnd = lastDigit + 1;
    while (scaleEnd < point && p[scaleEnd].kind == Kind::Comma)
        ++scaleEnd;

    const QString digits = QString::number(scaledDown(magnitude, int(scaleEnd - lastDigit - 1)));
    // The integer part, filled from its right end.
    QStringList integerPart;
    qsizetype next = digits.size();
    int placed = 0;
    auto put = [&](QChar digit) {
        if (grouped && placed > 0 && placed % 3 == 0)
            integerPart << QStringLiteral(",");
        integerPart << QString(digit);
        ++placed;
    };
    auto pad = [&](const QString &code) {
        if (code == u"0")
            put(u'0');
        else if (code == u"?")
            integerPart << QStringLiteral(" ");
    };
    for (qsizetype i = point - 1; i >= 0; --i) {
        const FormatPiece &piece = p[i];
        switch (piece.kind) {
        case Kind::Digit:
            if (next == 0) {
                pad(piece.text);
            } else if (i == firstDigit) {
                while (next > 0)
                    put(digits[--next]);
            } else {
                put(digits[--next]);
            }
            break;
        case Kind::Comma:
            if (i < firstDigit || i >= scaleEnd)
                integerPart << QStringLiteral(",");
            break;
        case Kind::Literal:
            integerPart << piece.text;
            break;
        case Kind::Point:
            break;
        }
    }
    QString out = sign;
    for (qsizetype i = integerPart.size() - 1; i >= 0; --i)
        out += integerPart[i];
    // The decimals of an integer: zeros, spaces or nothing.
    for (qsizetype i = point; i < p.size(); ++i) {
        const FormatPiece &piece = p[i];
        switch (piece.kind) {
        case Kind::Point: out += u'.'; break;
        case Kind::Comma: out += u','; break;
        case Kind::Literal: out += piece.text; break;
        case Kind::Digit:
            if (piece.text == u"0")
                out += u'0';
            else if (piece.text == u"?")
                out += u' ';
            break;
        }
    }
    return out;
}

} // namespace NumberFormat
