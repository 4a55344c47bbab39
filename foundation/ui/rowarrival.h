#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class RecordSet;

// Reads the rest of a record set opened in parts (RecordSet::setFirstRows)
// while the window stays at the user's service: one part at each turn of
// the event loop, sized to take about kPartMs, until every row is there.
// Keys and clicks are handled between the parts.
class RowArrival : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPartMs = 4;
    // What a screen reads before it shows: more than a grid's screenful.
    static constexpr int kFirstRows = 200;
    // How often a part is asked for again while the database waits on another call.
    static constexpr int kWaitingRetryMs = 20;

    explicit RowArrival(QObject *parent = nullptr);

    // Reads the rest of `rows`, which must outlive the reading; nothing when
    // every row is already there. Called again after each open().
    void follow(RecordSet &rows);
    bool isReading() const { return m_timer.isActive(); }
    // While held, no part is read anywhere: tests act on a screen before
    // the rest of its rows arrive.
    static void setHeld(bool held);

Q_SIGNALS:
    // Rows were added to the record set.
    void arrived();
    // A part could not be read: the rows read so far stay.
    void failed(const QString &message);

private:
    void readPart();

    RecordSet *m_rows = nullptr;
    QTimer m_timer;
    int m_partRows = 500; // grows or shrinks to take about kPartMs
};
