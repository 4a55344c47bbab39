#pragma once

#include "clock.h"
#include "messages.h"
#include "testdatabase.h"
#include "testworkstation.h"

#include <memory>

// A connected workstation over a fresh database (SQLite unless another
// engine of TestDatabase::engines() is named) holding one
// organisation row, with scripted messages and a fixed clock, and quick
// ways to put reference rows into the database behind the screens' backs.
class Office
{
public:
    // settingsPassword: the installation's settings password (empty: none).
    static std::unique_ptr<Office> create(const QString &settingsPassword, QString *why,
                                          const QString &engine = QStringLiteral("sqlite"));

    Workstation &ws() { return m_station->ws(); }
    // The workstation's clock, fixed on 1395/02/05 09:30 until a test moves it.
    FixedClock &clock() { return m_clock; }
    Database &db() { return m_data->db(); }
    const TestDatabase &data() const { return *m_data; }
    ScriptedMessages messages;

    bool addCompany(int code, const QString &name);
    bool addDepositType(int code, const QString &title);
    bool addContract(const QString &contract, const QString &company);
    // Stored rows of a table, "code|title" in ID order.
    QStringList stored(const QString &table, const QString &codeField, const QString &titleField);

private:
    Office() = default;
    std::unique_ptr<TestDatabase> m_data;
    FixedClock m_clock{QDateTime(QDate(2016, 4, 24), QTime(9, 30))};
    std::unique_ptr<TestWorkstation> m_station;
};
