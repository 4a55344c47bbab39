/*
 * A table model over RefundRequest's row set. Its line count comes from the open rows, and each
 * cell is read from the stored field that its column names. Only the tick column can be changed:
 * it is a check box whose writes go to RefundRequest::setTicked. After each reset, a RowArrival
 * follows the rows and grows the model as further lines arrive, and read faults are shown through
 * Messages. Callers must call reset whenever the request's rows change.
 */
#include "refundgridmodel.h"

#include "amount.h"
#include "messages.h"
#include "refundrequest.h"
#include "refundtexts.h"
#include "storedtext.h"

namespace {
// Every column not named here, Amount among them, reads mablagh_sep.
const char *fieldOf(int column)
{
    switch (column) {
    case RefundGridModel::Tick: return "tik";
    case RefundGridModel::Depositor: return "onvan_sherkat";
    case RefundGridModel::CreditNumber: return "sh_bestankari";
    default: return "mablagh_sep";
    }
}
} // namespace

RefundGridModel::RefundGridModel(RefundRequest &request, Messages &messages, QObject *parent)
    : GrowingTableModel(parent), m_request(request), m_messages(messages)
{
    // Each arrival grows the model to the current count of the open rows.
    connect(&m_arrival, &RowArrival::arrived, this, [this] { growTo(lines()); });
    connect(&m_arrival, &RowArrival::failed, this, [this](const QString &message) { m_messages.error(message); });
}

int RefundGridModel::lines() const
{
    // Rows that are not open count as zero lines, so a closed request leaves the grid empty.
    return m_request.rows().isOpen() ? m_request.rows().count() : 0;
}

void RefundGridModel::reset()
{
    // The model is reset first to what is already readable; following the rows afterwards appends
    // later lines below those shown.
    resetTo(lines());
    m_arrival.follow(m_request.rows());
}

int RefundGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RefundGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RecordSet &rows = m_request.rows();
    const QVariant &value = rows.valueAt(index.row(), rows.fieldIndex(QLatin1String(fieldOf(index.column()))));
    // The tick column gives only a check state and never any text.
    if (index.column() == Tick) {
        if (role == Qt::CheckStateRole)
            return RefundRequest::isTicked(value) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole) {
        // A null field shows as an empty cell.
        if (value.isNull())
            return QString();
        // If the value is not a number, the amount falls through and shows as plain stored text.
        if (index.column() == Amount) {
            // As every amount shows: digit groups, zero as nothing.
            if (const std::optional<qint64> amount = ::Amount::fromVariant(value))
                return ::Amount::format(*amount);
        }
        return StoredText::visible(value.toString());
    }
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == Depositor ? Qt::AlignLeading : Qt::AlignHCenter) | Qt::AlignVCenter);
    return {};
}

bool RefundGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != Tick || role != Qt::CheckStateRole)
        return false;
    // Only Qt::Checked counts as ticked, so a partial state unticks.
    const bool ticked = value.toInt() == Qt::Checked;
    // When the request refuses the change, the fault is shown and no dataChanged is sent, so the
    // box keeps its old state.
    if (Status st = m_request.setTicked(index.row(), ticked); !st.ok()) {
        m_messages.error(st.message());
        return false;
    }
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant RefundGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Tick: return RefundTexts::kTickColumn;
    case Depositor: return RefundTexts::kDepositorColumn;
    case CreditNumber: return RefundTexts::kCreditNumberColumn;
    case Amount: return RefundTexts::kAmountColumn;
    default: return {};
    }
}

Qt::ItemFlags RefundGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The tick column alone is checkable; no cell is editable as text.
    if (index.column() == Tick)
        f |= Qt::ItemIsUserCheckable;
    return f;
}
