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
    return isOpen() && m_rows->hasCurrent() ? m_rows->value(kUser).toString() : QString();
}

QString SessionRegistry::selectedComputer() const
{
    return isOpen() && m_rows->hasCurrent() ? m_rows->value(kComputer).toString() : QString();
}
