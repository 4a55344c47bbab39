/*
 * Keeps one record set over the session table for the whole run, reopens it on each open(), and
 * moves its current row to pick a recipient whose user and computer are then read from it.
 */
#include "sessionregistry.h"

#include "workstation.h"

SessionRegistry::SessionRegistry(Workstation &workstation) : m_ws(workstation) {}

Status SessionRegistry::open()
{
    // One record set for the whole run, so that a grid over it stays valid.
    if (!m_rows)
        m_rows = std::make_unique<RecordSet>(m_ws.db(), kTable);
    return m_rows->open();
}

void SessionRegistry::close()
{
    if (m_rows)
        m_rows->close();
}

QString SessionRegistry::selectedUser() const
{
    // Empty when the set is closed or has no current row.
    return isOpen() && m_rows->hasCurrent() ? m_rows->value(kUser).toString() : QString();
}

QString SessionRegistry::selectedComputer() const
{
    return isOpen() && m_rows->hasCurrent() ? m_rows->value(kComputer).toString() : QString();
}

bool SessionRegistry::chooseLatest(const std::function<bool(const QString &user)> &fits)
{
    if (!isOpen())
        return false;
    const int user = m_rows->fieldIndex(kUser);
    // Scans from the last row back, so the first match is the latest written: for users [a, b, a]
    // and a fit for "a", row 2 is chosen.
    for (int row = m_rows->count() - 1; row >= 0; --row) {
        if (fits(m_rows->valueAt(row, user).toString()))
            return m_rows->setPosition(row);
    }
    return false;
}
