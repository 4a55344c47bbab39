/*
 * Gives tests a fresh database with the program's schema on either engine. SQLite uses a file in a
 * temporary folder. PostgreSQL is used only when DEPOSIT_TEST_PG holds a server connection string;
 * a uniquely named database is then created on that server and dropped by the destructor. create()
 * reports failure as a null result with the reason in *why. connectAgain() opens a further
 * connection to the same database. breakHistoryWrites renames audit_log's changes column, so
 * statements that name that column fail.
 */
#include "testdatabase.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDateTime>
#include <QProcessEnvironment>

QString TestDatabase::postgresServer()
{
    return qEnvironmentVariable("DEPOSIT_TEST_PG");
}

QStringList TestDatabase::engines()
{
    QStringList out{QStringLiteral("sqlite")};
    if (!postgresServer().isEmpty())
        out << QStringLiteral("postgresql");
    return out;
}

// why must not be null, because every failure path writes to it unchecked.
std::unique_ptr<TestDatabase> TestDatabase::create(const QString &engine, QString *why)
{
    std::unique_ptr<TestDatabase> t(new TestDatabase);
    if (engine == u"sqlite") {
        t->m_dir = std::make_unique<QTemporaryDir>();
        t->m_connection = ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + t->m_dir->filePath(QStringLiteral("test.db")));
        t->m_db = std::make_unique<Database>(t->m_connection);
        if (Status s = t->m_db->open(Database::OpenMode::CreateFile); !s.ok()) {
            *why = s.message();
            return nullptr;
        }
    } else if (engine == u"postgresql") {
        const QString server = postgresServer();
        if (server.isEmpty()) {
            *why = QStringLiteral("DEPOSIT_TEST_PG is not set");
            return nullptr;
        }
        // The process id, the last eight digits of the milliseconds and a per-process counter keep
        // names apart across parallel test processes and repeated calls.
        static QAtomicInteger<int> counter;
        const QString name = QStringLiteral("t_%1_%2_%3")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                                 .arg(counter.fetchAndAddRelaxed(1));
        Database admin{ConnectionString(server)};
        if (Status s = admin.open(); !s.ok()) {
            *why = s.message();
            return nullptr;
        }
        if (Status s = admin.exec(QStringLiteral("CREATE DATABASE ") + name); !s.ok()) {
            *why = s.message();
            return nullptr;
        }
        // Recorded straight after CREATE DATABASE, so that a later failure, which destroys t,
        // still drops the new database.
        t->m_dropName = name;
        QString text = server;
        const ConnectionString base(server);
        // Keeps every other part of the server string and swaps only the catalog name for the new
        // database.
        text.replace(QStringLiteral("Initial Catalog=") + base.value(QStringLiteral("Initial Catalog")),
                     QStringLiteral("Initial Catalog=") + name);
        t->m_connection = ConnectionString(text);
        t->m_db = std::make_unique<Database>(t->m_connection);
        if (Status s = t->m_db->open(); !s.ok()) {
            *why = s.message();
            return nullptr;
        }
    } else {
        *why = QStringLiteral("unknown engine ") + engine;
        return nullptr;
    }
    // Runs for both engines, after the connection is open.
    if (Status s = t->m_db->createSchema(); !s.ok()) {
        *why = s.message();
        return nullptr;
    }
    return t;
}

std::unique_ptr<Database> TestDatabase::connectAgain() const
{
    auto db = std::make_unique<Database>(m_connection);
    if (!db->open().ok())
        return nullptr;
    return db;
}

TestDatabase::~TestDatabase()
{
    // Closes its own connection before the drop. Any error from the drop is ignored.
    if (m_db)
        m_db->close();
    if (!m_dropName.isEmpty()) {
        Database admin{ConnectionString(postgresServer())};
        if (admin.open().ok())
            (void)admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_dropName + QStringLiteral(" WITH (FORCE)"));
    }
}

// Returns audit_log's row count once the rename has succeeded, or -1 if either step fails. A
// failed count still leaves the column renamed.
int breakHistoryWrites(Database &db)
{
    if (!db.exec(QStringLiteral("ALTER TABLE audit_log RENAME COLUMN changes TO changes_refused")).ok())
        return -1;
    int rows = -1;
    if (!db.exec(QStringLiteral("SELECT COUNT(*) FROM audit_log"), {},
                 [&](const QSqlQuery &q) { rows = q.value(0).toInt(); })
             .ok())
        return -1;
    return rows;
}
