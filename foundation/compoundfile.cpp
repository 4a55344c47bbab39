/*
 * Writes a compound file that holds a single stream. append() collects the stream's bytes in
 * pieces. write() works out how many FAT and DIFAT sectors are needed, then writes the header, the
 * stream's sectors, one directory sector, the FAT and any DIFAT sectors, in that order. The stream
 * is padded to at least kMiniStreamCutoff, so it sits in regular sectors and no mini FAT is
 * written. write() changes no state, so it can be called again after further appends.
 */
#include "compoundfile.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Sector numbers with a meaning of their own.
constexpr quint32 kDifSect = 0xFFFFFFFC;
// Sector numbers from kDifSect upward are markers, not places: FAT entries use them for FAT and
// DIFAT sectors, chain ends and free sectors. Directory entries use kNoStream for a missing
// sibling or child.
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kNoStream = 0xFFFFFFFF;

constexpr int kEntriesPerFatSector = int(CompoundFile::kSectorSize / 4);   // 128
constexpr int kHeaderDifatEntries = 109;
// Beyond the 109 FAT sectors the header lists, each DIFAT sector lists 127 more and uses its last
// slot for the number of the next DIFAT sector.
constexpr int kEntriesPerDifatSector = kEntriesPerFatSector - 1;           // the last one links on
constexpr int kDirectoryEntrySize = 128;

void put16(QByteArray &b, qsizetype at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put64(QByteArray &b, qsizetype at, quint64 v)
{
    qToLittleEndian(v, b.data() + at);
}

// One 128-byte directory entry. `type` 5 is the root storage, 2 a stream.
void putEntry(QByteArray &sector, int index, const QString &name, quint8 type, quint32 child,
              quint32 start, quint64 size)
{
    // The name is cut to 31 UTF-16 units, which leaves room in the zero-filled sector for the
    // terminating zero counted in the length: "Root Entry" gives (10 + 1) × 2 = 22.
    const qsizetype at = qsizetype(index) * kDirectoryEntrySize;
    const QString shortName = name.left(31);
    for (int i = 0; i < shortName.size(); ++i)
        put16(sector, at + 2 * i, shortName[i].unicode());
    put16(sector, at + 0x40, quint16((shortName.size() + 1) * 2)); // bytes, with the terminating zero
    sector[at + 0x42] = char(type);
    sector[at + 0x43] = 1;                                          // black: a one-node tree is valid
    put32(sector, at + 0x44, kNoStream);                            // left sibling
    put32(sector, at + 0x48, kNoStream);                            // right sibling
    put32(sector, at + 0x4C, child);
    put32(sector, at + 0x74, start);
    put64(sector, at + 0x78, size);
}

void putUnusedEntry(QByteArray &sector, int index)
{
    const qsizetype at = qsizetype(index) * kDirectoryEntrySize;
    put32(sector, at + 0x44, kNoStream);
    put32(sector, at + 0x48, kNoStream);
    put32(sector, at + 0x4C, kNoStream);
}

bool writeAll(QIODevice &out, const char *data, qint64 size, QString *error)
{
    // A short write is asked again: the second attempt tells why (a full disk).
    qint64 done = 0;
    while (done < size) {
        const qint64 n = out.write(data + done, size - done);
        if (n <= 0) {
            *error = out.errorString();
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

CompoundFile::CompoundFile(QString streamName) : m_name(std::move(streamName)) {}

void CompoundFile::append(const QByteArray &bytes)
{
    // Empty pieces are not kept, and m_size is the sum of the pieces that are kept.
    if (bytes.isEmpty())
        return;
    m_pieces << bytes;
    m_size += bytes.size();
}

bool CompoundFile::write(QIODevice &out, QString *error) const
{
    // The directory entry records this padded size, so a stream shorter than the cutoff reads back
    // with zero bytes after the appended data.
    const qint64 streamSize = std::max(m_size, kMiniStreamCutoff);
    const qint64 streamSectors = (streamSize + kSectorSize - 1) / kSectorSize;
    const qint64 directorySectors = 1; // the root and the stream: 2 of the 4 entries of one sector

    // FAT sectors cover every sector of the file, themselves and the DIFAT sectors included.
    qint64 fatSectors = 1;
    qint64 difatSectors = 0;
    // Finds the smallest FAT count that covers every sector, including the FAT's own sectors and
    // the DIFAT sectors it forces. A 1 MiB stream is 2048 sectors: 128·n ≥ 2048 + 1 + n first
    // holds at n = 17, and 17 ≤ 109 needs no DIFAT sector.
    for (;;) {
        difatSectors = fatSectors <= kHeaderDifatEntries
            ? 0
            : (fatSectors - kHeaderDifatEntries + kEntriesPerDifatSector - 1) / kEntriesPerDifatSector;
        if (fatSectors * kEntriesPerFatSector >= streamSectors + directorySectors + fatSectors + difatSectors)
            break;
        ++fatSectors;
    }
    const qint64 totalSectors = streamSectors + directorySectors + fatSectors + difatSectors;
    // Sector numbers must stay below the marker values; otherwise a FAT entry could not name the
    // last sectors.
    if (totalSectors >= qint64(kDifSect)) {
        *error = QStringLiteral("stream too large");
        return false;
    }
    // Sectors are numbered from the one after the header: the stream's sectors start at 0 and are
    // followed by the directory, the FAT and the DIFAT.
    const quint32 firstDirectory = quint32(streamSectors);
    const quint32 firstFat = firstDirectory + quint32(directorySectors);
    const quint32 firstDifat = firstFat + quint32(fatSectors);

    QByteArray header(kSectorSize, '\0');
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.data(), signature, sizeof signature);
    put16(header, 0x18, 0x003E);        // minor version
    put16(header, 0x1A, 0x0003);        // major version 3: 512-byte sectors
    put16(header, 0x1C, 0xFFFE);        // little-endian byte order mark
    put16(header, 0x1E, 9);             // sector size 2^9
    put16(header, 0x20, 6);             // mini sector size 2^6
    put32(header, 0x28, 0);             // directory sector count: always 0 in version 3
    put32(header, 0x2C, quint32(fatSectors));
    put32(header, 0x30, firstDirectory);
    put32(header, 0x34, 0);             // transaction signature
    put32(header, 0x38, quint32(kMiniStreamCutoff));
    put32(header, 0x3C, kEndOfChain);   // no mini FAT
    put32(header, 0x40, 0);
    // The first DIFAT sector is named only when there are more than 109 FAT sectors; the header's
    // unused FAT slots are marked free.
    put32(header, 0x44, difatSectors ? firstDifat : kEndOfChain);
    put32(header, 0x48, quint32(difatSectors));
    for (int i = 0; i < kHeaderDifatEntries; ++i)
        put32(header, 0x4C + 4 * i, i < fatSectors ? firstFat + quint32(i) : kFreeSect);

    QByteArray directory(kSectorSize * directorySectors, '\0');
    // The root's child is entry 1, the stream; its chain end and zero size stand for an empty mini
    // stream.
    putEntry(directory, 0, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    putEntry(directory, 1, m_name, 2, kNoStream, 0, quint64(streamSize));
    for (int i = 2; i < kSectorSize / kDirectoryEntrySize; ++i)
        putUnusedEntry(directory, i);

    QByteArray fat(kSectorSize * fatSectors, '\0');
    qint64 entry = 0;
    // Each stream or directory sector points to the next one and the last to the end of the chain.
    // FAT and DIFAT sectors are marked as such, and the slots past the end of the file are free.
    for (qint64 s = 0; s < streamSectors; ++s, ++entry)
        put32(fat, 4 * entry, s + 1 < streamSectors ? quint32(s + 1) : kEndOfChain);
    for (qint64 s = 0; s < directorySectors; ++s, ++entry)
        put32(fat, 4 * entry, s + 1 < directorySectors ? quint32(entry + 1) : kEndOfChain);
    for (qint64 s = 0; s < fatSectors; ++s, ++entry)
        put32(fat, 4 * entry, kFatSect);
    for (qint64 s = 0; s < difatSectors; ++s, ++entry)
        put32(fat, 4 * entry, kDifSect);
    for (; entry < fatSectors * kEntriesPerFatSector; ++entry)
        put32(fat, 4 * entry, kFreeSect);

    QByteArray difat(kSectorSize * difatSectors, '\0');
    // The DIFAT continues from the 110th FAT sector, and each of its sectors links on to the next
    // DIFAT sector or ends the chain.
    qint64 listed = kHeaderDifatEntries;
    for (qint64 d = 0; d < difatSectors; ++d) {
        const qsizetype base = qsizetype(d * kSectorSize);
        for (int i = 0; i < kEntriesPerDifatSector; ++i, ++listed)
            put32(difat, base + 4 * i, listed < fatSectors ? firstFat + quint32(listed) : kFreeSect);
        put32(difat, base + 4 * kEntriesPerDifatSector,
              d + 1 < difatSectors ? firstDifat + quint32(d + 1) : kEndOfChain);
    }

    if (!writeAll(out, header.constData(), header.size(), error))
        return false;
    for (const QByteArray &piece : m_pieces) {
        if (!writeAll(out, piece.constData(), piece.size(), error))
            return false;
    }
    // Zeros fill the stream out to whole sectors, so the directory begins at the sector the header
    // names.
    const QByteArray padding(streamSectors * kSectorSize - m_size, '\0');
    return writeAll(out, padding.constData(), padding.size(), error)
        && writeAll(out, directory.constData(), directory.size(), error)
        && writeAll(out, fat.constData(), fat.size(), error)
        && writeAll(out, difat.constData(), difat.size(), error);
}
