#pragma once

#include "recordset.h"
#include "status.h"

#include <QString>

#include <functional>
#include <memory>

class Workstation;

// The session registry (user2) as the network users and send-message
// screens list it: who has logged in, where and when. The column captions
// of both screens' lists stand here.
class SessionRegistry
{
public:
    static inline const QString kComputerColumn = QStringLiteral("نام کامپيوتر");
    static inline const QString kUserColumn = QStringLiteral("نام كاربر نرم افزار");
    static inline const QString kDateColumn = QStringLiteral("تاريخ ورود");
    static inline const QString kTimeColumn = QStringLiteral("ساعت ورود");

    static inline const QString kTable = QStringLiteral("user2");
    static inline const QString kComputer = QStringLiteral("computer-name");
    static inline const QString kUser = QStringLiteral("user");
    static inline const QString kDate = QStringLiteral("date_sabt");
    static inline const QString kTime = QStringLiteral("time_sabt");

    explicit SessionRegistry(Workstation &workstation);

    // Reads every session row (again), in the order they were written. The
    // record set is made by the first call and kept (rows() before it is invalid).
    Status open();
    void close();
    bool isOpen() const { return m_rows && m_rows->isOpen(); }
    RecordSet &rows() { return *m_rows; }

    // Makes the latest session row whose user `fits` the chosen one; false
    // (the choice left as it was) when no row fits.
    bool chooseLatest(const std::function<bool(const QString &user)> &fits);
    // The chosen session row's user and computer; empty when there is none.
    QString selectedUser() const;
    QString selectedComputer() const;

private:
    Workstation &m_ws;
    std::unique_ptr<RecordSet> m_rows;
};
