#pragma once

#include "recordsetmodel.h"

#include <functional>

class UserAccounts;

// The accounts grid: user names and passwords, both typed in place. A
// stored password is never shown: its cell shows a mask when the account
// has one, and the editor starts empty. What is typed is stored at once;
// a refusal is handed to `refused`.
class AccountsModel : public RecordSetModel
{
    Q_OBJECT
public:
    static inline const QString kMask = QStringLiteral("*****");
    static constexpr int kNameColumn = 0;
    static constexpr int kPasswordColumn = 1;

    AccountsModel(UserAccounts &accounts, std::function<void(const QString &why)> refused,
                  QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    UserAccounts &m_accounts;
    std::function<void(const QString &)> m_refused;
};
