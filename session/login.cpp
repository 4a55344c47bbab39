/*
 * Checks a name and password against the user_pas rows held in memory and, once they are accepted,
 * records the session and fills the workstation's current user. open() first removes nameless
 * session rows, then notes pending schema changes, then loads the accounts. Until it succeeds,
 * isKnownName, findAccount and logIn answer false, -1 or a failure. logIn() tries the blocking
 * phrase first, then the maintenance name with the override password, then an ordinary account. It
 * hands the accepted name to recordSession(), which does all its writes in one transaction.
 */
#include "login.h"

#include "audit.h"
#include "clock.h"
#include "database.h"
#include "persiancalendar.h"
#include "persiantext.h"
#include "schemaupgrade.h"
#include "sessionlog.h"
#include "workstation.h"

namespace {

const QString kUserName = QStringLiteral("user name");
const QString kPassword = QStringLiteral("password");

} // namespace

Login::Login(Workstation &workstation) : m_ws(workstation) {}

// Only the exact value "minimum" picks the cheaper cost; any other value, empty included, gets the
// interactive cost.
PasswordHash::Cost Login::cost() const
{
    return m_ws.settings().value(SiteSettings::kPasswordHashCost) == u"minimum" ? PasswordHash::minimum()
                                                                                : PasswordHash::interactive();
}

Status Login::open()
{
    Database &db = m_ws.db();
    if (Status st = SessionLog::removeNameless(m_ws); !st.ok())
        return st;
    QList<SchemaUpgrade::Change> changes;
    if (Status st = SchemaUpgrade::pending(db, &changes); !st.ok())
        return st;
    // Only noted here. logIn refuses both kinds of log-in with kUpgradeNeeded while it is set, and
    // only after the credentials have matched.
    m_upgradeNeeded = SchemaUpgrade::blocksWrites(changes);
    m_accounts = std::make_unique<RecordSet>(db, QStringLiteral("user_pas"));
    return m_accounts->open();
}

bool Login::isOverride(const QString &password) const
{
    const QString override = m_ws.settings().value(SiteSettings::kOverridePassword);
    // An unset override password never matches anything.
    return !override.isEmpty() && PasswordHash::sameSecret(password, override);
}

bool Login::isMaintenanceName(const QString &name) const
{
    const QString maintenance = m_ws.settings().value(SiteSettings::kMaintenanceName);
    return !maintenance.isEmpty() && PersianText::equal(name, maintenance);
}

bool Login::isMaintenanceLogin(const QString &name, const QString &password) const
{
    // A maintenance log-in needs both the configured name and the override password.
    return isMaintenanceName(name) && isOverride(password);
}

bool Login::isKnownName(const QString &name) const
{
    if (!isOpen())
        return false;
    if (isMaintenanceName(name))
        return true;
    // Names are compared with PersianText::equal, so a name typed with the other form of yeh or
    // kaf still counts as known.
    const int c = m_accounts->fieldIndex(kUserName);
    for (int i = 0; i < m_accounts->count(); ++i) {
        if (PersianText::equal(m_accounts->valueAt(i, c).toString(), name))
            return true;
    }
    return false;
}

int Login::findAccount(const QString &name, const QString &password, bool *stale) const
{
    if (!isOpen())
        return -1;
    // The accounts are all in memory: the name is compared here, alike on every engine.
    const int nameCol = m_accounts->fieldIndex(kUserName);
    const int passCol = m_accounts->fieldIndex(kPassword);
    // Exact matches are tried before folded ones. Example: row 3 matches only when folded and row
    // 5 exactly, so the order is 5 then 3, and the account spelt as typed wins if its password
    // matches.
    QList<int> exact;
    QList<int> folded;
    for (int i = 0; i < m_accounts->count(); ++i) {
        const QString stored = m_accounts->valueAt(i, nameCol).toString();
        if (stored == name)
            exact << i;
        else if (PersianText::equal(stored, name))
            folded << i;
    }
    for (const int i : exact + folded) {
        const QString stored = m_accounts->valueAt(i, passCol).toString();
        // Passwords kept as plain text (older databases) and hashes of the
        // digits as typed are hashed again once they have let the user in.
        const PasswordHash::Match match = PasswordHash::isHash(stored) ? PasswordHash::check(stored, password)
            : PasswordHash::sameSecret(password, stored)                 ? PasswordHash::Match::AsTyped
                                                                         : PasswordHash::Match::None;
        // A plain-text stored password matched as typed gives AsTyped, and so can check() on a
        // hash of the typed digits. Either sets *stale, which makes logIn rehash.
        if (match == PasswordHash::Match::None)
            continue;
        // stale may be null; isValidPair passes none.
        if (stale)
            *stale = match == PasswordHash::Match::AsTyped;
        return i;
    }
    return -1;
}

bool Login::isValidPair(const QString &name, const QString &password) const
{
    return isOverride(password) || findAccount(name, password) >= 0;
}

Login::Result Login::logIn(const QString &name, const QString &password)
{
    const QString blocking = m_ws.settings().value(SiteSettings::kBlockingPassPhrase);
    // Checked before the accounts are known to be open, and nothing is recorded for it.
    if (!blocking.isEmpty() && PasswordHash::sameSecret(password, blocking))
        return {Outcome::Blocked, {}};

    if (!isOpen())
        return {Outcome::Failed, QStringLiteral("جدول كاربران باز نيست")};
    if (isMaintenanceLogin(name, password)) {
        // Coming after the credentials, this means a wrong password still gets Refused rather than
        // kUpgradeNeeded.
        if (m_upgradeNeeded)
            return {Outcome::Failed, kUpgradeNeeded};
        const QString maintenance = m_ws.settings().value(SiteSettings::kMaintenanceName);
        // The maintenance session is recorded under the fixed CurrentUser name with row -1, so its
        // unit is empty; the configured name's session rows are purged as well.
        if (Status st = recordSession(CurrentUser::kMaintenanceName, maintenance, -1, false, password); !st.ok())
            return {Outcome::Failed, st.message()};
        m_ws.user().set(CurrentUser::kMaintenanceName, -1, {}, m_ws.computerName(), true);
        return {Outcome::Accepted, {}};
    }

    bool rehash = false;
    const int row = findAccount(name, password, &rehash);
    if (row < 0) {
        SessionLog::refused(m_ws, name);
        return {Outcome::Refused, kNoSuchUser};
    }
    if (m_upgradeNeeded)
        return {Outcome::Failed, kUpgradeNeeded};
    QHash<QString, QVariant> account;
    // Copies every field of the matched row into the hash that CurrentUser keeps.
    for (int c = 0; c < m_accounts->fields().size(); ++c)
        account.insert(m_accounts->fields()[c].name, m_accounts->valueAt(row, c));
    const int id = account.value(Schema::kKey).toInt();
    // Typed with the other form of yeh or kaf, the name is the account's as stored.
    const QString accepted = account.value(kUserName).toString();
    {
        // The password stored hashed is this user's change, though the
        // user is not the current one yet.
        Workstation::ActingAs acting(m_ws, accepted);
        // row is still findAccount's index: recordSession reads the unit and the key from it
        // before any refresh.
        if (Status st = recordSession(accepted, accepted, row, rehash, password); !st.ok())
            return {Outcome::Failed, st.message()};
    }
    // After a rehash the copied row still holds the old password. The refresh reloads it, and the
    // new hash replaces it in the copy, unless the row is no longer found.
    if (rehash) {
        (void)m_accounts->refresh();
        if (m_accounts->locate(Schema::kKey, id))
            account.insert(kPassword, m_accounts->value(kPassword));
    }
    // Moves the record set onto the accepted account; the result is not checked.
    m_accounts->locate(Schema::kKey, id);
    // An account whose own password is also the override password is marked maintenance by
    // CurrentUser::set.
    m_ws.user().set(accepted, id, account, m_ws.computerName(), isOverride(password));
    return {Outcome::Accepted, {}};
}

Status Login::recordSession(const QString &name, const QString &purgeName, int accountRow, bool rehash,
                            const QString &password)
{
    Database &db = m_ws.db();
    const Dialect &d = db.dialect();
    // Row -1 (the maintenance log-in) gives an empty unit.
    const QString unit = accountRow >= 0
        ? m_accounts->valueAt(accountRow, m_accounts->fieldIndex(QStringLiteral("shahrstan"))).toString()
        : QString();

    // Every write below belongs to this transaction, and each failure returns before tx.commit().
    Transaction tx(db);
    if (!tx.started().ok())
        return tx.started();
    // Whoever was logged in on this workstation leaves.
    if (Status st = SessionLog::loggedOut(m_ws); !st.ok())
        return st;
    QStringList purge{purgeName};
    // For a maintenance log-in, name is the fixed name and purgeName the configured one, so both
    // names' user2 rows go. An account whose stored name equals the configured maintenance name
    // clears the fixed name's rows too.
    if (purgeName == m_ws.settings().value(SiteSettings::kMaintenanceName) || name == CurrentUser::kMaintenanceName)
        purge << CurrentUser::kMaintenanceName;
    for (const QString &who : std::as_const(purge)) {
        if (Status st = db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                    .arg(d.quote(QStringLiteral("user2")), d.quote(QStringLiteral("user"))),
                                {who});
            !st.ok())
            return st;
    }
    QString newHash;
    if (rehash) {
        // Hashed at the cost from the settings. An empty hash stops the log-in before anything is
        // updated.
        newHash = PasswordHash::hash(password, cost());
        if (newHash.isEmpty())
            return Status::failure(QStringLiteral("ساخت رمز عبور امن ممكن نشد"));
        const int id = m_accounts->valueAt(accountRow, m_accounts->fieldIndex(Schema::kKey)).toInt();
        if (Status st = db.exec(d.update(QStringLiteral("user_pas"), {kPassword}), {newHash, id}); !st.ok())
            return st;
        if (const Auditor *auditor = db.auditor()) {
            // The audit row hides both the old and the new password.
            if (Status st = auditor->record(db, QStringLiteral("user_pas"), id, Auditor::Action::Update, QString(),
                                            {{kPassword, Auditor::kHidden, Auditor::kHidden}});
                !st.ok())
                return st;
        }
    }
    const QStringList columns{QStringLiteral("user"), kPassword, QStringLiteral("date_sabt"),
                              QStringLiteral("time_sabt"), QStringLiteral("computer-name"), QStringLiteral("vahed")};
    // The date and the time of one reading of the clock.
    const QDateTime now = m_ws.clock().now();
    int session = 0;
    // The session row's password column is written empty. Its new key comes back through the
    // callback and goes to SessionLog::loggedIn.
    if (Status st = db.exec(d.insertReturningKey(QStringLiteral("user2"), columns),
                            {name, QString(), PersianCalendar::entryDate(now.date()), now, m_ws.computerName(), unit},
                            [&](const QSqlQuery &q) { session = q.value(0).toInt(); });
        !st.ok())
        return st;
    if (Status st = SessionLog::loggedIn(m_ws, name, session); !st.ok())
        return st;
    return tx.commit();
}
