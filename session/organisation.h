#pragma once

#include "recordset.h"
#include "status.h"

class Clock;
class Database;

// The organisation row (first row of masolin), kept open for the whole run.
// It supplies the date stamp start-up writes ("13" + fiscal year + today's
// month and day, the date line of the printed lists), the fiscal year and
// the keyboard rule. What the workstation records and shows as today is
// the clock's date (Workstation::currentDate()).
class Organisation
{
public:
    explicit Organisation(Database &db);

    Status open();
    bool isOpen() const { return m_rows.isOpen(); }
    // Writes today's date stamp into the row (a row holding only the date
    // when the table is empty). On failure the stored date is unchanged.
    Status writeDateStamp(const Clock &clock);
    // Reads the row again (after the profile screen saved it).
    Status reload();

    QString date() const { return text(QStringLiteral("date")); }
    QString fiscalYear() const { return text(QStringLiteral("sal")); }
    QString keyboardRule() const { return text(QStringLiteral("system")); }
    QString text(const QString &field) const;
    QVariant value(const QString &field) const;

private:
    Database &m_db;
    RecordSet m_rows;
};
