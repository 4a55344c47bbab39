#pragma once

// What every fuzz target shares: turning the fuzzer's bytes into text, and
// stopping on a broken expectation the way a sanitizer stops (libFuzzer keeps
// the input that did it).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace FuzzInput {

// Input that starts with the UTF-16LE byte order mark (FF FE) is read as
// UTF-16LE, which lets lone surrogates and any code unit through; anything
// else as UTF-8 (malformed sequences become U+FFFD).
inline QString text(const uint8_t *data, size_t size)
{
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        const size_t units = (size - 2) / 2;
        QString s(qsizetype(units), Qt::Uninitialized);
        for (size_t i = 0; i < units; ++i)
            s[qsizetype(i)] = QChar(char16_t(data[2 + 2 * i] | (data[3 + 2 * i] << 8)));
        return s;
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The text cut at line feeds into at least `count` pieces (missing ones empty);
// the last piece keeps any further line feeds.
inline QStringList pieces(const QString &text, int count)
{
    QStringList out;
    qsizetype from = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const qsizetype nl = text.indexOf(u'\n', from);
        if (nl < 0) {
            out << text.mid(from);
            from = text.size();
            continue;
        }
        out << text.mid(from, nl - from);
        from = nl + 1;
    }
    out << text.mid(from);
    return out;
}

[[noreturn]] inline void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "fuzz expectation broken: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::abort();
}

inline void expect(bool condition, const char *what, const QString &detail = QString())
{
    if (!condition)
        fail(what, detail);
}

} // namespace FuzzInput
