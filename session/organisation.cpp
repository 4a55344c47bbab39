/*
 * Keeps one RecordSet on masolin positioned at its first row: open() and reload() read it, text()
 * and value() read fields of that current row, and writeDateStamp() edits that row, or appends one
 * when the table is empty, then posts it.
 */
#include "organisation.h"

#include "clock.h"
#include "database.h"
#include "persiancalendar.h"

Organisation::Organisation(Database &db) : m_db(db), m_rows(db, QStringLiteral("masolin")) {}

Status Organisation::open()
{
    if (Status st = m_rows.open(); !st.ok())
        return Status::failure(QStringLiteral("پايگاه داده «%1»: %2").arg(m_db.describe(), st.message()));
    m_rows.first();
    return Status::success();
}

Status Organisation::reload()
{
    return open();
}

QVariant Organisation::value(const QString &field) const
{
    return m_rows.value(field);
}

QString Organisation::text(const QString &field) const
{
    return m_rows.value(field).toString();
}

Status Organisation::writeDateStamp(const Clock &clock)
{
    if (!m_rows.isOpen())
        return Status::failure(QStringLiteral("جدول masolin باز نيست"));
    const QString stamp = PersianCalendar::dateStamp(fiscalYear(), clock.today());
    // hasCurrent() is false only for an empty table, so append() makes the row that will hold just
    // the date.
    Status st = m_rows.hasCurrent() ? m_rows.edit() : m_rows.append();
    if (st.ok())
        st = m_rows.setValue(QStringLiteral("date"), stamp);
    if (st.ok())
        st = m_rows.post();
    if (!st.ok()) {
        m_rows.cancel();
        return st;
    }
    return Status::success();
}
