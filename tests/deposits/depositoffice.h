#pragma once

#include "clock.h"
#include "messages.h"
#include "status.h"
#include "testdatabase.h"
#include "testworkstation.h"

#include <QStringList>
#include <QVariant>

#include <memory>

// A connected workstation over a fresh database of one engine, with
// scripted messages, a clock fixed on 1395/02/05 (2016-04-24) and the
// organisation row, as the deposit screens see it. Rows can be put
// straight into the tables and read back from them, past the screens.
class DepositOffice
{
public:
    struct Line
    {
        QString contract;
        QString company;
        int kind = 1; // sep_est
        QString date;
        QString depositKind; // tozihat
        QVariant amount;     // mablagh_sep or mablagh_est by kind
    };

    static std::unique_ptr<DepositOffice> create(const QString &engine, QString *why);

    Workstation &ws() { return m_station->ws(); }
    Database &db() { return m_data->db(); }
    QString connection() const { return m_data->connection().text(); }
    ScriptedMessages messages;
    FixedClock clock{QDateTime(QDate(2016, 4, 24), QTime(9, 30))};

    // A second workstation on the same database, over a connection of its
    // own, telling its messages to `messages`.
    std::unique_ptr<TestWorkstation> anotherWorkstation(Messages &messages, QString *why) const;

    // Inserts a register row; returns its ID (-1 on failure).
    int addContract(const QString &contract, const QString &company, const QVariant &depositTotal = QVariant(),
                    const QString &budgetKind = QStringLiteral("تملک"));
    // Inserts lines; returns their IDs in order (empty on failure).
    QList<int> addLines(const QList<Line> &lines);

    // One stored value of a row, read past every screen.
    QVariant stored(const QString &table, int id, const QString &field);
    int count(const QString &table, const QString &where = QString(), const QVariantList &binds = {});

private:
    DepositOffice() = default;
    std::unique_ptr<TestDatabase> m_data;
    std::unique_ptr<TestWorkstation> m_station;
};
