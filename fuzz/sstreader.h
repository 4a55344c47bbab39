/*
 * Parses bytes already in memory, in two independent steps. readSst first gathers the SST record
 * and the CONTINUE records right after it as segments, then walks the strings across those
 * segments. It records where each string starts, and checks the EXTSST buckets against those
 * positions. readStream checks the compound file header, builds the FAT from the header and the
 * DIFAT sectors, then follows the directory chain and the named stream's chain. Both return false
 * at the first fault, with the reason in *why, and readSst may already have appended strings to
 * out by then.
 */
#pragma once

// Independent readers for what the .xls writer produces: the compound file
// container, the BIFF records of the workbook stream, and the shared string
// table with its CONTINUE records and EXTSST index. They check structure as
// they go and report the first thing wrong.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace XlsRead {

// No bounds check: callers keep at + 2 within b, as u32 needs at + 4.
inline quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

inline quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// Largest data length accepted for any record read here, whether SST, CONTINUE or EXTSST.
constexpr qsizetype kMaxRecordData = 8224;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kExtSst = 0x00FF;

struct Sst
{
    // First four bytes of the SST data, stored as read and not compared with the strings.
    quint32 references = 0;
    QStringList strings;
    qsizetype end = 0;        // position just past the EXTSST record
};

// Reads the SST at `at` in `stream`, the CONTINUE records after it and the
// EXTSST record that must follow. Positions in EXTSST are checked against
// `base` + position in `stream`.
inline bool readSst(const QByteArray &stream, qsizetype at, qint64 base, Sst *out, QString *why)
{
    struct Segment
    {
        qsizetype header; // position of the record header
        qsizetype data;
        qsizetype length;
    };
    QList<Segment> segments;
    qsizetype p = at;
    // The first record must be an SST and every later one a CONTINUE; the first other id ends the
    // loop, leaving p on the header where EXTSST is expected.
    while (p + 4 <= stream.size()) {
        const quint16 id = u16(stream, p);
        const quint16 len = u16(stream, p + 2);
        if (segments.isEmpty() ? id != kSst : id != kContinue)
            break;
        if (len > kMaxRecordData) {
            *why = QStringLiteral("record over the size limit: %1").arg(len);
            return false;
        }
        if (p + 4 + len > stream.size()) {
            *why = QStringLiteral("record runs past the stream");
            return false;
        }
        segments << Segment{p, p + 4, len};
        p += 4 + len;
    }
    // Eight bytes hold the two 32-bit counts that precede the first string.
    if (segments.isEmpty() || segments[0].length < 8) {
        *why = QStringLiteral("no SST record");
        return false;
    }
    out->references = u32(stream, segments[0].data);
    const quint32 unique = u32(stream, segments[0].data + 4);

    qsizetype seg = 0;
    qsizetype k = 8; // within the segment's data
    QList<qsizetype> starts;
    QList<qsizetype> headers;
    for (quint32 i = 0; i < unique; ++i) {
        // A 3-byte string header (16-bit character count, then a flags byte) never straddles
        // records; it may move to the next segment only when the current one is used up exactly.
        // For example, with length 8224, k = 8222 fails, while k = 8224 moves on with k = 0 and no
        // flags byte.
        if (segments[seg].length - k < 3) {
            if (segments[seg].length != k) {
                *why = QStringLiteral("string %1 header split over records").arg(i);
                return false;
            }
            if (++seg >= segments.size()) {
                *why = QStringLiteral("SST ends before string %1").arg(i);
                return false;
            }
            k = 0;
            if (segments[seg].length < 3) {
                *why = QStringLiteral("CONTINUE too short for a string header");
                return false;
            }
        }
        // Kept per string for the EXTSST check: the absolute position of its header and of the
        // record header holding it.
        starts << segments[seg].data + k;
        headers << segments[seg].header;
        const quint16 count = u16(stream, segments[seg].data + k);
        quint8 flags = quint8(stream[segments[seg].data + k + 2]);
        k += 3;
        // Only bit 0 may be set, and it selects two-byte characters.
        if (flags & ~0x01) {
            *why = QStringLiteral("string %1 has unexpected option bits %2").arg(i).arg(flags);
            return false;
        }
        QString text;
        // count is in characters, not bytes, so a two-byte string of 5 characters uses 10 data
        // bytes.
        text.reserve(count);
        while (text.size() < count) {
            // A string that runs on into a CONTINUE gets a fresh flags byte there, so its
            // character width can change partway through.
            if (k == segments[seg].length) {
                if (++seg >= segments.size()) {
                    *why = QStringLiteral("SST ends inside string %1").arg(i);
                    return false;
                }
                k = 0;
                if (segments[seg].length < 1) {
                    *why = QStringLiteral("empty CONTINUE inside string %1").arg(i);
                    return false;
                }
                flags = quint8(stream[segments[seg].data]);
                k = 1;
                if (flags & ~0x01) {
                    *why = QStringLiteral("continued string %1 has option bits %2").arg(i).arg(flags);
                    return false;
                }
            }
            const qsizetype charSize = (flags & 1) ? 2 : 1;
            // A two-byte character with only one byte left in its record fails.
            if (segments[seg].length - k < charSize) {
                *why = QStringLiteral("character of string %1 split over records").arg(i);
                return false;
            }
            const qsizetype d = segments[seg].data + k;
            text += charSize == 2 ? QChar(u16(stream, d)) : QChar(char16_t(quint8(stream[d])));
            k += charSize;
        }
        out->strings << text;
    }
    // The last string must end exactly at the end of the last segment; with no strings, the SST
    // data must be exactly 8 bytes.
    if (seg != segments.size() - 1 || k != segments[seg].length) {
        *why = QStringLiteral("bytes left over after the last string");
        return false;
    }

    // EXTSST: a bucket for every perBucket-th string.
    if (p + 6 > stream.size() || u16(stream, p) != kExtSst) {
        *why = QStringLiteral("no EXTSST after the SST");
        return false;
    }
    const quint16 len = u16(stream, p + 2);
    const quint16 perBucket = u16(stream, p + 4);
    if (perBucket < 8) {
        *why = QStringLiteral("EXTSST bucket size %1").arg(perBucket);
        return false;
    }
    // Rounds up, so 20 strings at 8 per bucket gives 3 buckets and a required length of 2 + 24 =
    // 26; no strings gives 0 buckets and length 2.
    const qsizetype buckets = (qsizetype(unique) + perBucket - 1) / perBucket;
    if (len != 2 + 8 * buckets || len > kMaxRecordData || p + 4 + len > stream.size()) {
        *why = QStringLiteral("EXTSST length %1 for %2 buckets").arg(len).arg(buckets);
        return false;
    }
    for (qsizetype b = 0; b < buckets; ++b) {
        // Each bucket is 8 bytes: the stream position of its first string's header (offset by
        // base), then that header's distance from its record header; the last two bytes are not
        // checked.
        const qsizetype e = p + 6 + 8 * b;
        const qsizetype s = b * perBucket;
        if (u32(stream, e) != quint32(base + starts[s]) || u16(stream, e + 4) != quint16(starts[s] - headers[s])) {
            *why = QStringLiteral("EXTSST bucket %1 points at %2/%3, string at %4/%5")
                       .arg(b).arg(u32(stream, e)).arg(u16(stream, e + 4)).arg(base + starts[s])
                       .arg(starts[s] - headers[s]);
            return false;
        }
    }
    out->end = p + 4 + len;
    return true;
}

// The stream named `name` of a version 3 compound file.
inline bool readStream(const QByteArray &file, const QString &name, QByteArray *out, QString *why)
{
    // Only 512-byte sectors are read, which is why the shift must be 9.
    constexpr qsizetype kSector = 512;
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (file.size() < kSector || file.size() % kSector != 0 || !file.startsWith(QByteArray(kSignature, 8))) {
        *why = QStringLiteral("not a compound file of whole sectors (%1 bytes)").arg(file.size());
        return false;
    }
    if (u16(file, 0x1E) != 9) {
        *why = QStringLiteral("sector shift is not 9");
        return false;
    }
    // The header occupies the first 512 bytes, so sector n starts at 512 * (n + 1).
    const qsizetype sectors = file.size() / kSector - 1;
    auto sectorAt = [&](quint32 n) { return kSector * (qsizetype(n) + 1); };

    QList<quint32> fatSectors;
    // The header lists at most 109 FAT sectors; the rest come from DIFAT sectors of 127 entries,
    // each ending with the next DIFAT sector's number.
    const quint32 fatCount = u32(file, 0x2C);
    for (quint32 i = 0; i < std::min<quint32>(fatCount, 109); ++i)
        fatSectors << u32(file, 0x4C + 4 * i);
    quint32 difat = u32(file, 0x44);
    quint32 difatCount = u32(file, 0x48);
    while (quint32(fatSectors.size()) < fatCount) {
        // difatCount limits how many DIFAT sectors are followed, so a looping chain still ends.
        if (difatCount-- == 0 || difat >= quint32(sectors)) {
            *why = QStringLiteral("DIFAT chain broken");
            return false;
        }
        const qsizetype d = sectorAt(difat);
        for (int i = 0; i < 127 && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << u32(file, d + 4 * i);
        difat = u32(file, d + 4 * 127);
    }
    QList<quint32> fat;
    for (const quint32 s : fatSectors) {
        if (s >= quint32(sectors)) {
            *why = QStringLiteral("FAT sector %1 outside the file").arg(s);
            return false;
        }
        for (int i = 0; i < 128; ++i)
            fat << u32(file, sectorAt(s) + 4 * i);
    }
    // With every sector covered, fat[s] stays in range for any s < sectors that chain accepts.
    if (fat.size() < sectors) {
        *why = QStringLiteral("FAT covers %1 of %2 sectors").arg(fat.size()).arg(sectors);
        return false;
    }
    // Follows FAT links until the 0xFFFFFFFE end mark and appends whole sectors; a step count
    // above the sector count means a cycle and fails.
    auto chain = [&](quint32 start, QByteArray *bytes) {
        qsizetype steps = 0;
        for (quint32 s = start; s != 0xFFFFFFFE; s = fat[s]) {
            if (s >= quint32(sectors) || ++steps > sectors)
                return false;
            bytes->append(file.constData() + sectorAt(s), kSector);
        }
        return true;
    };
    QByteArray dir;
    if (!chain(u32(file, 0x30), &dir)) {
        *why = QStringLiteral("directory chain broken");
        return false;
    }
    // Directory entries are 128 bytes; the name's byte length, terminator included, sits at 0x40,
    // and only entries whose type byte is 2 are compared.
    for (qsizetype e = 0; e + 128 <= dir.size(); e += 128) {
        const quint16 nameBytes = u16(dir, e + 0x40);
        if (nameBytes < 2 || nameBytes > 64 || quint8(dir[e + 0x42]) != 2)
            continue;
        QString entryName;
        // The final UTF-16 unit is dropped, so 18 name bytes give 8 characters.
        for (int i = 0; i + 1 < nameBytes / 2; ++i)
            entryName += QChar(u16(dir, e + 2 * i));
        if (entryName != name)
            continue;
        // The 64-bit size at 0x78 trims the whole sectors taken from the chain starting at 0x74,
        // which must hold at least that many bytes.
        const quint64 size = qFromLittleEndian<quint64>(dir.constData() + e + 0x78);
        QByteArray bytes;
        if (!chain(u32(dir, e + 0x74), &bytes) || quint64(bytes.size()) < size) {
            *why = QStringLiteral("stream chain broken");
            return false;
        }
        bytes.truncate(qsizetype(size));
        *out = bytes;
        return true;
    }
    *why = QStringLiteral("no stream %1").arg(name);
    return false;
}

} // namespace XlsRead
