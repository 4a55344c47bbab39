#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// The shared string table of a workbook: each distinct text is stored once,
// and text cells refer to it by index. Written as an SST record (with
// CONTINUE records past the record size limit) followed by the EXTSST record
// that lets a reader find every few strings quickly.
class SharedStrings
{
public:
    // Index of `text`, adding it when new; every call counts one reference.
    quint32 add(const QString &text);

    qsizetype uniqueCount() const { return m_strings.size(); }
    quint32 referenceCount() const { return m_references; }

    // Appends the SST, CONTINUE and EXTSST records to `out`; `streamOffset`
    // is the position in the workbook stream of out's first byte.
    void write(QByteArray &out, qint64 streamOffset) const;

    // Strings per EXTSST bucket: at least 8, and few enough buckets for one record.
    static int bucketSize(qsizetype uniqueCount);

private:
    QHash<QString, quint32> m_index;     // index + 1
    QList<QString> m_strings;
    quint32 m_references = 0;
};
