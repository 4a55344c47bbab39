#pragma once

#include "rowarrival.h"

#include <QColor>
#include <QTableView>

class QMenu;
class RecordSetModel;

// A grid over a RecordSetModel with the look of the office's grids: banded
// rows (from the model), the selected cell light green, right to left,
// read-only, amount columns wide enough for any amount. The grid's current
// row and the record set's current row move together: choosing a row in
// the grid makes it the record set's current row, and refresh() shows the
// record set's current row again after the record set has changed.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    static inline const QColor kSelectedColour{204, 255, 204};

    explicit DataGrid(RecordSetModel &model, QWidget *parent = nullptr);

    RecordSetModel &recordSetModel() const { return m_model; }

    // Selects whole rows instead of single cells.
    void setWholeRowSelection(bool on);
    bool wholeRowSelection() const;

    // Resets the model and selects the record set's current row. Rows still
    // to arrive (RecordSet::setFirstRows) are read a part at a time from
    // then on and added below those shown.
    void refresh();
    // Whether rows are still being read.
    bool isReading() const { return m_arrival.isReading(); }

    // Adds an item to the right-click menu that orders the rows by a field
    // (the filter stays) and refreshes the grid.
    QAction *addOrderItem(const QString &caption, const QString &fieldName);
    QMenu *orderMenu() const { return m_orderMenu; }

Q_SIGNALS:
    // The record set's current row after the user moved or refresh() ran; -1 when none.
    void rowChanged(int position);
    // The rest of the rows could not be read; those shown stay.
    void readFailed(const QString &message);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void follow(const QModelIndex &current);
    void showPosition(int column);
    void showArrived();
    void widenAmountColumns();

    RecordSetModel &m_model;
    QMenu *m_orderMenu;
    bool m_showing = false;
    RowArrival m_arrival;
};
