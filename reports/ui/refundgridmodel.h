#pragma once

#include "growingtablemodel.h"
#include "rowarrival.h"

class Messages;
class RefundRequest;

// The refund request's selection grid: amount, credit entry number and
// depositor read-only, and the tick column as a check box that stores
// "ok" or "no" in the line's tik. Columns in logical order from the right
// edge of the right-to-left grid: tick, depositor, credit entry number, amount.
class RefundGridModel : public GrowingTableModel
{
    Q_OBJECT
public:
    enum Column { Tick, Depositor, CreditNumber, Amount, ColumnCount };

    RefundGridModel(RefundRequest &request, Messages &messages, QObject *parent = nullptr);

    // Call after the request's rows changed (open, filter, add, accept).
    // Lines still to arrive are read a part at a time from then on and
    // added below those shown.
    void reset();
    bool isReading() const { return m_arrival.isReading(); }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    int lines() const;

    RefundRequest &m_request;
    Messages &m_messages;
    RowArrival m_arrival;
};
