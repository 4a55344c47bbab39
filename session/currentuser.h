#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// Who is logged in on this workstation, fixed by each accepted log-in.
class CurrentUser
{
public:
    static inline const QString kMaintenanceName = QStringLiteral("مدير سيستم");
    static inline const QString kRefused = QStringLiteral("سطح دستيابي شما محدود است");

    bool isLoggedIn() const { return m_loggedIn; }
    // The name as accepted; "مدير سيستم" for the maintenance account.
    const QString &name() const { return m_name; }
    // The `user_pas` row of the account (empty for the maintenance account).
    int accountId() const { return m_accountId; }
    QVariant account(const QString &field) const { return m_account.value(field); }
    QString unit() const { return m_account.value(QStringLiteral("shahrstan")).toString(); }
    const QString &computerName() const { return m_computer; }
    // Set for the name "مدير سيستم" and for a log-in with the override password.
    bool isMaintenance() const { return m_maintenance; }
    bool usedOverridePassword() const { return m_override; }
    bool isMaintenanceName() const { return m_name == kMaintenanceName; }

    // A right is granted when its field holds exactly "True", or for maintenance.
    bool hasRight(const QString &field) const
    {
        return m_maintenance || m_account.value(field).toString() == u"True";
    }

    void set(const QString &name, int accountId, QHash<QString, QVariant> account, const QString &computer,
             bool overridePassword)
    {
        m_loggedIn = true;
        m_name = name;
        m_accountId = accountId;
        m_account = std::move(account);
        m_computer = computer;
        m_override = overridePassword;
        m_maintenance = overridePassword || name == kMaintenanceName;
    }
    // Keeps the in-memory copy of the account row in step with a saved change.
    void setAccountValue(const QString &field, const QVariant &value) { m_account.insert(field, value); }
    void clear() { *this = CurrentUser(); }

private:
    bool m_loggedIn = false;
    QString m_name;
    int m_accountId = -1;
    QHash<QString, QVariant> m_account;
    QString m_computer;
    bool m_maintenance = false;
    bool m_override = false;
};
