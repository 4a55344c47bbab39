/*
 * Guards the refund work with one lease row named "refund" in refund_lock. take() claims it when
 * it is free, expired or already this connection's; keep() extends only a lease still held;
 * release(), also run by the destructor, clears it. The holder is the connection's token, and user
 * and computer are stored only to tell others who holds the lease. A lease ends kLeaseSeconds
 * after the database's current time, so the holder must call keep() before then.
 */
#include "refundlock.h"

#include "database.h"
#include "dialect.h"
#include "refundtexts.h"

#include <QSqlQuery>

namespace {
const QString kTable = QStringLiteral("refund_lock");
const QString kName = QStringLiteral("refund");
} // namespace

// Held per workstation: a second request on the same connection (the screen
// opened again) is the same holder.
RefundLock::RefundLock(Database &db) : m_db(db), m_token(db.holderToken()) {}

RefundLock::~RefundLock()
{
    release();
}

Status RefundLock::renew(bool takeOver, int *rows)
{
    const Dialect &d = m_db.dialect();
    const QString now = d.epochSeconds();
    // The lease end is computed in SQL from the dialect's epoch expression, so the leases of all
    // workstations are measured by the database's clock.
    QString sql = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = %6 + %7 WHERE %8 = ? AND ")
                      .arg(d.quote(kTable), d.quote(QStringLiteral("holder")), d.quote(QStringLiteral("user_name")),
                           d.quote(QStringLiteral("computer")), d.quote(QStringLiteral("until_sec")), now)
                      .arg(kLeaseSeconds)
                      .arg(d.quote(QStringLiteral("name")));
    // Taking over matches this token, a released row (NULL holder) or an expired lease; a plain
    // renewal matches only this token. Either way, the last ? binds m_token.
    if (takeOver)
        sql += QStringLiteral("(%1 = ? OR %1 IS NULL OR %2 < %3)").arg(d.quote(QStringLiteral("holder")),
                                                                          d.quote(QStringLiteral("until_sec")), now);
    else
        sql += d.quote(QStringLiteral("holder")) + QStringLiteral(" = ?");
    *rows = 0;
    return m_db.exec(sql, {m_token, m_user, m_computer, kName, m_token}, {}, rows);
}

Status RefundLock::holderText(QString *who)
{
    const Dialect &d = m_db.dialect();
    bool found = false;
    QString user;
    QString computer;
    const QString sql = QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                            .arg(d.quote(QStringLiteral("user_name")), d.quote(QStringLiteral("computer")),
                                 d.quote(QStringLiteral("holder")), d.quote(kTable), d.quote(QStringLiteral("name")));
    Status st = m_db.exec(sql, {kName}, [&](const QSqlQuery &q) {
        // A row whose holder is NULL was released and names nobody; when there is no row at all,
        // *who is also left empty.
        found = !q.value(2).isNull();
        user = q.value(0).toString();
        computer = q.value(1).toString();
    });
    if (!st.ok())
        return st;
    *who = found ? RefundTexts::kHeldElsewhere.arg(computer, user) : QString();
    return Status::success();
}

Status RefundLock::take(const QString &user, const QString &computer)
{
    m_user = user;
    m_computer = computer;
    int rows = 0;
    if (Status st = renew(true, &rows); !st.ok())
        return st;
    // No row changed: either another live lease holds it, or the row does not exist yet.
    if (rows == 0) {
        QString who;
        if (Status st = holderText(&who); !st.ok())
            return st;
        if (!who.isEmpty())
            return Status::failure(who);
        // The first request of this database: the row is made. Two
        // workstations making it at once: the unique name refuses one.
        const Dialect &d = m_db.dialect();
        const QString sql = QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (?, ?, ?, ?, %7 + %8)")
                                .arg(d.quote(kTable), d.quote(QStringLiteral("name")), d.quote(QStringLiteral("holder")),
                                     d.quote(QStringLiteral("user_name")), d.quote(QStringLiteral("computer")),
                                     d.quote(QStringLiteral("until_sec")), d.epochSeconds())
                                .arg(kLeaseSeconds);
        if (Status st = m_db.exec(sql, {kName, m_token, m_user, m_computer}); !st.ok()) {
            // Inside a transaction, the insert's own error is returned without another query.
            // Otherwise, a holder that appeared meanwhile is reported instead.
            if (m_db.inTransaction() || !holderText(&who).ok() || who.isEmpty())
                return st;
            return Status::failure(who);
        }
    }
    m_held = true;
    return Status::success();
}

Status RefundLock::keep()
{
    int rows = 0;
    if (Status st = renew(false, &rows); !st.ok())
        return st;
    // No row matched: the lease expired and was taken, or it was released, so this object no
    // longer holds it.
    if (rows == 0) {
        m_held = false;
        QString who;
        (void)holderText(&who);
        return Status::failure(RefundTexts::kTakenOver + (who.isEmpty() ? QString() : u'\n' + who));
    }
    return Status::success();
}

void RefundLock::release()
{
    // Only a held lease on an open database is cleared. m_held drops first, so a second call sends
    // nothing.
    if (!m_held || !m_db.isOpen())
        return;
    m_held = false;
    const Dialect &d = m_db.dialect();
    // The holder test keeps a lease that another workstation has taken over from being cleared.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = NULL, %3 = 0 WHERE %4 = ? AND %2 = ?")
                            .arg(d.quote(kTable), d.quote(QStringLiteral("holder")), d.quote(QStringLiteral("until_sec")),
                                 d.quote(QStringLiteral("name")));
    // What cannot be sent now ends with the lease.
    (void)m_db.exec(sql, {kName, m_token});
}

Status RefundLock::expireForTest(Database &db, int secondsAgo)
{
    const Dialect &d = db.dialect();
    // Moves the lease end secondsAgo before now, whoever holds it, so for a positive secondsAgo
    // the next take() by another token succeeds.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = %3 - %4 WHERE %5 = ?")
                            .arg(d.quote(kTable), d.quote(QStringLiteral("until_sec")), d.epochSeconds())
                            .arg(secondsAgo)
                            .arg(d.quote(QStringLiteral("name")));
    return db.exec(sql, {kName});
}
