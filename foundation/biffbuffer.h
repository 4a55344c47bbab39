#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <bit>
#include <cstdint>

// Appends little-endian values and BIFF records (a 2-byte id, a 2-byte
// length, then the data) to a byte array owned by the caller.
class BiffBuffer
{
public:
    // Most data bytes one record holds; longer content goes on in CONTINUE records.
    static constexpr qsizetype kMaxRecordData = 8224;

    explicit BiffBuffer(QByteArray &out) : m_out(out) {}

    qsizetype size() const { return m_out.size(); }

    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v) { put(v); }
    void u32(quint32 v) { put(v); }
    void f64(double v) { put(std::bit_cast<quint64>(v)); }
    void zeros(qsizetype n) { m_out.append(n, '\0'); }

    // Characters of `text` as one byte each (every one below U+0100) or as UTF-16LE.
    void chars(const QString &text, qsizetype from, qsizetype count, bool wide)
    {
        const char16_t *p = reinterpret_cast<const char16_t *>(text.constData()) + from;
        if (wide) {
            const qsizetype at = m_out.size();
            m_out.resize(at + 2 * count);
            qToLittleEndian<quint16>(p, count, m_out.data() + at);
        } else {
            const qsizetype at = m_out.size();
            m_out.resize(at + count);
            char *d = m_out.data() + at;
            for (qsizetype i = 0; i < count; ++i)
                d[i] = char(p[i]);
        }
    }

    static bool needsWide(const QString &text)
    {
        const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
        const char16_t *end = p + text.size();
        for (; p != end; ++p) {
            if (*p > 0xFF)
                return true;
        }
        return false;
    }

    // A string with a 2-byte (XLUnicodeString) or 1-byte (ShortXLUnicodeString)
    // character count, an option byte, then the characters.
    void unicodeString(const QString &text, bool shortCount = false)
    {
        const bool wide = needsWide(text);
        if (shortCount)
            u8(quint8(text.size()));
        else
            u16(quint16(text.size()));
        u8(wide ? 1 : 0);
        chars(text, 0, text.size(), wide);
    }

    static qsizetype unicodeStringSize(const QString &text, bool shortCount = false)
    {
        return (shortCount ? 2 : 3) + text.size() * (needsWide(text) ? 2 : 1);
    }

    // A record whose length is filled in by end().
    void begin(quint16 id)
    {
        u16(id);
        m_lengthAt = m_out.size();
        u16(0);
    }
    void end()
    {
        const qsizetype length = m_out.size() - m_lengthAt - 2;
        qToLittleEndian<quint16>(quint16(length), m_out.data() + m_lengthAt);
    }
    qsizetype recordLength() const { return m_out.size() - m_lengthAt - 2; }

    // A record of a fixed layout: the header of one with `length` data bytes.
    void header(quint16 id, quint16 length)
    {
        u16(id);
        u16(length);
    }

private:
    template<typename T>
    void put(T v)
    {
        char b[sizeof(T)];
        qToLittleEndian(v, b);
        m_out.append(b, sizeof(T));
    }

    QByteArray &m_out;
    qsizetype m_lengthAt = -1;
};
