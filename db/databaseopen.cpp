#include "database.h"
#include "sqlitecheckpoints.h"
#include "pgdriver.h"
#include "sqlitedriver.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

#include <cstdlib>

// Making the connection: the driver and its settings for each engine, the
// session's own settings, and connecting again after a loss.

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("deposit-%1").arg(counter.fetchAndAddRelaxed(1));
}

bool isSqlServerProvider(const QString &provider)
{
    const QString p = provider.toLower();
    return p.startsWith(u"sqloledb") || p.startsWith(u"msoledbsql") || p.startsWith(u"sqlncli");
}

QString defaultSqlServerOdbcDriver()
{
#ifdef Q_OS_WIN
    return QStringLiteral("SQL Server");
#else
    return QStringLiteral("FreeTDS");
#endif
}

QString odbcValue(const QString &v)
{
    // ODBC values holding ; or braces go in braces, with } doubled.
    if (v.contains(u';') || v.contains(u'{') || v.contains(u'}') || v.startsWith(u' ') || v.endsWith(u' ')) {
        QString e = v;
        e.replace(u'}', QStringLiteral("}}"));
        return u'{' + e + u'}';
    }
    return v;
}

// What QODBC lets a connection set: the log-in wait, and the wait for
// requests other than running a statement (catalogue calls, transaction
// ends). The query timeout is a statement attribute QODBC does not expose.
QString odbcTimeouts(int seconds)
{
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(seconds);
}

} // namespace

QString Database::describe() const
{
    const QString provider = m_connection.provider();
    if (provider.compare(u"SQLite", Qt::CaseInsensitive) == 0)
        return m_connection.value(QStringLiteral("Data Source"));
    QString server = m_connection.value(QStringLiteral("Data Source"));
    if (server.isEmpty())
        server = m_connection.value(QStringLiteral("Host"));
    if (server.isEmpty())
        server = m_connection.value(QStringLiteral("Server"));
    QString db = m_connection.value(QStringLiteral("Initial Catalog"));
    if (db.isEmpty())
        db = m_connection.value(QStringLiteral("Database"));
    return db.isEmpty() ? server : server + u'/' + db;
}

Status Database::open(OpenMode mode)
{
    close();
    const QString provider = m_connection.provider();
    QString driver;
    QString newFile; // an embedded database this open makes
    if (provider.compare(u"SQLite", Qt::CaseInsensitive) == 0) {
        m_dialect = Dialect::create(Dialect::Kind::Sqlite);
        driver = QStringLiteral("SQLITE");
    } else if (provider.compare(u"PostgreSQL", Qt::CaseInsensitive) == 0) {
        m_dialect = Dialect::create(Dialect::Kind::PostgreSql);
        driver = QStringLiteral("PG");
    } else if (isSqlServerProvider(provider)) {
        m_dialect = Dialect::create(Dialect::Kind::SqlServer);
        driver = QStringLiteral("QODBC");
    } else if (provider.compare(u"ODBC", Qt::CaseInsensitive) == 0) {
        const QString dialect = m_connection.value(QStringLiteral("Dialect"));
        m_dialect = Dialect::byName(dialect.isEmpty() ? QStringLiteral("sqlserver") : dialect);
        if (!m_dialect)
            return Status::failure(QStringLiteral("نوع پايگاه داده «%1» شناخته نشده است").arg(dialect));
        driver = QStringLiteral("QODBC");
    } else if (m_connection.isEmpty()) {
        m_dialect = Dialect::create(Dialect::Kind::SqlServer);
        return Status::failure(QStringLiteral("رشته اتصال به پايگاه داده خالي است"));
    } else {
        m_dialect = Dialect::create(Dialect::Kind::SqlServer);
        return Status::failure(QStringLiteral("ارائه دهنده «%1» پشتيباني نمي شود").arg(provider));
    }
    if (driver != u"PG" && driver != u"SQLITE" && !QSqlDatabase::isDriverAvailable(driver))
        return Status::failure(QStringLiteral("راه انداز پايگاه داده %1 نصب نشده است").arg(driver));

    m_name = nextConnectionName();
    if (driver == u"PG") {
        // The program's own driver on libpq: every call on this thread.
        m_pg = new PgDriver;
        m_handle = QSqlDatabase::addDatabase(m_pg, m_name);
        setWaiting(m_waiting);
    } else if (driver == u"SQLITE") {
        // The program's own driver on the SQLite library: every call on this thread.
        m_sqlite = new SqliteDriver;
        m_handle = QSqlDatabase::addDatabase(m_sqlite, m_name);
        setWaiting(m_waiting);
    } else {
        m_handle = QSqlDatabase::addDatabase(driver, m_name);
    }
    QSqlDatabase db = m_handle;

    if (driver == u"SQLITE") {
        const QString file = m_connection.value(QStringLiteral("Data Source"));
        if (file.isEmpty())
            return Status::failure(QStringLiteral("فايل پايگاه داده در رشته اتصال مشخص نشده است"));
        if (mode == OpenMode::ExistingOnly && !QFileInfo::exists(file))
            return Status::failure(QStringLiteral("فايل پايگاه داده «%1» وجود ندارد").arg(file));
        if (!QFileInfo::exists(file))
            newFile = file;
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("BUSY_TIMEOUT_MS=%1").arg(qint64(m_timeoutSeconds) * 1000));
    } else if (driver == u"PG") {
        db.setHostName(m_connection.value(QStringLiteral("Host")));
        const QString port = m_connection.value(QStringLiteral("Port"));
        if (!port.isEmpty())
            db.setPort(port.toInt());
        db.setUserName(m_connection.value(QStringLiteral("User ID")));
        db.setPassword(m_connection.password());
        db.setDatabaseName(m_connection.value(QStringLiteral("Initial Catalog")));
        // Keepalives notice a peer that is gone (a machine switched off, a
        // cut cable) while idle; a server that is frozen but still connected
        // is given up at the statement's limit (see PgConnection).
        db.setConnectOptions(QStringLiteral("connect_timeout=10;keepalives=1;keepalives_idle=60;"
                                            "keepalives_interval=10;keepalives_count=3"));
    } else if (isSqlServerProvider(provider)) {
        QString odbcDriver = m_connection.value(QStringLiteral("ODBC Driver"));
        if (odbcDriver.isEmpty())
            odbcDriver = defaultSqlServerOdbcDriver();
        QString text = QStringLiteral("DRIVER={%1};SERVER=%2;DATABASE=%3;")
                           .arg(odbcDriver, odbcValue(m_connection.value(QStringLiteral("Data Source"))),
                                odbcValue(m_connection.value(QStringLiteral("Initial Catalog"))));
        if (m_connection.value(QStringLiteral("Integrated Security")).compare(u"SSPI", Qt::CaseInsensitive) == 0)
            text += QStringLiteral("Trusted_Connection=yes;");
        else
            text += QStringLiteral("UID=%1;PWD=%2;").arg(odbcValue(m_connection.value(QStringLiteral("User ID"))),
                                                         odbcValue(m_connection.password()));
        db.setDatabaseName(text);
        db.setConnectOptions(odbcTimeouts(m_timeoutSeconds));
    } else {
        // Generic ODBC: hand over every pair except our own two, each value
        // as parsed (a quoted password unquoted) and put in ODBC's braces
        // where it needs them; one already in braces goes as it is.
        QStringList parts;
        for (const auto &[key, value] : m_connection.pairs()) {
            if (key.compare(u"Provider", Qt::CaseInsensitive) == 0
                || key.compare(u"Dialect", Qt::CaseInsensitive) == 0)
                continue;
            const bool braced = value.startsWith(u'{') && value.endsWith(u'}');
            parts << key + u'=' + (braced ? value : odbcValue(value));
        }
        db.setDatabaseName(parts.join(u';'));
        db.setConnectOptions(odbcTimeouts(m_timeoutSeconds));
    }

    if (!db.open()) {
        const QString why = errorText(db.lastError());
        close();
        return Status::failure(QStringLiteral("اتصال به پايگاه داده «%1» برقرار نشد: %2").arg(describe(), why));
    }
    // A new embedded database holds the accounts' hashes and the office's
    // money: its owner and group only (SQLite gives its journal files the
    // same permissions, so this comes before the first of them is made).
    if (!newFile.isEmpty() && QFileInfo::exists(newFile))
        QFile::setPermissions(newFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                           | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    applySessionSettings();
    if (m_lost) {
        close();
        return Status::failure(QStringLiteral("اتصال به پايگاه داده «%1» برقرار نشد: %2").arg(describe(), timeoutMessage()));
    }
    return Status::success();
}

void Database::applyTimeouts()
{
    QSqlDatabase db = handle();
    QSqlQuery q(db);
    const qint64 ms = qint64(m_timeoutSeconds) * 1000;
    switch (m_dialect->kind()) {
    case Dialect::Kind::Sqlite:
        // The driver's busy handler waits up to the limit (a PRAGMA would replace it).
        if (m_sqlite)
            m_sqlite->setLimit(std::chrono::milliseconds(ms));
        break;
    case Dialect::Kind::PostgreSql: {
        bool cut = false;
        driverCall([&] {
            q.exec(QStringLiteral("SET statement_timeout = %1").arg(ms));
            q.exec(QStringLiteral("SET lock_timeout = %1").arg(ms));
            q.finish();
            return true;
        }, &cut);
        if (cut) {
            q = QSqlQuery();
            (void)cutOff();
        }
        break;
    }
    case Dialect::Kind::SqlServer:
        q.exec(QStringLiteral("SET LOCK_TIMEOUT %1").arg(ms));
        break;
    }
}

// The driver binds a date-time with its zone (PostgreSQL's sends it as UTC),
// and the server turns it into the wall time of the session's zone for a
// column without one, as the program's are. A session in the server's own
// zone would store the server's wall time; in the workstation's zone it
// stores the workstation's, as SQLite and SQL Server do and as the screens
// show it. The zone by name where the server knows it, else the offset now.
void Database::applyLocalZone()
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9/_+-]+$"));
    const QString id = QString::fromLatin1(QTimeZone::systemTimeZoneId());
    QSqlQuery q(handle());
    bool cut = false;
    bool set = false;
    driverCall([&] {
        if (safe.match(id).hasMatch())
            set = q.exec(QStringLiteral("SET TIME ZONE '%1'").arg(id));
        if (!set) {
            const int minutes = QDateTime::currentDateTime().offsetFromUtc() / 60;
            set = q.exec(QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
                             .arg(minutes < 0 ? u'-' : u'+')
                             .arg(std::abs(minutes) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(minutes) % 60, 2, 10, QLatin1Char('0')));
        }
        q.finish();
        return set;
    }, &cut);
    if (cut) {
        q = QSqlQuery();
        (void)cutOff();
    }
}

void Database::applySessionSettings()
{
    QSqlDatabase db = handle();
    m_straight.clear();
    applyTimeouts();
    if (m_lost)
        return;
    if (m_dialect->kind() == Dialect::Kind::PostgreSql) {
        applyLocalZone();
        if (m_lost)
            return;
    }
    if (m_dialect->kind() == Dialect::Kind::Sqlite) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // Whole-table snapshots read the file through memory mapping and a
        // larger page cache instead of one read call per page.
        q.exec(QStringLiteral("PRAGMA mmap_size=1073741824"));
        q.exec(QStringLiteral("PRAGMA cache_size=-65536"));
        q.finish();
        // A commit of many pages returns once they are in the log; copying
        // them into the file is left to a thread of its own.
        m_checkpoints = std::make_unique<SqliteCheckpoints>(m_sqlite ? m_sqlite->handle3() : nullptr);
    }
}

void Database::close()
{
    dropPrepared();
    m_checkpoints.reset();
    if (m_name.isEmpty())
        return;
    if (m_handle.isOpen())
        m_handle.close();
    m_handle = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_transactionDepth = 0;
    m_lost = false;
    m_cut = false;
    m_deadLevels = 0;
    m_pg = nullptr;
    m_sqlite = nullptr;
}

Status Database::ensureConnected()
{
    if (m_name.isEmpty())
        return Status::failure(QStringLiteral("اتصال به پايگاه داده برقرار نيست"));
    if (!m_lost)
        return Status::success();
    // Statements of a transaction begun on the lost connection must not run
    // outside it: they fail until every level of it has been closed.
    if (m_deadLevels > 0)
        return Status::failure(connectionLostMessage());
    QSqlDatabase db = handle();
    if (!driverCall([&] { return db.open(); })) {
        const QString why = errorText(db.lastError());
        db.close();
        return Status::failure(why.isEmpty() ? connectionLostMessage() : connectionLostMessage() + u'\n' + why);
    }
    m_lost = false;
    m_cut = false;
    applySessionSettings();
    if (m_lost)
        return Status::failure(timeoutMessage());
    return Status::success();
}

