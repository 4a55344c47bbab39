#pragma once

#include <QAbstractTableModel>

// A table model whose rows may grow at the end while the views show it
// (RowArrival): it keeps the count the views know of, so that they are
// told of new rows before they ask for them.
class GrowingTableModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_shown; }

protected:
    void resetTo(int rows)
    {
        beginResetModel();
        m_shown = rows;
        endResetModel();
    }
    // Rows added after those shown, up to `rows`; fewer rows than shown reset.
    void growTo(int rows)
    {
        if (rows < m_shown) {
            resetTo(rows);
        } else if (rows > m_shown) {
            beginInsertRows(QModelIndex(), m_shown, rows - 1);
            m_shown = rows;
            endInsertRows();
        }
    }

private:
    int m_shown = 0;
};
