#pragma once

#include "status.h"

#include <QString>

class Database;

// The refund request clears and sets the selection marks (tik) of the whole
// line table, and its letter is made from whatever lines are marked, so two
// workstations making requests at once would act on each other's lines.
// One workstation at a time holds the request: a row of refund_lock names
// it, until a time on the database's clock that every action of the holder
// moves on. A workstation that ended without letting go (a crash, a cut
// cable) holds it no longer than kLeaseSeconds.
class RefundLock
{
public:
    static constexpr int kLeaseSeconds = 300;

    explicit RefundLock(Database &db);
    ~RefundLock();
    RefundLock(const RefundLock &) = delete;
    RefundLock &operator=(const RefundLock &) = delete;

    // Takes the request: free, already this one's, or left past its time by
    // another. Otherwise a failure naming who has it open. `user` and
    // `computer` are what another workstation is told.
    Status take(const QString &user, const QString &computer);
    // Inside the transaction of each action of the request: the request is
    // still this one's (and is held for another lease), or a failure saying
    // it was taken over, and the caller's change is not stored.
    Status keep();
    // Lets the request go, if this one holds it.
    void release();
    bool isHeld() const { return m_held; }
    // Another workstation's hold, for the tests and the load benchmark: as
    // if its program had ended without letting go `secondsAgo` past its lease.
    static Status expireForTest(Database &db, int secondsAgo);

private:
    Status renew(bool takeOver, int *rows);
    // Who holds the request, as another workstation is told; empty when nobody does.
    Status holderText(QString *who);

    Database &m_db;
    QString m_token;
    QString m_user;
    QString m_computer;
    bool m_held = false;
};
