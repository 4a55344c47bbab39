/*
 * Adapts the user accounts record set to an editable two-column grid. Reads pass to
 * RecordSetModel, except in the password column, which never yields the stored text. Each edit
 * puts the record set on the edited row, writes the field and stores it before the view is told.
 */
#include "accountsmodel.h"

#include "useraccounts.h"

AccountsModel::AccountsModel(UserAccounts &accounts, std::function<void(const QString &)> refused, QObject *parent)
    : RecordSetModel(accounts.rows(),
                     {{UserAccounts::kName, UserAccounts::kNameColumn},
                      {UserAccounts::kPassword, UserAccounts::kPasswordColumn}},
                     parent),
      m_accounts(accounts), m_refused(std::move(refused))
{
}

QVariant AccountsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.column() == kPasswordColumn) {
        switch (role) {
        case Qt::DisplayRole:
            // A mask only for an account that has a password; an empty cell otherwise.
            return m_accounts.hasPassword(index.row()) ? kMask : QString();
        case Qt::EditRole:
        case Qt::ToolTipRole:
            return QString();
        default:
            return RecordSetModel::data(index, role);
        }
    }
    if (role == Qt::EditRole)
        return RecordSetModel::data(index, Qt::DisplayRole);
    return RecordSetModel::data(index, role);
}

Qt::ItemFlags AccountsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return RecordSetModel::flags(index) | Qt::ItemIsEditable;
}

bool AccountsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    Status st = Status::success();
    // setName and setPassword act on the current record, so the record set is moved to the edited
    // row first, and only when it is elsewhere.
    if (m_accounts.rows().position() != index.row())
        st = m_accounts.moveTo(index.row());
    if (st.ok())
        st = index.column() == kPasswordColumn ? m_accounts.setPassword(text) : m_accounts.setName(text);
    if (st.ok())
        st = m_accounts.store();
    if (!st.ok()) {
        if (m_refused)
            m_refused(st.message());
        return false;
    }
    // The whole row is reported changed, as a new password can turn the mask on or off.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}
