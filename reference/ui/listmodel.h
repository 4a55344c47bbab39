#pragma once

#include "recordsetmodel.h"

#include <QColor>

// The rows of a code list with the list screens' own banding: odd rows
// #F3F3F3, even rows white.
class ListModel final : public RecordSetModel
{
    Q_OBJECT
public:
    static inline const QColor kOddRow{0xF3, 0xF3, 0xF3};
    static inline const QColor kEvenRow{0xFF, 0xFF, 0xFF};

    using RecordSetModel::RecordSetModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
