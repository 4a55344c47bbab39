#include "sharedstrings.h"

#include "biffbuffer.h"

#include <algorithm>

namespace {

constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kExtSst = 0x00FF;
constexpr qsizetype kMaxBuckets = 128;

} // namespace

quint32 SharedStrings::add(const QString &text)
{
    ++m_references;
    // One hash look-up: a new entry starts at 0, stored indexes are one higher.
    quint32 &slot = m_index[text];
    if (slot == 0) {
        m_strings << text;
        slot = quint32(m_strings.size());
    }
    return slot - 1;
}

int SharedStrings::bucketSize(qsizetype uniqueCount)
{
    return int(std::max<qsizetype>(8, (uniqueCount + kMaxBuckets - 1) / kMaxBuckets));
}

void SharedStrings::write(QByteArray &out, qint64 streamOffset) const
{
    struct Bucket
    {
        quint32 position;   // of the string's first byte in the stream
        quint16 offset;     // of the same byte from the start of its record, header included
    };
    const int perBucket = bucketSize(m_strings.size());
    QList<Bucket> buckets;
    buckets.reserve((m_strings.size() + perBucket - 1) / perBucket);

    BiffBuffer b(out);
    qsizetype recordStart = out.size();
    b.begin(kSst);
    b.u32(m_references);
    b.u32(quint32(m_strings.size()));
    auto room = [&] { return BiffBuffer::kMaxRecordData - b.recordLength(); };
    auto nextRecord = [&] {
        b.end();
        recordStart = out.size();
        b.begin(kContinue);
    };

    for (qsizetype i = 0; i < m_strings.size(); ++i) {
        const QString &text = m_strings[i];
        const bool wide = BiffBuffer::needsWide(text);
        const qsizetype charSize = wide ? 2 : 1;
        // The count and option byte stay with at least the first character.
        if (room() < 3 + (text.isEmpty() ? 0 : charSize))
            nextRecord();
        if (i % perBucket == 0)
            buckets << Bucket{quint32(streamOffset + out.size()), quint16(out.size() - recordStart)};
        b.u16(quint16(text.size()));
        b.u8(wide ? 1 : 0);
        qsizetype done = 0;
        while (done < text.size()) {
            qsizetype fit = room() / charSize;
            if (fit == 0) {
                // Characters carried on into a CONTINUE record are led by their own option byte.
                nextRecord();
                b.u8(wide ? 1 : 0);
                fit = room() / charSize;
            }
            const qsizetype n = std::min(fit, text.size() - done);
            b.chars(text, done, n, wide);
            done += n;
        }
    }
    b.end();

    b.begin(kExtSst);
    b.u16(quint16(perBucket));
    for (const Bucket &bucket : std::as_const(buckets)) {
        b.u32(bucket.position);
        b.u16(bucket.offset);
        b.u16(0);
    }
    b.end();
}
