#pragma once

#include "database.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A fresh, empty deposit database for one test: an SQLite file in a
// temporary folder, or a new database on the PostgreSQL server named by
// DEPOSIT_TEST_PG (a connection string with Provider=PostgreSQL), dropped
// again at the end.
class TestDatabase
{
public:
    // "sqlite" or "postgresql". Returns nullptr and sets *skip when the
    // engine is not available in this run.
    static std::unique_ptr<TestDatabase> create(const QString &engine, QString *why);
    ~TestDatabase();

    Database &db() { return *m_db; }
    const ConnectionString &connection() const { return m_connection; }
    // A second, independent connection to the same database (another workstation).
    std::unique_ptr<Database> connectAgain() const;

    // Engines to run data-layer tests on: sqlite always, postgresql when configured.
    static QStringList engines();
    static QString postgresServer();

private:
    TestDatabase() = default;
    std::unique_ptr<QTemporaryDir> m_dir;
    ConnectionString m_connection;
    std::unique_ptr<Database> m_db;
    QString m_dropName;
};

// Makes every later change-history write fail as a database error would, on
// any engine, while audit_log can still be counted: its `changes` column
// is renamed. Returns how many rows audit_log holds, or -1.
int breakHistoryWrites(Database &db);
