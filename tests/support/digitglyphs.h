#pragma once

#include <QFont>
#include <QRawFont>

// Whether `font` draws every ASCII digit with an outline of its own, not
// with the outline of the Persian digit of the same value (as the screen
// face with Farsi digits does).
inline bool drawsAsciiDigits(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    for (char16_t d = 0; d < 10; ++d) {
        const QList<quint32> ascii = raw.glyphIndexesForString(QString(QChar(char16_t(u'0' + d))));
        const QList<quint32> persian = raw.glyphIndexesForString(QString(QChar(char16_t(0x06F0 + d))));
        if (ascii.size() != 1 || persian.size() != 1 || raw.pathForGlyph(ascii[0]) == raw.pathForGlyph(persian[0]))
            return false;
    }
    return true;
}
