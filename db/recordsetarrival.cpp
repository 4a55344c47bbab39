#include "recordset.h"

#include "database.h"

#include <QSqlQuery>

#include <algorithm>

// Rows arriving in parts (setFirstRows): each part read by key after the
// last, the room for the rest, and where the arrival ends.

QVariant RecordSet::keyOf(const Row &row) const
{
    const int key = fieldIndex(Schema::kKey);
    return row[m_slots.isEmpty() ? key : m_slots[key]];
}

Status RecordSet::readLastKey(qint64 *key) const
{
    const Dialect &d = m_db.dialect();
    const QString table = m_writeTable.isEmpty() ? m_def.name : m_writeTable;
    *key = 0;
    return m_db.exec(QStringLiteral("SELECT max(%1) FROM %2").arg(d.quote(Schema::kKey), d.quote(table)), {},
                     [key](const QSqlQuery &q) { *key = q.value(0).toLongLong(); });
}

Status RecordSet::readPart(const QVariant &afterKey, int limit, qint64 upToKey, QList<Row> *rows,
                           QDeadlineTimer until, bool *cut) const
{
    const Dialect &d = m_db.dialect();
    QString where = m_where.isEmpty() ? QString() : QStringLiteral("(") + m_where + QStringLiteral(") AND ");
    QVariantList binds = m_whereBinds;
    if (!afterKey.isNull()) {
        where += d.quote(Schema::kKey) + QStringLiteral(" > ? AND ");
        binds << afterKey;
    }
    where += d.quote(Schema::kKey) + QStringLiteral(" <= ?");
    binds << upToKey;
    if (limit > 0) {
        if (d.limitBindsFirst())
            binds.prepend(limit);
        else
            binds << limit;
    }
    return readRows(d.selectAll(m_def, m_orderBy, where, m_readOnly, limit > 0, m_scan), binds, rows, false,
                    m_texts.get(), until, cut);
}

void RecordSet::reserveForRest()
{
    // The rows still to come, reckoned from the share of keys read so far,
    // get their room at once: lists of a million entries grown part by part
    // would be copied again and again, each copy inside one part.
    const qint64 done = m_lastKey.toLongLong() - m_firstKey + 1;
    if (done <= 0)
        return;
    const double share = double(m_endKey - m_firstKey + 1) / double(done);
    const qsizetype expected = qsizetype(double(m_partRowsRead) * share * 1.1);
    if (m_rows.capacity() >= expected)
        return;
    m_rows.reserve(expected);
    m_visible.reserve(expected);
    for (auto it = m_columnCache.begin(); it != m_columnCache.end(); ++it)
        it.value().reserve(expected);
    for (auto it = m_folded.begin(); it != m_folded.end(); ++it)
        it.value().reserve(expected);
}

bool RecordSet::isDatabaseWaiting() const
{
    return m_db.isWaiting();
}

Status RecordSet::readMore(int rows, QDeadlineTimer until)
{
    if (!m_arriving)
        return Status::success();
    // Asked from a timer while another call waits: nothing is read and the
    // arrival stays open for the next part.
    if (isDatabaseWaiting())
        return Status::failure(Database::busyMessage());
    // A part ends at `rows` rows, at its time, or at a span of keys twice
    // what that many rows have taken so far, whichever comes first: where
    // the rows read are few among many others (the tail of a table whose
    // last lines are all of another kind), the part still stays short.
    const qint64 after = m_lastKey.toLongLong();
    qint64 upTo = m_endKey;
    if (rows > 0) {
        const double keysPerRow = double(after - m_firstKey + 1) / double(std::max<qsizetype>(m_partRowsRead, 1));
        upTo = std::min(m_endKey, after + rows + qint64(2.0 * rows * keysPerRow));
    }
    QList<Row> part;
    bool cut = false;
    const Status st = readPart(m_lastKey, std::max(rows, 0), upTo, &part, until, &cut);
    if (st.ok()) {
        m_partRowsRead += part.size();
        // Where the part stopped short of its span, the next goes on from
        // its last row; otherwise from the end of the span.
        if (cut || (rows > 0 && part.size() >= rows))
            m_lastKey = keyOf(part.last());
        else
            m_lastKey = upTo;
    }
    m_arriving = st.ok() && m_lastKey.toLongLong() < m_endKey;
    if (!m_arriving)
        m_texts.reset();
    if (!st.ok())
        return st;
    if (m_arriving)
        reserveForRest();
    takeArrived(part);
    return Status::success();
}
