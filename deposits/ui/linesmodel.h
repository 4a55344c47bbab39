#pragma once

#include "recordsetmodel.h"

// The lines of a contract as the lines screen's list shows them: black
// text, rows with an odd record number on light grey (F3F3F3), the others
// on white.
class LinesModel : public RecordSetModel
{
    Q_OBJECT
public:
    static inline const QColor kOddRow{0xF3, 0xF3, 0xF3};
    static inline const QColor kEvenRow{0xFF, 0xFF, 0xFF};

    using RecordSetModel::RecordSetModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
