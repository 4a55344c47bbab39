#pragma once

#include "growingtablemodel.h"

#include <QColor>
#include <QList>
#include <QString>

class RecordSet;

// The visible rows of a record set as a read-only table for the grids.
// Cells are read straight from RecordSet::valueAt, so a grid over 100,000
// rows costs nothing per row until a row is painted. Call reset() whenever
// the record set has changed (open, refresh, filter, order, post, delete).
class RecordSetModel : public GrowingTableModel
{
    Q_OBJECT
public:
    enum class Display {
        Text,   // the value as text
        Amount, // a whole amount with thousands separators, zero as an empty cell
    };

    struct Column
    {
        QString field;
        QString caption;
        // Visual alignment; Qt::AlignLeading is the right edge in a right-to-left grid.
        Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter;
        Display display = Display::Text;
    };

    // Bands of the office's grids, counted as the user counts rows (from 1):
    // odd rows light grey, even rows white.
    static inline const QColor kOddRowColour{240, 240, 240};
    static inline const QColor kEvenRowColour{255, 255, 255};

    RecordSetModel(RecordSet &rows, QList<Column> columns, QObject *parent = nullptr);

    RecordSet &recordSet() const { return m_rows; }
    const Column &column(int index) const { return m_columns[index]; }
    // Index of the shown column for a field; -1 when not shown.
    int columnOf(const QString &field) const;

    void reset();
    // Rows that arrived after the last reset() (RowArrival), inserted after
    // those shown; the rows shown before stay as they were.
    void appendArrived();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QVariant displayText(const QVariant &value, Display display) const;

    RecordSet &m_rows;
    QList<Column> m_columns;
    QList<int> m_fieldIndex; // record set column of each shown column
};
