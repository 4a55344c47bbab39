#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// A Compound File Binary container (version 3: 512-byte sectors) holding one
// stream in its root storage, as the .xls workbook needs ("Workbook").
//
// The stream is given in pieces so that a large workbook is never copied
// into one buffer. A stream shorter than the mini-stream cut-off (4096
// bytes) would belong in the mini stream; instead it is padded with zero
// bytes up to the cut-off, so every stream lives in ordinary sectors and
// the container needs no mini FAT. More than 109 FAT sectors (a stream of
// about 7 MB or more) are listed in DIFAT sectors.
class CompoundFile
{
public:
    static constexpr qint64 kSectorSize = 512;
    static constexpr qint64 kMiniStreamCutoff = 4096;

    explicit CompoundFile(QString streamName);

    // Appends bytes to the stream. QByteArray is shared, not copied.
    void append(const QByteArray &bytes);
    // Length of the stream as appended, before any padding.
    qint64 size() const { return m_size; }

    // Writes the whole container to `out`. On a write error returns false
    // and sets *error to the device's reason.
    bool write(QIODevice &out, QString *error) const;

private:
    QString m_name;
    QList<QByteArray> m_pieces;
    qint64 m_size = 0;
};
