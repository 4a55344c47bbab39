#pragma once

#include <QAbstractTableModel>

class Messages;
class RefundRequest;

// The refund request's selection grid: amount, credit entry number and
// depositor read-only, and the tick column as a check box that stores
// "ok" or "no" in the line's tik. Columns in logical order from the right
// edge of the right-to-left grid: tick, depositor, credit entry number, amount.
class RefundGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Tick, Depositor, CreditNumber, Amount, ColumnCount };

    RefundGridModel(RefundRequest &request, Messages &messages, QObject *parent = nullptr);

    // Call after the request's rows changed (open, filter, add, accept).
    void reset();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    RefundRequest &m_request;
    Messages &m_messages;
};
