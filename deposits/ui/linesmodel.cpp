/*
 * Colours the lines list: light grey and white rows in turn with black text, passing every other
 * role to RecordSetModel.
 */
#include "linesmodel.h"

QVariant LinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::BackgroundRole:
        // Row 0 holds record number 1, an odd one.
        return index.row() % 2 == 0 ? kOddRow : kEvenRow;
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return RecordSetModel::data(index, role);
    }
}
