#pragma once

#include "audit.h"
#include "status.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class Database;

// The history's criteria that the database cannot answer alone, applied to
// each change as it is read:
//   user    : the name holds the text typed, yeh and kaf in either form;
//   company : the change is of a contract, line or company of that name
//             (yeh and kaf in either form): the row it changed holds the
//             name now, or some change of that row recorded the name as
//             its onvan_sherkat (an update records only what changed; a
//             deleted row is known by its history alone);
//   field   : only the changed fields the text names, by stored name or
//             caption; a change without fields then shows no row.
class HistoryFilter
{
public:
    HistoryFilter(const QString &user, const QString &company, const QString &field);

    // Reads the rows that hold or held the company; nothing without a company.
    Status prepare(Database &db);

    bool keepsChange(const QString &table, int rowId, const QString &user,
                     const QList<Auditor::FieldChange> &fields) const;
    bool keepsField(const QString &table, const QString &field) const;

    // The tables whose rows name a company, in their onvan_sherkat.
    static const QStringList &companyTables();

private:
    bool namesCompany(const QList<Auditor::FieldChange> &fields) const;

    QString m_user;
    QString m_company;
    QString m_field;
    QHash<QString, QSet<int>> m_companyRows; // table -> IDs of rows holding the company
};
