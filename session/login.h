#pragma once

#include "passwordhash.h"
#include "recordset.h"
#include "status.h"

#include <memory>

class Workstation;

// Checking a name and password against the accounts, and recording an
// accepted log-in in the session registry.
//
// Passwords are kept as argon2id hashes; an account still holding its
// password as plain text (an older database) is accepted by comparing the
// text once and gets a hash at that log-in. The typed password itself is
// stored nowhere. A user's earlier session rows are removed only when that
// user's log-in is accepted.
class Login
{
public:
    static inline const QString kNoSuchUser = QStringLiteral("جنين كاربري وجود ندارد");

    enum class Outcome { Blocked, Refused, Accepted, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Refused;
        QString message;
    };

    explicit Login(Workstation &workstation);

    // Removes accounts without a name, then reads the accounts (again).
    Status open();
    bool isOpen() const { return m_accounts && m_accounts->isOpen(); }
    RecordSet &accounts() { return *m_accounts; }

    // The name of an account, or the maintenance name.
    bool isKnownName(const QString &name) const;
    // The pair matches an account, or the password is the override password.
    bool isValidPair(const QString &name, const QString &password) const;

    Result logIn(const QString &name, const QString &password);

private:
    bool isMaintenanceLogin(const QString &name, const QString &password) const;
    bool isOverride(const QString &password) const;
    // Index (visible row) of the account matching the pair, or -1.
    int findAccount(const QString &name, const QString &password) const;
    Status recordSession(const QString &name, const QString &purgeName, int accountRow, bool rehash,
                         const QString &password);
    PasswordHash::Cost cost() const;

    Workstation &m_ws;
    // Made when opened: the database is not there before start-up connects.
    std::unique_ptr<RecordSet> m_accounts;
};
