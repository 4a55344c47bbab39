#include "rowarrival.h"

#include "recordset.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>

namespace {
bool held = false;
} // namespace

void RowArrival::setHeld(bool on)
{
    held = on;
}

RowArrival::RowArrival(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &RowArrival::readPart);
}

void RowArrival::follow(RecordSet &rows)
{
    m_rows = &rows;
    if (rows.isComplete())
        m_timer.stop();
    else
        m_timer.start();
}

void RowArrival::readPart()
{
    if (!m_rows || m_rows->isComplete()) {
        m_timer.stop();
        return;
    }
    if (held)
        return;
    // The window waits for the database on another call and runs this
    // timer meanwhile: the part is read once that call has ended, at a
    // slower pace until then so that the wait does not spin.
    if (m_rows->isDatabaseWaiting()) {
        m_timer.setInterval(kWaitingRetryMs);
        return;
    }
    m_timer.setInterval(0);
    const int before = m_rows->totalCount();
    QElapsedTimer took;
    took.start();
    // A part whose rows lie far apart in the file could take many times
    // its share: it ends when twice its time has run out.
    const Status st = m_rows->readMore(m_partRows, QDeadlineTimer(2 * kPartMs, Qt::PreciseTimer));
    const double ms = std::max(0.1, double(took.nsecsElapsed()) / 1e6);
    // The next part sized to take about kPartMs at the rate of this one.
    m_partRows = std::clamp(int(m_partRows * kPartMs / ms), 500, 50000);
    if (m_rows->isComplete())
        m_timer.stop();
    if (m_rows->totalCount() != before)
        Q_EMIT arrived();
    if (!st.ok())
        Q_EMIT failed(st.message());
}
