/*
 * Adapts a RecordSet to Qt's item-model interface. The constructor maps each shown column to the
 * record set's field index once, and data() reads a cell by its row and that index, formatting it
 * by the column's Display. Row counts live in GrowingTableModel: reset() and appendArrived() pass
 * the record set's current count to resetTo() and growTo().
 */
#include "recordsetmodel.h"

#include "amount.h"
#include "recordset.h"
#include "storedtext.h"

#include <QDateTime>

RecordSetModel::RecordSetModel(RecordSet &rows, QList<Column> columns, QObject *parent)
    : GrowingTableModel(parent), m_rows(rows), m_columns(std::move(columns))
{
    // Field names are resolved here once, so data() never looks up a name per cell.
    resetTo(rows.count());
    m_fieldIndex.reserve(m_columns.size());
    for (const Column &c : std::as_const(m_columns)) {
        const int at = m_rows.fieldIndex(c.field);
        // Every column's field must exist in the record set; in a debug build the assert names the
        // missing one.
        Q_ASSERT_X(at >= 0, "RecordSetModel", qPrintable(c.field));
        m_fieldIndex << at;
    }
}

int RecordSetModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field == field)
            return i;
    }
    return -1;
}

void RecordSetModel::reset()
{
    resetTo(m_rows.count());
}

void RecordSetModel::appendArrived()
{
    growTo(m_rows.count());
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // The tooltip carries the same text as the cell, so a clipped value can be read in full.
        return displayText(m_rows.valueAt(index.row(), m_fieldIndex[index.column()]),
                           m_columns[index.column()].display);
    case Qt::TextAlignmentRole:
        return int(m_columns[index.column()].alignment);
    case Qt::BackgroundRole:
        // Row 0 is the user's first row, an odd one.
        return index.row() % 2 == 0 ? kOddRowColour : kEvenRowColour;
    default:
        return {};
    }
}

QVariant RecordSetModel::displayText(const QVariant &value, Display display) const
{
    // A null value is an empty cell in either display.
    if (value.isNull())
        return QString();
    if (display == Display::Amount) {
        const std::optional<qint64> amount = Amount::fromVariant(value);
        // A value Amount cannot read as a whole amount is shown as its plain text rather than
        // blank.
        return amount ? Amount::format(*amount) : value.toString();
    }
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    // Nothing hidden in a stored text reorders what the grid shows.
    return StoredText::visible(value.toString());
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the shown columns fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].caption;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without ItemIsEditable no view can edit a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
