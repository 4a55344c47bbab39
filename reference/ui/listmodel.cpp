#include "listmodel.h"

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::BackgroundRole && index.isValid())
        return index.row() % 2 == 0 ? kOddRow : kEvenRow; // row 0 is the user's first, an odd one
    if (role == Qt::ForegroundRole && index.isValid())
        return QColor(Qt::black);
    return RecordSetModel::data(index, role);
}
