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
//
// A name matches whether its yeh and kaf are typed in the Persian or the
// Arabic form (PersianText); where two accounts differ only by those forms,
// the one written exactly as typed is tried first. The session is recorded
// under the account's name as stored.
//
// A database whose tables are still in an earlier form (a column missing
// or too narrow for what log-in writes) is not written to: log-in says to
// run the set-up tool's upgrade first.
class Login
{
public:
    static inline const QString kNoSuchUser = QStringLiteral("جنين كاربري وجود ندارد");
    static inline const QString kUpgradeNeeded =
        QStringLiteral("جدول هاي پايگاه داده هنوز به شكل نسخه پيشين است؛ پيش از ورود، "
                       "آن را يك بار با deposit-admin init به روز كنيد");

    enum class Outcome { Blocked, Refused, Accepted, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Refused;
        QString message;
    };

    explicit Login(Workstation &workstation);

    // Removes accounts without a name, then reads the accounts (again) and
    // whether the tables need the upgrade.
    Status open();
    bool isOpen() const { return m_accounts && m_accounts->isOpen(); }
    RecordSet &accounts() { return *m_accounts; }

    // The name of an account, or the maintenance name.
    bool isKnownName(const QString &name) const;
    // The pair matches an account, or the password is the override password.
    bool isValidPair(const QString &name, const QString &password) const;

    Result logIn(const QString &name, const QString &password);

private:
    bool isMaintenanceName(const QString &name) const;
    bool isMaintenanceLogin(const QString &name, const QString &password) const;
    bool isOverride(const QString &password) const;
    // Index (visible row) of the account matching the pair, or -1.
    // *stale: its stored password is to be hashed again (kept as plain
    // text, or hashed with the digits as typed).
    int findAccount(const QString &name, const QString &password, bool *stale = nullptr) const;
    Status recordSession(const QString &name, const QString &purgeName, int accountRow, bool rehash,
                         const QString &password);
    PasswordHash::Cost cost() const;

    Workstation &m_ws;
    // Made when opened: the database is not there before start-up connects.
    std::unique_ptr<RecordSet> m_accounts;
    bool m_upgradeNeeded = false;
};
